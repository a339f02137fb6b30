# cmake -DSOURCE=<source tree> -DWORK=<folder> -P PlayBuildsOnlyTheGame.cmake
#
# `make play` asks for the desktop game's packages only and builds only the game: nothing of
# the browser's toolchain (emscripten, Node.js, npm, Chromium) and none of the tests'
# libraries. Checked on the bootstrap's package set and on what make would run for a new
# build folder.

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/Run.cmake")

run("scripts/bootstrap --list game" ${SOURCE}/scripts/bootstrap --list game)
string(REPLACE "\n" ";" game "${run_output}")
foreach(needed cmake ninja-build g++ libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
               nettle-dev libfmt-dev libcli11-dev nlohmann-json3-dev)
    if(NOT needed IN_LIST game)
        message(FATAL_ERROR "the game's set lacks ${needed}: ${game}")
    endif()
endforeach()
foreach(unwanted emscripten nodejs npm chromium libgtest-dev libgmock-dev libbenchmark-dev xvfb valgrind)
    if(unwanted IN_LIST game)
        message(FATAL_ERROR "the game's set has ${unwanted}, which the game does not need: ${game}")
    endif()
endforeach()

run("scripts/bootstrap --list web" ${SOURCE}/scripts/bootstrap --list web)
foreach(needed emscripten nodejs chromium)
    if(NOT run_output MATCHES "(^|\n)${needed}(\n|$)")
        message(FATAL_ERROR "the browser's set lacks ${needed}:\n${run_output}")
    endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
run("make -n play" make --no-print-directory -n -C ${SOURCE} play BUILD=${WORK}/build)
set(commands "${run_output}")
foreach(needed "scripts/bootstrap game" "-DTWINSAY_BUILD_TESTS=OFF" "--target twinsay" "/twinsay")
    string(FIND "${commands}" "${needed}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "make play would not run '${needed}':\n${commands}")
    endif()
endforeach()
foreach(unwanted npm emcmake emcc node ctest scripts/web-deps)
    if(commands MATCHES "(^|[ \t\n;&|(])${unwanted}([ \t\n;&|)]|$)")
        message(FATAL_ERROR "make play would run ${unwanted}:\n${commands}")
    endif()
endforeach()
string(REGEX MATCHALL "scripts/bootstrap[^\n]*" bootstraps "${commands}")
if(NOT bootstraps STREQUAL "scripts/bootstrap game")
    message(FATAL_ERROR "make play would install more than the game's set (${bootstraps}):\n${commands}")
endif()
message(STATUS "make play builds only the game")
