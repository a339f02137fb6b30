# cmake -DGAME=<twinsay> -DPAGE=<twinsay.6> -P ManPageNamesEveryOption.cmake
#
# The manual page keeps up with the game: every option --help lists is described there, and
# the page has the sections a game's page has.
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/Run.cmake")

run("twinsay --help" ${GAME} --help)
string(REGEX MATCHALL "\n  (-h,)?--[a-z-]+" options "${run_output}")
list(LENGTH options count)
if(count LESS 10)
    message(FATAL_ERROR "found only ${count} options in --help:\n${run_output}")
endif()
file(READ "${PAGE}" page)
foreach(option ${options})
    string(REGEX REPLACE "^\n  (-h,)?" "" option "${option}")
    string(REPLACE "-" "\\\\-" escaped "${option}") # roff writes a plain hyphen as \-
    if(NOT page MATCHES "\n\\.B[IR]?[^\n]* ${escaped}[ \n\"]")
        message(FATAL_ERROR "the manual page describes no ${option}")
    endif()
endforeach()
foreach(section NAME SYNOPSIS DESCRIPTION OPTIONS FILES ENVIRONMENT "EXIT STATUS")
    if(NOT page MATCHES "\n\\.SH \"?${section}\"?\n")
        message(FATAL_ERROR "the manual page has no ${section} section")
    endif()
endforeach()
message(STATUS "the manual page names all ${count} options")
