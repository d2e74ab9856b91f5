# The shipped sprites are exactly what spritebuild makes from art/sprites, and
# broken art is refused rather than turned into a broken sprite.
add_test(NAME spritebuild_reproduces_data
  COMMAND ${CMAKE_COMMAND}
    -DTOOL=$<TARGET_FILE:spritebuild>
    -DART=${CMAKE_SOURCE_DIR}/art/sprites
    -DREF=${CMAKE_SOURCE_DIR}/data
    -DOUT=${CMAKE_BINARY_DIR}/spritebuild-check
    -P ${CMAKE_SOURCE_DIR}/tools/spritebuild/regenerate.cmake)
add_test(NAME spritebuild_rejects_bad_art
  COMMAND ${CMAKE_COMMAND}
    -DTOOL=$<TARGET_FILE:spritebuild>
    -DART=${CMAKE_SOURCE_DIR}/art/sprites
    -DOUT=${CMAKE_BINARY_DIR}/spritebuild-bad
    -P ${CMAKE_SOURCE_DIR}/tools/spritebuild/badart.cmake)
