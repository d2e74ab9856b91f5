# Run by cmake --install and cpack (see CMakeLists.txt here): writes the launcher and the
# man page with the paths of this install, then installs them.
set(ZORV_GAME_BINARY "${CMAKE_INSTALL_PREFIX}/${ZORV_GAME_SUBDIR}/zorv-tivorak")
set(ZORV_DATA_DIR "${CMAKE_INSTALL_PREFIX}/${ZORV_DATA_SUBDIR}")
# A folder per destination, so that installs running at once (cpack beside
# cmake --install) do not write the same files.
string(MD5 destination "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(work "${ZORV_PACKAGING_WORK}/${destination}")

configure_file("${ZORV_PACKAGING_SOURCE}/zorv-tivorak.in" "${work}/zorv-tivorak" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/games" TYPE PROGRAM
  FILES "${work}/zorv-tivorak")

configure_file("${ZORV_PACKAGING_SOURCE}/zorv-tivorak.6.in" "${work}/zorv-tivorak.6" @ONLY)
# Debian compresses man pages; -n keeps name and time out, so the bytes only
# depend on the text.
execute_process(COMMAND gzip -9nf "${work}/zorv-tivorak.6" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip of the man page failed: ${status}")
endif()
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/man/man6" TYPE FILE
  FILES "${work}/zorv-tivorak.6.gz")
file(REMOVE_RECURSE "${work}")
