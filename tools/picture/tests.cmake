# The PNG writer reads back what it wrote.
add_test(NAME picture_png_round_trip COMMAND picture_test WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(picture_png_round_trip PROPERTIES LABELS "picture;tools")
