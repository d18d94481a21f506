# The program's libraries, one list for the desktop and the browser builds. The platform layer
# is four libraries: the stand-in the game calls, which reaches SDL only through the BMP reader;
# the SDL device, the real program's on the desktop and in a browser; and the headless device of
# the tests and tools (not in a browser). SDL is private to the reader and the SDL device, so no
# other code is compiled with its headers in reach. Sources are found by folder: a new file in
# one of these folders needs no change here.
if(EMSCRIPTEN)
  # SDL built for the browser (scripts/web-sdl), found through SDL2_DIR.
  find_package(SDL2 REQUIRED CONFIG)
  set(VORTANE_SDL2 SDL2::SDL2-static)
  # Emscripten puts its own SDL 1 headers in every file's reach unless told not to.
  add_compile_options(-sUSE_SDL=0)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
  set(VORTANE_SDL2 PkgConfig::SDL2)
  find_package(Threads REQUIRED)
endif()

# The game's folders under src/; tests/NAME holds the tests of src/.../NAME.
set(VORTANE_GAME_DIRS shell video frontend game game/enemies sound)

function(vortane_sources out)
  set(found)
  foreach(dir ${ARGN})
    file(GLOB files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp)
    list(APPEND found ${files})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

add_library(vortane_bmp STATIC ${CMAKE_SOURCE_DIR}/src/platform/bmp_decode.cpp)
target_include_directories(vortane_bmp PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(vortane_bmp PRIVATE ${VORTANE_SDL2})

vortane_sources(PLATFORM_SOURCES platform platform/audio platform/device)
list(FILTER PLATFORM_SOURCES EXCLUDE REGEX "/platform/(bmp_decode|device/sdl[^/]*|device/headless)\\.cpp$")
add_library(vortane_platform STATIC ${PLATFORM_SOURCES})
target_include_directories(vortane_platform PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(vortane_platform PRIVATE vortane_bmp)
if(NOT EMSCRIPTEN)  # the browser build runs on one thread
  target_link_libraries(vortane_platform PUBLIC Threads::Threads)
  # A function of its own in the object file, so that a program drops what it never calls: the
  # helpers the tests and the headless device use stay out of the shipped program.
  target_compile_options(vortane_platform PRIVATE -ffunction-sections)
endif()

file(GLOB SDL_DEVICE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/device/sdl*.cpp)
add_library(vortane_sdl STATIC ${SDL_DEVICE_SOURCES})
target_link_libraries(vortane_sdl PUBLIC vortane_platform PRIVATE ${VORTANE_SDL2})
if(NOT EMSCRIPTEN)
  # SDL's X11 headers come with it; the device sets a window property through Xlib itself.
  pkg_check_modules(X11 IMPORTED_TARGET x11)
  if(X11_FOUND)
    target_link_libraries(vortane_sdl PRIVATE PkgConfig::X11)
    # Where the X server scales the page itself (the xrender path), by shared memory.
    pkg_check_modules(XRENDER IMPORTED_TARGET xrender xext)
    if(XRENDER_FOUND)
      target_link_libraries(vortane_sdl PRIVATE PkgConfig::XRENDER)
      target_compile_definitions(vortane_sdl PRIVATE VORTANE_XRENDER)
    endif()
  endif()
  add_library(vortane_headless STATIC ${CMAKE_SOURCE_DIR}/src/platform/device/headless.cpp)
  target_link_libraries(vortane_headless PUBLIC vortane_platform)
endif()

vortane_sources(CORE_SOURCES ${VORTANE_GAME_DIRS})
add_library(vortane_core STATIC ${CORE_SOURCES})
target_link_libraries(vortane_core PUBLIC vortane_platform)
