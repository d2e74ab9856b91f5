# Read by cpack before it makes a package (CPACK_PROJECT_CONFIG_FILE).
# A .deb's Depends come from dpkg-shlibdeps; where it is missing, cpack would
# write a package that depends on nothing and only mention it in passing.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(ZORV_SHLIBDEPS dpkg-shlibdeps)
  if(NOT ZORV_SHLIBDEPS)
    message(FATAL_ERROR
      "dpkg-shlibdeps is missing, so the package's dependencies cannot be "
      "found.  Install it (package dpkg-dev, or: scripts/install-deps.sh "
      "build) and run cpack again.")
  endif()
endif()
