# segcheck's tests.  On the shipped set, from the source tree where data/ is:
# each segment's own rules, the figures of the whole set against their
# floors, and the segment models against the game's own train moved tile by
# tile.  Then small fixtures under testdata/ that show it catches what it
# must, and the pictures under docs/levels as the tool makes them.
set(segcheck_dir ${CMAKE_SOURCE_DIR}/tools/segcheck)

add_test(NAME segcheck_shipped_segments COMMAND segcheck WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})

# Every level driven turning always left and always right, every turn choice
# explored, and every figure of the set.
add_test(NAME segcheck_figures COMMAND segcheck --figures WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})

# One level in 97, driven and explored both ways, must come out the same.
add_test(NAME segcheck_crosscheck COMMAND segcheck --crosscheck 97 WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})

# A case, how segcheck runs on its fixture ("file": on that file; otherwise
# the mode, in the fixture's folder, on its data/), the exit status it must
# give, and a line it must print.  The fixture under testdata/ is named after
# the case unless a fifth argument names it.
function(segcheck_case name how status message)
  set(fixture ${name})
  if(ARGC GREATER 4)
    set(fixture ${ARGV4})
  endif()
  if(how STREQUAL "file")
    set(args ${segcheck_dir}/testdata/${fixture})
    set(dir ${CMAKE_SOURCE_DIR})
  else()
    set(args ${how})
    set(dir ${segcheck_dir}/testdata/${fixture})
  endif()
  add_test(NAME segcheck_case_${name}
    COMMAND sh -c "out=$(\"$0\" $1); rc=$?; echo \"$out\"; [ $rc -eq $2 ] && echo \"$out\" | grep -qF -- \"$3\""
            $<TARGET_FILE:segcheck> "${args}" ${status} "${message}"
    WORKING_DIRECTORY ${dir})
  list(APPEND segcheck_cases segcheck_case_${name})
  set(segcheck_cases ${segcheck_cases} PARENT_SCOPE)
endfunction()

#              fixture        how            status  what segcheck must say
segcheck_case(short          file           1 "Level segment too small in")
segcheck_case(offport        file           1 "the edge rule wants")
segcheck_case(no_outline     file           1 "no outline declared")
segcheck_case(note_tile      file           1 "the note after the tiles holds the tile character '.'")
segcheck_case(few_lanes      file           1 "only 0 lane tiles, want 16")
# The stub off the loop's top branch runs on for five tiles: seven moves from
# the last chance to choose, one more than a hazard may take.
segcheck_case(long_trap      file           1 "wrecks at (row 14, col 8) within 7 moves, too far past the junction")
# A teleporter two tiles from the west crossing, and one diagonally below a start marker.
segcheck_case(tele_exit      file           1 "out of teleporter (row 5, col 2) heading W meets no junction")
segcheck_case(tele_slant     file           1 "can enter the teleporter at (row 8, col 11) moving SE")
# A stub that the train from the start meets turning left.
segcheck_case(constant_wreck --drive        1 "WRECK: segments 1 1 1 1, turning always left")
# Seg-2 is Seg-1 typed again from right to left.
segcheck_case(same_design    --figures      1 "same design: Seg-2 is Seg-1 mirrored left to right (0 tiles differ)")
# Teleporters 0, 1, 2 and 0: of the 4^4 levels, 2^4 hold none and 4 x 2^3 hold one.
segcheck_case(coverage       --figures      1 "81.25%")
# A stub in a passing loop that only a switch of side reaches.
segcheck_case(hazard         "--explore 30" 0 "segments with a hazard the train can meet: 1 of 1")
# Five segments that are the grid the crossings invite, and a sixth whose row 5
# has a kink, a '/' that the train passes by early turns: all of it track, but
# not a straight line.
segcheck_case(grids          --figures      1 "SHORT: segments with all four straight lines across: 5, want <= 4")
segcheck_case(straight_lines file           0 "straight lines across: row 12, column 5, column 12" grids/data/Seg-6)
# Two grids whose track overlaps by 84.6% turned half round, though 34 tiles
# differ, count as one layout; the diamonds beside them as another.
segcheck_case(same_layout    --figures      1 "SHORT: distinct track layouts: 2, want >= 20")
# A loop stub of one track tile and one of two: counted from the move onto the
# junction, 3 and 4 moves.
segcheck_case(wreck_distances --figures     1 "SHORT: moves from a fatal choice to its wreck: 2 values (3 4), want >= 3 values")
segcheck_case(hazard_segments --figures     1 "SHORT: segments with a hazard: 2, want >= 13" wreck_distances)

# Where there is no data/Seg-1 there are no segments at all.
add_test(NAME segcheck_refuses_nothing
  COMMAND sh -c "out=$(\"$0\"); rc=$?; echo \"$out\"; [ $rc -eq 1 ] && echo \"$out\" | grep -q \"No segments found\""
          $<TARGET_FILE:segcheck>
  WORKING_DIRECTORY ${segcheck_dir}/testdata)

# The pictures in docs/levels are exactly what the tool makes from data/.
add_test(NAME segcheck_pictures
  COMMAND sh -c "rm -rf \"$1\" && tools/segcheck/pictures.sh \"$1\" \"$0\" && diff -r docs/levels \"$1\""
          $<TARGET_FILE:segcheck> ${CMAKE_BINARY_DIR}/segcheck-pictures
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})

set_tests_properties(segcheck_shipped_segments segcheck_figures segcheck_crosscheck segcheck_refuses_nothing
  segcheck_pictures ${segcheck_cases} PROPERTIES
  ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  LABELS "segcheck;tools")
# The figures over every level the segments make: the slow tier.
set_tests_properties(segcheck_figures segcheck_crosscheck PROPERTIES LABELS "segcheck;slow")
