# cmake -DBUILD=<spritebuild> -DREPORT=<spritereport> -DART=<art dir> -DOUT=<scratch dir> -P misses.cmake
# Builds sprites from a copy of the art with one drawing spoilt the way the
# figures guard against, and expects spritereport to fail and to mark the
# figure that names the fault.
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
file(REMOVE_RECURSE ${OUT})
