# Runs the table generator into the build tree and compares its output with the committed source.
execute_process(COMMAND "${GENERATOR}" "${OUTPUT}" "${WORK}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "vision_tables_gen failed (${status})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUTPUT}" "${EXPECTED}" RESULT_VARIABLE diff)
if(NOT diff EQUAL 0)
  message(FATAL_ERROR "vision/builtin_classes.cpp differs from a fresh generation (${OUTPUT}); "
                      "run `ninja vision_tables_update` and review the change")
endif()
