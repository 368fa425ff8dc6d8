# Fails when resources/messages.txt is not what the catalogue generator writes.
execute_process(COMMAND ${GENERATOR} OUTPUT_VARIABLE generated RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the catalogue generator failed")
endif()
file(READ ${SOURCE} committed)
if(NOT generated STREQUAL committed)
  message(FATAL_ERROR "resources/messages.txt is out of date: run generate_catalogue > resources/messages.txt")
endif()
