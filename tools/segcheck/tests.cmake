# segcheck's tests: the shipped segments keep the edge rule, and the game's own
# train never wrecks on any level they make.  Run from the source tree, where
# data/ is.
set(segcheck_dir ${CMAKE_SOURCE_DIR}/tools/segcheck)

add_test(NAME segcheck_shipped_segments COMMAND segcheck WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})

# Every combination of four segments, turning always left and always right.
add_test(NAME segcheck_drive COMMAND segcheck --drive 2000 WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})

# Every turn choice the player can make, and no level that keeps the train on
# a small part of its track.
add_test(NAME segcheck_explore COMMAND segcheck --explore 30 WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})

# The checker refuses what it must: a segment one tile short, and one whose
# track leaves an edge where the rule allows none.  It must say why, and fail.
function(segcheck_refuses name message)
  add_test(NAME segcheck_refuses_${name}
    COMMAND sh -c "out=$(\"$0\" \"$1\"); rc=$?; echo \"$out\"; [ $rc -eq 1 ] && echo \"$out\" | grep -q \"$2\""
            $<TARGET_FILE:segcheck> ${segcheck_dir}/testdata/${name} "${message}")
endfunction()
segcheck_refuses(short "Level segment too small in")
segcheck_refuses(offport "the edge rule wants")
# Where there is no data/Seg-1 there are no segments at all.
add_test(NAME segcheck_refuses_nothing
  COMMAND sh -c "out=$(\"$0\"); rc=$?; echo \"$out\"; [ $rc -eq 1 ] && echo \"$out\" | grep -q \"No segments found\""
          $<TARGET_FILE:segcheck>
  WORKING_DIRECTORY ${segcheck_dir}/testdata)

set_tests_properties(segcheck_shipped_segments segcheck_drive segcheck_explore
  segcheck_refuses_short segcheck_refuses_offport segcheck_refuses_nothing PROPERTIES
  ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  LABELS segcheck)
