# The game's layers, one static library each. A layer sees only its own headers and those of
# the layers it links: each gets an include root of its own under the build tree that holds
# links to its folders alone, so an include of a higher layer's header does not compile.
#
#   twinsay_layer(NAME DIRS dir... [HEADERS file...] [DEPS target...] [EXCLUDE file...])
#
# DIRS are folders under src/ (their .cpp files make the library); HEADERS are single headers
# of the layer outside those folders (engine/Backend.h). A layer without sources is an
# interface library.

set(TWINSAY_SRC "${CMAKE_CURRENT_LIST_DIR}/../src")
cmake_path(NORMAL_PATH TWINSAY_SRC)

function(twinsay_layer name)
    cmake_parse_arguments(PARSE_ARGV 1 L "" "" "DIRS;HEADERS;DEPS;EXCLUDE")
    set(root "${CMAKE_BINARY_DIR}/layers/${name}")
    set(sources)
    foreach(dir IN LISTS L_DIRS)
        file(GLOB dir_sources CONFIGURE_DEPENDS "${TWINSAY_SRC}/${dir}/*.cpp")
        list(APPEND sources ${dir_sources})
        foreach(excluded IN LISTS L_EXCLUDE)
            list(REMOVE_ITEM sources "${TWINSAY_SRC}/${excluded}")
        endforeach()
        cmake_path(GET dir PARENT_PATH parent)
        file(MAKE_DIRECTORY "${root}/${parent}")
        file(CREATE_LINK "${TWINSAY_SRC}/${dir}" "${root}/${dir}" SYMBOLIC)
    endforeach()
    foreach(header IN LISTS L_HEADERS)
        cmake_path(GET header PARENT_PATH parent)
        file(MAKE_DIRECTORY "${root}/${parent}")
        file(CREATE_LINK "${TWINSAY_SRC}/${header}" "${root}/${header}" SYMBOLIC)
    endforeach()
    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC "${root}")
        target_link_libraries(${name} PUBLIC ${L_DEPS})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE "${root}")
        target_link_libraries(${name} INTERFACE ${L_DEPS})
    endif()
endfunction()

# Build settings every layer may read (the player-data key, the addresses, the asset folder).
add_library(twinsay_settings INTERFACE)
target_compile_definitions(twinsay_settings INTERFACE
    TWINSAY_PLAYER_DATA_KEY="${TWINSAY_PLAYER_DATA_KEY}"
    TWINSAY_APP_ID="${TWINSAY_APP_ID}"
    TWINSAY_PRIVACY_POLICY_LINK="${TWINSAY_PRIVACY_POLICY_LINK}"
    TWINSAY_SHARE_BASE_URL="${TWINSAY_SHARE_BASE_URL}"
    TWINSAY_STORE_PAGE_PATTERN="${TWINSAY_STORE_PAGE_PATTERN}")
# The assets' folder as the code is to read it by default: the browser's preloaded folder, or
# the source tree's for the fuzzers. The desktop game has none compiled in (it keeps no build
# path) and finds its assets from where it is.
if(DEFINED TWINSAY_SOURCE_ASSETS)
    target_compile_definitions(twinsay_settings INTERFACE TWINSAY_SOURCE_ASSETS="${TWINSAY_SOURCE_ASSETS}")
endif()

# The engine, bottom up: system <- scene <- {input, templates} <- ui; templates <- sdk.
twinsay_layer(twinsay_engine_system DIRS engine/system DEPS twinsay_settings fmt::fmt nlohmann_json::nlohmann_json)
twinsay_layer(twinsay_engine_scene DIRS engine/scene DEPS twinsay_engine_system)
twinsay_layer(twinsay_engine_input DIRS engine/input DEPS twinsay_engine_scene)
twinsay_layer(twinsay_engine_templates DIRS engine/templates DEPS twinsay_engine_scene)
twinsay_layer(twinsay_engine_ui DIRS engine/ui DEPS twinsay_engine_input twinsay_engine_templates)
twinsay_layer(twinsay_engine_sdk DIRS engine/sdk DEPS twinsay_engine_templates)
twinsay_layer(twinsay_engine HEADERS engine/Backend.h DEPS twinsay_engine_ui twinsay_engine_sdk)

# The game, bottom up.
twinsay_layer(twinsay_widgets DIRS widgets DEPS twinsay_engine)
twinsay_layer(twinsay_core DIRS core DEPS twinsay_engine)
target_link_libraries(twinsay_core PRIVATE PkgConfig::NETTLE)
twinsay_layer(twinsay_localisation DIRS localisation DEPS twinsay_core)
twinsay_layer(twinsay_round DIRS round DEPS twinsay_localisation twinsay_widgets)
twinsay_layer(twinsay_consent_ads DIRS consent_ads DEPS twinsay_localisation twinsay_widgets)
twinsay_layer(twinsay_menus DIRS menus DEPS twinsay_round twinsay_consent_ads)

# The backends: the SDL-free rasteriser, and the SDL window and offscreen backends. Only the
# backends see SDL.
twinsay_layer(twinsay_raster DIRS backends/raster DEPS twinsay_engine)
set(TWINSAY_BACKEND_DIRS backends/sdl backends/headless)
if(EMSCRIPTEN)
    list(APPEND TWINSAY_BACKEND_DIRS backends/web)
endif()
twinsay_layer(twinsay_backends DIRS ${TWINSAY_BACKEND_DIRS} DEPS twinsay_engine twinsay_raster)
target_link_libraries(twinsay_backends PRIVATE PkgConfig::SDL2)
if(NOT EMSCRIPTEN)
    # The window's icon, built in: packaging/icons/twinsay-64.png as a list of bytes.
    set(_icon_png "${CMAKE_CURRENT_LIST_DIR}/../packaging/icons/twinsay-64.png")
    set(_icon_inc "${CMAKE_BINARY_DIR}/generated/WindowIcon.inc")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_icon_png}")
    file(READ "${_icon_png}" _icon_hex HEX)
    string(REGEX REPLACE "(..)" "0x\\1," _icon_bytes "${_icon_hex}")
    file(CONFIGURE OUTPUT "${_icon_inc}" CONTENT "${_icon_bytes}\n" @ONLY)
    target_include_directories(twinsay_backends PRIVATE "${CMAKE_BINARY_DIR}/generated")
endif()

# The executable's own code (command line, scripts, scene dump, the game scene), a library so
# that the tests can drive it; main() is apart.
twinsay_layer(twinsay_app DIRS app EXCLUDE app/main.cpp DEPS twinsay_menus twinsay_backends CLI11::CLI11)
