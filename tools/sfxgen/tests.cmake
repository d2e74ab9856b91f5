# The shipped effects are exactly what sfxgen makes: regenerate them into a
# scratch folder and compare byte for byte.
add_test(NAME sfxgen_reproduces_data
  COMMAND ${CMAKE_COMMAND}
    -DTOOL=$<TARGET_FILE:sfxgen>
    -DOUT=${CMAKE_BINARY_DIR}/sfxgen-check
    -DREF=${CMAKE_SOURCE_DIR}/data
    "-DFILES=Sshoot.wav;Skill.wav;Sdis.wav;Stele.wav;Stime.wav;Srefl.wav;Stick.wav;Swreck.wav"
    -P ${CMAKE_SOURCE_DIR}/tools/sfxgen/regenerate.cmake)
set_tests_properties(sfxgen_reproduces_data PROPERTIES LABELS "sfxgen;tools")
