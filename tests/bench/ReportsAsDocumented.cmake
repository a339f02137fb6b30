# cmake -DBENCH=<a benchmark with ratios> -DPAIR=<regex of its two benchmarks> -DWORK=<folder>
#       -P ReportsAsDocumented.cmake
#
# A benchmark that prints ratios still honours Google Benchmark's own flags: JSON on standard
# output is JSON only (the ratios go to standard error), --benchmark_out writes the file in
# --benchmark_out_format, and the aggregates-only flags thin what is shown while the ratios
# still see every repetition.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(quick --benchmark_filter=${PAIR} --benchmark_min_time=0.001 --benchmark_repetitions=2)

# The run types of the "benchmarks" array of a JSON report, in order.
function(run_types json out)
    string(JSON count ERROR_VARIABLE error LENGTH "${json}" benchmarks)
    if(error)
        message(FATAL_ERROR "not a JSON report (${error}):\n${json}")
    endif()
    set(types "")
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
        string(JSON type GET "${json}" benchmarks ${i} run_type)
        list(APPEND types ${type})
    endforeach()
    set(${out} "${types}" PARENT_SCOPE)
endfunction()

function(expect_ratio text what)
    if(NOT text MATCHES "ratio [^\n]*\\(2 repetitions: ")
        message(FATAL_ERROR "${what}: no ratio over 2 repetitions:\n${text}")
    endif()
endfunction()

# JSON on standard output, CSV into the file, every run in both.
execute_process(COMMAND ${BENCH} ${quick} --benchmark_format=json --benchmark_out=${WORK}/out.csv
                        --benchmark_out_format=csv
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${BENCH} failed (${status}):\n${err}")
endif()
run_types("${out}" types)
list(FILTER types INCLUDE REGEX "^iteration$")
list(LENGTH types iterations)
if(NOT iterations EQUAL 4)
    message(FATAL_ERROR "expected 4 runs in the JSON report, found ${iterations}:\n${out}")
endif()
expect_ratio("${err}" "standard error with --benchmark_format=json")
file(READ "${WORK}/out.csv" csv)
if(NOT csv MATCHES "(^|\n)name,iterations,real_time,cpu_time" OR NOT csv MATCHES "\n\"BM_")
    message(FATAL_ERROR "--benchmark_out_format=csv wrote no CSV:\n${csv}")
endif()

# Aggregates only, on standard output and in the file; the ratios still see each repetition.
execute_process(COMMAND ${BENCH} ${quick} --benchmark_format=json --benchmark_report_aggregates_only=true
                        --benchmark_out=${WORK}/out.json
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${BENCH} failed (${status}):\n${err}")
endif()
expect_ratio("${err}" "standard error with --benchmark_report_aggregates_only")
file(READ "${WORK}/out.json" file_json)
foreach(report out file_json)
    run_types("${${report}}" types)
    list(REMOVE_DUPLICATES types)
    if(NOT types STREQUAL "aggregate")
        message(FATAL_ERROR "--benchmark_report_aggregates_only: ${report} holds ${types}")
    endif()
endforeach()

# The console table, with the ratios after it on standard output.
execute_process(COMMAND ${BENCH} ${quick} --benchmark_display_aggregates_only=true
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${BENCH} failed (${status}):\n${err}")
endif()
expect_ratio("${out}" "standard output of the console table")
if(NOT out MATCHES "_median " OR out MATCHES "/[0-9]+ +[0-9.]+ [a-z]s")
    message(FATAL_ERROR "--benchmark_display_aggregates_only: the table is not aggregates only:\n${out}")
endif()
file(REMOVE_RECURSE "${WORK}")
message(STATUS "the benchmark reports as documented")
