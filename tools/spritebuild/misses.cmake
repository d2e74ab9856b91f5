# cmake -DBUILD=<spritebuild> -DREPORT=<spritereport> -DART=<art dir> -DOUT=<scratch dir> -P misses.cmake
# Builds sprites from a copy of the art with one drawing (or the legend)
# spoilt the way the figures guard against, and expects spritereport to fail
# and to mark the figure that names the fault.
function(expect_miss what drawing figure)
  file(REMOVE_RECURSE ${OUT})
  file(COPY ${ART}/ DESTINATION ${OUT}/art)
  file(WRITE ${OUT}/art/${drawing} "${ARGN}")
  execute_process(COMMAND ${BUILD} ${OUT}/art ${OUT}/data RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what}: spritebuild failed: ${rc}")
  endif()
  execute_process(COMMAND ${REPORT} ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out)
  if(rc EQUAL 0)
    message(FATAL_ERROR "${what}: spritereport passed it:\n${out}")
  endif()
  if(NOT out MATCHES "${figure}[^\n]*FLOOR MISSED")
    message(FATAL_ERROR "${what}: '${figure}' not marked as missed:\n${out}")
  endif()
  set(report "${out}" PARENT_SCOPE)
endfunction()

# The figure was met in the last report: the miss is caught by the other one.
function(expect_met what figure)
  if(report MATCHES "${figure}[^\n]*FLOOR MISSED")
    message(FATAL_ERROR "${what}: '${figure}' missed too:\n${report}")
  endif()
endfunction()

# The last report marks this figure as missed as well.
function(expect_missed_too what figure)
  if(NOT report MATCHES "${figure}[^\n]*FLOOR MISSED")
    message(FATAL_ERROR "${what}: '${figure}' not marked as missed:\n${report}")
  endif()
endfunction()

file(READ ${ART}/squirrel-east-standing.txt squirrel)
expect_miss("a squirrel as the acorn" acorn.txt "ink box" "${squirrel}")
expect_miss("squirrel-coloured acorn" acorn.txt "nearest fur colour" "${squirrel}")

file(READ ${ART}/squirrel-north-standing.txt standing)
expect_miss("walking north drawn as standing" squirrel-north-walking.txt "north +differ" "${standing}")

# The cowcatcher's yellow and dark grey stripes in light grey and grey, the
# track colour of the black theme.
file(READ ${ART}/train-east.txt east)
string(REPLACE "Y" "G" east "${east}")
string(REPLACE "t" "s" east "${east}")
expect_miss("grey cowcatcher" train-east.txt "\n  E +left" "${east}")

# The north walk with its tail cut off at column 18: six pixels narrower than
# the standing squirrel, so it would shrink at every step.
file(READ ${ART}/squirrel-north-walking.txt walking)
string(REPEAT "[^\n]" 18 kept)
string(REPEAT "[^\n]" 6 tail)
string(REGEX REPLACE "(${kept})${tail}\n" "\\1......\n" walking "${walking}")
expect_miss("north walk without its tail" squirrel-north-walking.txt "north +width" "${walking}")

# The north dying squirrel drawn as the south one, face and belly towards you.
file(READ ${ART}/squirrel-south-dying.txt face)
expect_miss("north dying showing its face" squirrel-north-dying.txt "north dying front-view" "${face}")

# The old green acorn: far from the orange fur with normal vision, nearly the
# same colour without red or green cones.
file(READ ${ART}/legend.txt legend)
string(REGEX REPLACE "\nv [0-9]+ " "\nv 2 " green "${legend}")
expect_miss("green acorn" legend.txt "acorn +2 / fur +42 +deuteranopia" "${green}")
expect_miss("green acorn" legend.txt "acorn +2 / fur +42 +protanopia" "${green}")
expect_met("green acorn" "acorn +2 / fur +42 +normal")

# The jade acorn under a green cap that came before: its main colour is as
# light as the light grey track of the second theme, and without red or
# green cones its body looks like the squirrels' cream belly.
string(REGEX REPLACE "\nv [0-9]+ " "\nv 74 " jade "${legend}")
string(REGEX REPLACE "\nV [0-9]+ " "\nV 98 " jade "${jade}")
string(REGEX REPLACE "\na [0-9]+ " "\na 2 " jade "${jade}")
string(REGEX REPLACE "\nj [0-9]+ " "\nj 120 " jade "${jade}")
string(REGEX REPLACE "\nu [0-9]+ " "\nu 118 " jade "${jade}")
expect_miss("jade acorn" legend.txt "main colours on track +7" "${jade}")
expect_met("jade acorn" "main colours on track +9")
expect_missed_too("jade acorn" "acorn colours / squirrel colours +deuteranopia")
expect_missed_too("jade acorn" "acorn colours / squirrel colours +protanopia")
expect_met("jade acorn" "acorn colours / squirrel colours +normal")

# A magenta locomotive: apart from both track colours with normal vision,
# but a protanope sees it in the light blue of the first theme's track.
string(REGEX REPLACE "\nq [0-9]+ " "\nq 36 " magenta "${legend}")
expect_miss("magenta train" legend.txt "train +36 / track +9 +protanopia" "${magenta}")
expect_met("magenta train" "train +36 / track +(7|9) +normal")
file(REMOVE_RECURSE ${OUT})
