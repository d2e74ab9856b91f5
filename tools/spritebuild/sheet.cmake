# cmake -DREPORT=<spritereport> -DSOURCE=<source dir> -DOUT=<scratch png> -P sheet.cmake
# Draws the contact sheet of the shipped sprites afresh and fails unless it
# is byte for byte docs/sprites.png.
execute_process(COMMAND ${REPORT} ${SOURCE} --sheet ${OUT} RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT EXISTS ${OUT})
  message(FATAL_ERROR "spritereport drew no sheet: ${rc}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${SOURCE}/docs/sprites.png
  RESULT_VARIABLE diff)
if(NOT diff EQUAL 0)
  message(FATAL_ERROR "docs/sprites.png is not the sheet of the sprites in data/ "
    "(rerun: build/spritereport . --sheet docs/sprites.png)")
endif()
file(REMOVE ${OUT})
