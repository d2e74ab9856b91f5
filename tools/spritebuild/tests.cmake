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

# The sprite figures of art/sprites/README.md, measured on the shipped sprites
# as the game loads them; fails when a floor is missed.
add_test(NAME sprite_figures
  COMMAND $<TARGET_FILE:spritereport> ${CMAKE_SOURCE_DIR})
# ...and it does fail on art that misses them: a squirrel drawn as the acorn,
# a walk that is the standing picture, a grey cowcatcher, a north walk without
# its tail, a north dying squirrel showing its face, the old green and jade
# acorns and a magenta train.
add_test(NAME sprite_figures_catch_misses
  COMMAND ${CMAKE_COMMAND}
    -DBUILD=$<TARGET_FILE:spritebuild>
    -DREPORT=$<TARGET_FILE:spritereport>
    -DART=${CMAKE_SOURCE_DIR}/art/sprites
    -DOUT=${CMAKE_BINARY_DIR}/spritereport-misses
    -P ${CMAKE_SOURCE_DIR}/tools/spritebuild/misses.cmake)
# docs/sprites.png is the contact sheet of the shipped sprites.
add_test(NAME sprite_sheet_current
  COMMAND ${CMAKE_COMMAND}
    -DREPORT=$<TARGET_FILE:spritereport>
    -DSOURCE=${CMAKE_SOURCE_DIR}
    -DOUT=${CMAKE_BINARY_DIR}/sprites.png
    -P ${CMAKE_SOURCE_DIR}/tools/spritebuild/sheet.cmake)
set_tests_properties(spritebuild_reproduces_data spritebuild_rejects_bad_art sprite_figures
  sprite_figures_catch_misses sprite_sheet_current PROPERTIES LABELS "spritebuild;tools")
# The measures themselves are tested in tests/test_sprites.cpp.
target_link_libraries(test_sprites PRIVATE sprite_figures)
