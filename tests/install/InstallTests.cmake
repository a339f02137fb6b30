# Tests of what the game installs: the desktop entry and the AppStream metainfo pass their
# validators, the manual page names every option, the .deb, unpacked into a temporary root,
# holds every file and runs, lintian finds nothing to say about it, and an installation has
# the game stripped with its debug information left in the build folder; `make play` needs
# and builds the game only.
# Included from the top-level CMakeLists.txt; the tools come from scripts/bootstrap.

# A missing tool does not stop the configuration: its test fails, naming the program.
foreach(tool desktop-file-validate appstreamcli dpkg-deb lintian)
    string(TOUPPER "TWINSAY_${tool}" var)
    string(REPLACE "-" "_" var "${var}")
    find_program(${var} ${tool})
    if(NOT ${var})
        set(${var} ${tool})
    endif()
endforeach()

# A validator's warnings count as failures too: the script fails on any output.
add_test(NAME install.DesktopEntryValidates
    COMMAND ${CMAKE_COMMAND} -DTOOL=${TWINSAY_DESKTOP_FILE_VALIDATE} -DFILE=${TWINSAY_DESKTOP_FILE}
            -P ${CMAKE_CURRENT_LIST_DIR}/Validate.cmake)
# --no-net: the home page is not fetched, so the test works offline.
add_test(NAME install.MetainfoValidates
    COMMAND ${CMAKE_COMMAND} "-DTOOL=${TWINSAY_APPSTREAMCLI};validate;--no-net;--pedantic;--explain"
            -DFILE=${TWINSAY_METAINFO_FILE} -DSUCCESS_LINE=Validation\ was\ successful
            -P ${CMAKE_CURRENT_LIST_DIR}/Validate.cmake)
# What Debian's checks expect of a shipped package (lintian clean, hardened, no build path)
# holds for an optimised build without the sanitizers; a Debug or sanitizer build's package is
# only checked for its files and a run.
if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$" AND NOT TWINSAY_SANITIZE)
    set(TWINSAY_SHIPPED_BUILD ON)
else()
    set(TWINSAY_SHIPPED_BUILD OFF)
endif()
add_test(NAME install.PackageInstallsAndRuns
    COMMAND ${CMAKE_COMMAND}
            -DCPACK=${CMAKE_CPACK_COMMAND} -DDPKG_DEB=${TWINSAY_DPKG_DEB}
            -DCPACK_CONFIG=${CMAKE_BINARY_DIR}/CPackConfig.cmake
            -DWORK=${CMAKE_BINARY_DIR}/test-tmp/install-package
            -DAPP_ID=${TWINSAY_APP_ID} -DREADELF=${CMAKE_READELF} -DSOURCE=${CMAKE_SOURCE_DIR}
            -DBUILD=${CMAKE_BINARY_DIR} -DSYSTEM_FONTS=${TWINSAY_SYSTEM_FONTS} -DSHIPPED=${TWINSAY_SHIPPED_BUILD}
            -P ${CMAKE_CURRENT_LIST_DIR}/PackageInstallsAndRuns.cmake)
set_tests_properties(install.PackageInstallsAndRuns PROPERTIES TIMEOUT 120)
add_test(NAME install.ManPageNamesEveryOption
    COMMAND ${CMAKE_COMMAND} -DGAME=$<TARGET_FILE:twinsay> -DPAGE=${CMAKE_BINARY_DIR}/packaging/twinsay.6
            -P ${CMAKE_CURRENT_LIST_DIR}/ManPageNamesEveryOption.cmake)
if(TWINSAY_SHIPPED_BUILD)
    add_test(NAME install.PackageIsLintianClean
        COMMAND ${CMAKE_COMMAND}
                -DCPACK=${CMAKE_CPACK_COMMAND} -DLINTIAN=${TWINSAY_LINTIAN}
                -DCPACK_CONFIG=${CMAKE_BINARY_DIR}/CPackConfig.cmake
                -DWORK=${CMAKE_BINARY_DIR}/test-tmp/install-lintian
                -P ${CMAKE_CURRENT_LIST_DIR}/PackageIsLintianClean.cmake)
    set_tests_properties(install.PackageIsLintianClean PROPERTIES TIMEOUT 180)
endif()
add_test(NAME install.InstallIsStripped
    COMMAND ${CMAKE_COMMAND}
            -DREADELF=${CMAKE_READELF} -DCPACK=${CMAKE_CPACK_COMMAND} -DDPKG_DEB=${TWINSAY_DPKG_DEB}
            -DBUILD=${CMAKE_BINARY_DIR} -DWORK=${CMAKE_BINARY_DIR}/test-tmp/install-stripped
            -P ${CMAKE_CURRENT_LIST_DIR}/InstallIsStripped.cmake)
set_tests_properties(install.InstallIsStripped PROPERTIES TIMEOUT 120)
add_test(NAME install.PlayBuildsOnlyTheGame
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR} -DWORK=${CMAKE_BINARY_DIR}/test-tmp/play-only-the-game
            -P ${CMAKE_CURRENT_LIST_DIR}/PlayBuildsOnlyTheGame.cmake)
