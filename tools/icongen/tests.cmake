# icongen: the icons made at build time are the train sprite, sharp; a blank
# sprite is refused.
pkg_check_modules(ICON_PNG REQUIRED IMPORTED_TARGET libpng)
add_executable(icongen_test ${CMAKE_SOURCE_DIR}/tools/icongen/icongen_test.cpp)
target_link_libraries(icongen_test PRIVATE zorv_picture PkgConfig::ICON_PNG GTest::gtest_main)
target_compile_definitions(icongen_test PRIVATE
  ZORV_ICON_DIR="${ZORV_ICON_DIR}"
  ZORV_ICON_SPRITE="${ZORV_ICON_SPRITE}"
  ZORV_ICONGEN="$<TARGET_FILE:icongen>")
add_dependencies(icongen_test icons)
add_test(NAME icongen_test COMMAND icongen_test --gtest_brief=1)
set_tests_properties(icongen_test PROPERTIES LABELS "icongen;unit" ENVIRONMENT "${ZORV_TEST_ENV}")
