# The measures themselves, on sounds and modules with known answers.
add_test(NAME audiocheck_measures COMMAND audiocheck_measure_test)

# What the game plays, rendered from data/ as the game plays it, reaches every
# figure its sound must reach (run from the root, where data/ is).
add_test(NAME audiocheck_data COMMAND audiocheck WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
set_tests_properties(audiocheck_data PROPERTIES TIMEOUT 600)
set_tests_properties(audiocheck_measures audiocheck_data PROPERTIES LABELS audiocheck)
