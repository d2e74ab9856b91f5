# cmake -DTOOL=<generator> -DOUT=<scratch dir> -DREF=<data dir> -DFILES=<a;b;..> -P regenerate.cmake
# Runs the generator into a fresh scratch folder and fails unless every listed
# file there is byte for byte the same as the one in REF.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${TOOL} ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${TOOL} failed: ${rc}")
endif()
foreach(f ${FILES})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${f} ${REF}/${f} RESULT_VARIABLE diff)
  if(NOT diff EQUAL 0)
    message(FATAL_ERROR "${f}: regenerated file differs from ${REF}/${f}")
  endif()
endforeach()
file(REMOVE_RECURSE ${OUT})
