# The web build (emscripten, from scripts/web): the libraries come from the
# prefix that scripts/web builds from Debian's source packages, and take the
# names the desktop build's packages give them, so every target links the same.
set(TAPCLIMB_WEB_DEPS "" CACHE PATH "Prefix of the web libraries (scripts/web builds it)")
if(NOT IS_DIRECTORY "${TAPCLIMB_WEB_DEPS}/include")
  message(FATAL_ERROR "TAPCLIMB_WEB_DEPS (${TAPCLIMB_WEB_DEPS}) holds no web libraries: build with scripts/web")
endif()
# Before emscripten's own sysroot, whose SDL2 package stands for its "ports" (which download).
list(PREPEND CMAKE_FIND_ROOT_PATH ${TAPCLIMB_WEB_DEPS})
list(PREPEND CMAKE_PREFIX_PATH ${TAPCLIMB_WEB_DEPS})

# The code catches parse errors; without this every throw aborts.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# clang 14's libc++ has coroutines only as <experimental/coroutine> (engine/scene/Routine.h).
add_compile_options(-Wno-deprecated-experimental-coroutine)

foreach(package SDL2 SDL2_ttf box2d)
  find_package(${package} CONFIG REQUIRED PATHS ${TAPCLIMB_WEB_DEPS}/lib/cmake NO_DEFAULT_PATH)
endforeach()

function(tapclimb_web_library name)
  add_library(${name} INTERFACE IMPORTED)
  target_link_libraries(${name} INTERFACE ${ARGN})
endfunction()
tapclimb_web_library(PkgConfig::SDL2 SDL2::SDL2-static)
tapclimb_web_library(PkgConfig::SDL2_TTF SDL2_ttf::SDL2_ttf-static)
# Screenshots, the contact sheet and the window icon are desktop features: no
# libpng here; nor fontconfig (the content brings the fonts).
tapclimb_web_library(PkgConfig::PNG)
tapclimb_web_library(PkgConfig::FONTCONFIG)
# Workers run inline on the web (no -pthread, no special server headers).
tapclimb_web_library(Threads::Threads)
# Header-only copies of the desktop build's packages, staged in the prefix.
tapclimb_web_library(nlohmann_json::nlohmann_json)
tapclimb_web_library(CLI11::CLI11)
tapclimb_web_library(fmt::fmt)
target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY)
foreach(lib nlohmann_json::nlohmann_json CLI11::CLI11 fmt::fmt)
  target_include_directories(${lib} SYSTEM INTERFACE ${TAPCLIMB_WEB_DEPS}/include)
endforeach()
# stb_vorbis (libstb-dev), included as <stb/...> by a target of its own.
include_directories(SYSTEM ${TAPCLIMB_WEB_DEPS}/include)
