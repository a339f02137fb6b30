# cmake -DREADELF=... -DCPACK=... -DDPKG_DEB=... -DBUILD=<build folder> -DWORK=<folder>
#       -P InstallIsStripped.cmake
#
# The game as `cmake --install` (without --strip) and the .deb install it: twinsay without its
# debug information, naming in a GNU debug link the build's twinsay.debug, which holds it.

include("${CMAKE_CURRENT_LIST_DIR}/Run.cmake")

function(check_stripped file what)
    run("readelf" ${READELF} --section-headers --wide ${file})
    if(run_output MATCHES "\\.debug_(info|line|str)")
        message(FATAL_ERROR "${what} carries debug information:\n${run_output}")
    endif()
    if(NOT run_output MATCHES "\\.gnu_debuglink")
        message(FATAL_ERROR "${what} names no debug file:\n${run_output}")
    endif()
endfunction()

file(REMOVE_RECURSE "${WORK}")
run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/prefix)
check_stripped("${WORK}/prefix/bin/twinsay" "the installed twinsay")
# An installation of one's own carries the font, and plays from any folder.
foreach(file share/twinsay/fonts/Quicksand-Regular.ttf share/twinsay/fonts/Quicksand-Bold.ttf share/twinsay/fonts/OFL.txt
             share/man/man6/twinsay.6.gz share/doc/twinsay/copyright)
    if(NOT EXISTS "${WORK}/prefix/${file}")
        message(FATAL_ERROR "cmake --install put no ${file} in the prefix")
    endif()
endforeach()
if(EXISTS "${WORK}/prefix/games")
    message(FATAL_ERROR "cmake --install made games/, the .deb's layout")
endif()
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=TWINSAY_ASSETS ${WORK}/prefix/bin/twinsay --headless --quit-after 0
            --data-dir ${WORK}/data
    WORKING_DIRECTORY / RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 60)
if(NOT status EQUAL 0 OR NOT out MATCHES "\\[App\\] Assets from ${WORK}/prefix/share/twinsay\n")
    message(FATAL_ERROR "the installed twinsay did not play from / with its own assets and font (${status}):\n${out}")
endif()

run("cpack" ${CPACK} --config ${BUILD}/CPackConfig.cmake -G DEB -B ${WORK}/package)
file(GLOB debs "${WORK}/package/*.deb")
list(LENGTH debs count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one .deb in ${WORK}/package, found ${count}: ${debs}")
endif()
run("dpkg-deb -x" ${DPKG_DEB} -x ${debs} ${WORK}/root)
check_stripped("${WORK}/root/usr/games/twinsay" "the package's twinsay")

run("readelf" ${READELF} --section-headers --wide ${BUILD}/twinsay.debug)
if(NOT run_output MATCHES "\\.debug_info")
    message(FATAL_ERROR "${BUILD}/twinsay.debug holds no debug information:\n${run_output}")
endif()
file(SIZE "${WORK}/prefix/bin/twinsay" size)
file(REMOVE_RECURSE "${WORK}")
message(STATUS "twinsay is installed stripped: ${size} bytes")
