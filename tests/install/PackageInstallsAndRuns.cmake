# cmake -DCPACK=... -DDPKG_DEB=... -DCPACK_CONFIG=<build>/CPackConfig.cmake -DWORK=<folder>
#       -DAPP_ID=<application identifier> -P PackageInstallsAndRuns.cmake
#
# Builds the .deb, checks its dependencies, unpacks it into WORK/root (a root that is not the
# one it was built for) and runs the unpacked game headless for a second with a fresh data
# folder: it must exit 0, read its assets from the unpacked share/twinsay and not from the
# source tree, and write the player data file.

include("${CMAKE_CURRENT_LIST_DIR}/Run.cmake")

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# The package goes to WORK, with CPack's staging folder, so a `make package` beside it is left alone.
run("cpack" ${CPACK} --config ${CPACK_CONFIG} -G DEB -B ${WORK}/package)
file(GLOB debs "${WORK}/package/*.deb")
list(LENGTH debs count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one .deb in ${WORK}/package, found ${count}: ${debs}")
endif()

run("dpkg-deb -f" ${DPKG_DEB} --field ${debs} Package Depends Section)
set(control "${run_output}")
foreach(needed "Package: twinsay" "Section: games" libc6 libstdc\\+\\+6 libgcc-s1 libsdl2-2\\.0-0
               libsdl2-ttf-2\\.0-0 libsdl2-image-2\\.0-0 libsdl2-mixer-2\\.0-0 libnettle8 libfmt9)
    if(NOT control MATCHES "(^|[ ,\n])${needed}([ ,(\n]|$)")
        message(FATAL_ERROR "the package's control fields lack '${needed}':\n${control}")
    endif()
endforeach()

set(root "${WORK}/root")
run("dpkg-deb -x" ${DPKG_DEB} -x ${debs} ${root})
foreach(file
        usr/bin/twinsay
        usr/share/twinsay/fonts/Quicksand-Regular.ttf
        usr/share/twinsay/fonts/Quicksand-Bold.ttf
        usr/share/twinsay/fonts/OFL.txt
        usr/share/twinsay/Languages/Strings_English.ini
        usr/share/twinsay/Languages/Strings_Polish.ini
        usr/share/twinsay/questions/Adults_English.txt
        usr/share/twinsay/templates/MainMenu.json
        usr/share/twinsay/sounds/match.ogg
        usr/share/applications/${APP_ID}.desktop
        usr/share/metainfo/${APP_ID}.metainfo.xml
        usr/share/icons/hicolor/scalable/apps/${APP_ID}.svg
        usr/share/icons/hicolor/48x48/apps/${APP_ID}.png
        usr/share/icons/hicolor/64x64/apps/${APP_ID}.png
        usr/share/icons/hicolor/128x128/apps/${APP_ID}.png
        usr/share/icons/hicolor/256x256/apps/${APP_ID}.png
        usr/share/doc/twinsay/copyright)
    if(NOT EXISTS "${root}/${file}")
        message(FATAL_ERROR "the package lacks ${file}")
    endif()
endforeach()

set(data "${WORK}/data")
set(log "${WORK}/log.txt")
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=TWINSAY_ASSETS
            ${root}/usr/bin/twinsay --headless --quit-after 1 --data-dir ${data} --log ${log}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 60)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the unpacked twinsay exited with ${status}:\n${out}")
endif()
file(READ "${log}" logged)
string(FIND "${logged}" "[App] Assets from ${root}/usr/share/twinsay" at)
if(at EQUAL -1)
    message(FATAL_ERROR "the unpacked twinsay did not read its own assets:\n${logged}")
endif()
if(NOT EXISTS "${data}/userPreferences.dat")
    message(FATAL_ERROR "the unpacked twinsay wrote no player data into ${data}")
endif()
file(REMOVE_RECURSE "${WORK}")
message(STATUS "the package installs and runs")
