# The measures themselves, on sounds and modules with known answers.
add_test(NAME audiocheck_measures COMMAND audiocheck_measure_test)

# What the game plays, rendered from data/ as the game plays it, reaches every
# figure its sound must reach (run from the root, where data/ is).
add_test(NAME audiocheck_data COMMAND audiocheck WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})

# And it says so when a figure falls short: with the title piece in place of
# the first level's, the level music is too short and has too few orders.
add_test(NAME audiocheck_refuses_short_level_music
  COMMAND sh -c "rm -rf audiocheck-short && mkdir audiocheck-short && cp -r \"$1/data\" audiocheck-short/ &&
                 cp audiocheck-short/data/Music-0.it audiocheck-short/data/Music-1.it && cd audiocheck-short &&
                 out=$(\"$0\"); rc=$?; cd .. && rm -rf audiocheck-short; echo \"$out\";
                 [ $rc -eq 1 ] && echo \"$out\" | grep -q 'SHORT .* s before it loops (floor 100)' &&
                 echo \"$out\" | grep -q 'SHORT 9 orders (floor 18)'"
          $<TARGET_FILE:audiocheck> ${CMAKE_SOURCE_DIR}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})

# Whole pieces rendered by the sanitized build: over ten minutes on a busy
# machine (two busy processes beside six builds).
set_tests_properties(audiocheck_data audiocheck_refuses_short_level_music PROPERTIES TIMEOUT 1800)
# Rendering every piece whole takes minutes: the slow tier.
set_tests_properties(audiocheck_measures PROPERTIES LABELS "audiocheck;tools")
set_tests_properties(audiocheck_data audiocheck_refuses_short_level_music
  PROPERTIES LABELS "audiocheck;slow")
