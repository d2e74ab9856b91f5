# Run by cmake --install and cpack (see CMakeLists.txt here): writes the
# launcher and the man page with the paths of this install, compresses the
# man page and the changelog, and installs them.
set(ZORV_GAME_BINARY "${CMAKE_INSTALL_PREFIX}/${ZORV_GAME_SUBDIR}/zorv-tivorak")
set(ZORV_DATA_DIR "${CMAKE_INSTALL_PREFIX}/${ZORV_DATA_SUBDIR}")
set(ZORV_DOC_DIR "${CMAKE_INSTALL_PREFIX}/share/doc/zorv-tivorak")
# A folder per destination, so that installs running at once (cpack beside
# cmake --install) do not write the same files.
string(MD5 destination "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(work "${ZORV_PACKAGING_WORK}/${destination}")

# gzip -9n, as Debian compresses documentation: no name or time inside, so
# the bytes depend on the text alone.  A macro, not a function: file(INSTALL)
# records what it installs in a variable of the caller's scope, the one that
# becomes install_manifest.txt.
macro(install_gzipped file destination)
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${file} failed: ${status}")
  endif()
  file(INSTALL DESTINATION "${destination}" TYPE FILE FILES "${file}.gz")
endmacro()

configure_file("${ZORV_PACKAGING_SOURCE}/zorv-tivorak.in" "${work}/zorv-tivorak" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/games" TYPE PROGRAM
  FILES "${work}/zorv-tivorak")

configure_file("${ZORV_PACKAGING_SOURCE}/zorv-tivorak.6.in" "${work}/zorv-tivorak.6" @ONLY)
install_gzipped("${work}/zorv-tivorak.6" "${CMAKE_INSTALL_PREFIX}/share/man/man6")

configure_file("${ZORV_PACKAGING_SOURCE}/changelog" "${work}/changelog" COPYONLY)
install_gzipped("${work}/changelog" "${ZORV_DOC_DIR}")

file(REMOVE_RECURSE "${work}")
