# The shipped modules are exactly what itcompose writes: regenerate them into
# a scratch folder and compare byte for byte (same script as for the effects).
add_test(NAME itcompose_reproduces_data
  COMMAND ${CMAKE_COMMAND}
    -DTOOL=$<TARGET_FILE:itcompose>
    -DOUT=${CMAKE_BINARY_DIR}/itcompose-check
    -DREF=${CMAKE_SOURCE_DIR}/data
    "-DFILES=Music-0.it;Music-1.it;Music-2.it"
    -P ${CMAKE_SOURCE_DIR}/tools/sfxgen/regenerate.cmake)
set_tests_properties(itcompose_reproduces_data PROPERTIES LABELS "itcompose;tools")

# Every piece loads and plays to its end in the game's player and in two
# others, lasts at least a minute before it repeats, loops, and is neither
# silent nor clipped.
if(TARGET itcheck)
  add_test(NAME itcheck_music
    COMMAND $<TARGET_FILE:itcheck> --min-seconds 60
      ${CMAKE_SOURCE_DIR}/data/Music-0.it
      ${CMAKE_SOURCE_DIR}/data/Music-1.it
      ${CMAKE_SOURCE_DIR}/data/Music-2.it)
  set_tests_properties(itcheck_music PROPERTIES TIMEOUT 300 LABELS "itcompose;slow")
endif()
