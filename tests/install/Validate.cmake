# cmake -DTOOL=<validator and its arguments> -DFILE=<file> [-DSUCCESS_LINE=<text>] -P Validate.cmake
# Fails when the validator fails, or says anything but its success line: warnings and hints
# are failures too.
execute_process(COMMAND ${TOOL} ${FILE} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(STRIP "${out}" said)
if(DEFINED SUCCESS_LINE)
    string(REGEX REPLACE "^[^A-Za-z]*${SUCCESS_LINE}[.!]?$" "" said "${said}")
endif()
if(NOT status EQUAL 0 OR NOT said STREQUAL "")
    message(FATAL_ERROR "${TOOL} ${FILE} (exit ${status}):\n${out}")
endif()
message(STATUS "${FILE}: valid")
