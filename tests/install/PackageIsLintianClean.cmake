# cmake -DCPACK=... -DLINTIAN=... -DCPACK_CONFIG=<build>/CPackConfig.cmake -DWORK=<folder>
#       -P PackageIsLintianClean.cmake
#
# Debian's own check of the .deb, at its strictest (pedantic and informational tags
# included): no tag at all, apart from those packaging/lintian-overrides gives a reason for.

include("${CMAKE_CURRENT_LIST_DIR}/Run.cmake")

file(REMOVE_RECURSE "${WORK}")
run("cpack" ${CPACK} --config ${CPACK_CONFIG} -G DEB -B ${WORK}/package)
file(GLOB debs "${WORK}/package/*.deb")
execute_process(COMMAND ${LINTIAN} --pedantic --display-info --tag-display-limit 0
                        --fail-on error,warning,info,pedantic ${debs}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REGEX REPLACE "(^|\n)running with root privileges is not recommended!\n" "\\1" err "${err}")
if(NOT status EQUAL 0 OR NOT out STREQUAL "")
    message(FATAL_ERROR "lintian --pedantic --display-info (status ${status}):\n${out}${err}")
endif()
file(REMOVE_RECURSE "${WORK}")
message(STATUS "lintian finds nothing to report")
