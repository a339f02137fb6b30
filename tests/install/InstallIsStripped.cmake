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

run("cpack" ${CPACK} --config ${BUILD}/CPackConfig.cmake -G DEB -B ${WORK}/package)
file(GLOB debs "${WORK}/package/*.deb")
list(LENGTH debs count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one .deb in ${WORK}/package, found ${count}: ${debs}")
endif()
run("dpkg-deb -x" ${DPKG_DEB} -x ${debs} ${WORK}/root)
check_stripped("${WORK}/root/usr/bin/twinsay" "the package's twinsay")

run("readelf" ${READELF} --section-headers --wide ${BUILD}/twinsay.debug)
if(NOT run_output MATCHES "\\.debug_info")
    message(FATAL_ERROR "${BUILD}/twinsay.debug holds no debug information:\n${run_output}")
endif()
file(SIZE "${WORK}/prefix/bin/twinsay" size)
file(REMOVE_RECURSE "${WORK}")
message(STATUS "twinsay is installed stripped: ${size} bytes")
