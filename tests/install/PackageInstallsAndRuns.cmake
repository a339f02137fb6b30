# cmake -DCPACK=... -DDPKG_DEB=... -DREADELF=... -DCPACK_CONFIG=<build>/CPackConfig.cmake
#       -DWORK=<folder> -DAPP_ID=<application identifier> -DSOURCE=<source tree> -DBUILD=<build folder>
#       -DSYSTEM_FONTS=<the system's font folder> -DSHIPPED=<ON for an optimised build without
#       sanitizers> -P PackageInstallsAndRuns.cmake
#
# Builds the .deb, checks its dependencies and its files (the game in games/, the font left to
# fonts-quicksand), that the game is hardened and holds no path of the build, unpacks it into
# WORK/root (a root that is not the one it was built for) and runs the unpacked game headless
# for a second with a fresh data folder: it must exit 0, read its assets from the unpacked
# share/twinsay and its font from the system's, and write the player data file.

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
foreach(needed "Package: twinsay" "Section: games" fonts-quicksand libc6 libstdc\\+\\+6 libgcc-s1 libsdl2-2\\.0-0
               libsdl2-ttf-2\\.0-0 libsdl2-image-2\\.0-0 libsdl2-mixer-2\\.0-0 libnettle8 libfmt9)
    if(NOT control MATCHES "(^|[ ,\n])${needed}([ ,(\n]|$)")
        message(FATAL_ERROR "the package's control fields lack '${needed}':\n${control}")
    endif()
endforeach()
# The libraries' lower bounds are dpkg-shlibdeps' for the binary, not written by hand: the SDL
# libraries' are those of the versions built against, never below what the binary calls.
foreach(library libsdl2-2\\.0-0 libsdl2-mixer-2\\.0-0 libsdl2-ttf-2\\.0-0 libsdl2-image-2\\.0-0)
    if(NOT control MATCHES "${library} \\(>= [0-9]")
        message(FATAL_ERROR "the package's Depends give ${library} no version:\n${control}")
    endif()
endforeach()

set(root "${WORK}/root")
run("dpkg-deb -x" ${DPKG_DEB} -x ${debs} ${root})
foreach(file
        usr/games/twinsay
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
        usr/share/man/man6/twinsay.6.gz
        usr/share/doc/twinsay/changelog.gz
        usr/share/doc/twinsay/copyright
        usr/share/lintian/overrides/twinsay)
    if(NOT EXISTS "${root}/${file}")
        message(FATAL_ERROR "the package lacks ${file}")
    endif()
endforeach()
# Debian's fonts-quicksand brings the font; the game is in games/ only.
foreach(file usr/share/twinsay/fonts usr/bin/twinsay usr/share/twinsay/sounds/README.md)
    if(EXISTS "${root}/${file}")
        message(FATAL_ERROR "the package holds ${file}")
    endif()
endforeach()

# Hardened as Debian builds: immediate binding, checked calls; and no path of the build (for a
# shipped build: a Debug one has no checked calls, the sanitizers keep the sources' paths).
set(game "${root}/usr/games/twinsay")
if(SHIPPED)
    run("readelf -d" ${READELF} --dynamic --wide ${game})
    if(NOT run_output MATCHES "BIND_NOW")
        message(FATAL_ERROR "the package's twinsay is not bound at once (-z now):\n${run_output}")
    endif()
    run("readelf --dyn-syms" ${READELF} --dyn-syms --wide ${game})
    if(NOT run_output MATCHES "__[a-z]+_chk")
        message(FATAL_ERROR "the package's twinsay calls no fortified function (_FORTIFY_SOURCE)")
    endif()
    foreach(folder "${SOURCE}" "${BUILD}")
        file(STRINGS "${game}" paths REGEX "${folder}")
        if(paths)
            message(FATAL_ERROR "the package's twinsay holds the build's path ${folder}: ${paths}")
        endif()
    endforeach()
endif()

if(NOT EXISTS "${SYSTEM_FONTS}/Quicksand-Regular.ttf")
    message(FATAL_ERROR "no ${SYSTEM_FONTS}/Quicksand-Regular.ttf: the package's game needs fonts-quicksand "
                        "(apt-get install fonts-quicksand; scripts/bootstrap package installs it)")
endif()
set(data "${WORK}/data")
set(log "${WORK}/log.txt")
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=TWINSAY_ASSETS
            ${game} --headless --quit-after 1 --data-dir ${data} --log ${log}
    WORKING_DIRECTORY / RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 60)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the unpacked twinsay exited with ${status}:\n${out}")
endif()
file(READ "${log}" logged)
string(FIND "${logged}" "[App] Assets from ${root}/usr/share/twinsay, fonts from ${SYSTEM_FONTS}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "the unpacked twinsay did not read its own assets:\n${logged}")
endif()
if(NOT EXISTS "${data}/userPreferences.dat")
    message(FATAL_ERROR "the unpacked twinsay wrote no player data into ${data}")
endif()
file(REMOVE_RECURSE "${WORK}")
message(STATUS "the package installs and runs")
