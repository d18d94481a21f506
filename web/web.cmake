# The browser build (Emscripten): the game and the SDL device on SDL's browser backend, into
# VORTANE_SITE_DIR; web/pack.mjs then puts the site together with the page and the data files.
# The data files and the embedded resources come from a native build (VORTANE_HOST_BUILD),
# whose generator cannot run inside the browser build.
set(VORTANE_HOST_BUILD "" CACHE PATH "Native build folder with game/ and the generated resources")
set(VORTANE_SITE_DIR ${CMAKE_BINARY_DIR} CACHE PATH "Where the program (vortane.js, vortane.wasm) goes")
if(NOT IS_DIRECTORY "${VORTANE_HOST_BUILD}/game")
  message(FATAL_ERROR "VORTANE_HOST_BUILD must name a native build with its data files")
endif()
# The game's libraries are the desktop's (cmake/libraries.cmake); the page adds what the browser
# adds to the SDL device.
set(WEB_EMBEDDED ${VORTANE_HOST_BUILD}/tools/assetgen/embedded_resources.cpp)
add_library(vortane_embedded STATIC ${WEB_EMBEDDED})
target_include_directories(vortane_embedded PUBLIC ${CMAKE_SOURCE_DIR}/tools/assetgen)
target_link_libraries(vortane_embedded PUBLIC vortane_platform)
set_source_files_properties(${WEB_EMBEDDED} PROPERTIES COMPILE_OPTIONS
                            "-Wno-overlength-strings;-O0;-g0")

add_executable(vortane src/web/main.cpp src/web/page_files.cpp src/web/web_device.cpp)
target_link_libraries(vortane PRIVATE vortane_core vortane_sdl vortane_embedded)
# The page's calls that wait, the program's stack unwound meanwhile: the idle nap, the player's
# files, and reads of a file still arriving.
set(WEB_WAITS vortane_page_nap vortane_page_read_file vortane_page_lock_file
              vortane_page_unlock_file wasi_snapshot_preview1.fd_read)
list(JOIN WEB_WAITS "," WEB_WAITS)
# GLOBAL_BASE: names below 64 K are resource numbers, as on the desktop, where no pointer is that
# small; the browser's memory would otherwise put the program's own texts there.
target_link_options(vortane PRIVATE
  -sGLOBAL_BASE=65536 -sASYNCIFY -sASYNCIFY_IMPORTS=[${WEB_WAITS}] -sASYNCIFY_STACK_SIZE=65536 -sMINIFY_HTML=0
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sENVIRONMENT=web -sINVOKE_RUN=0
  -sEXPORTED_RUNTIME_METHODS=[callMain,FS,addRunDependency,removeRunDependency]
  -sEXPORTED_FUNCTIONS=[_main,_malloc,_free]
  -sFORCE_FILESYSTEM=1 "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/library.js")
set_target_properties(vortane PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${VORTANE_SITE_DIR}
                                         LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/library.js)

# The layers' checks (tests/boundaries) on this build's own compiler and libraries; scripts/web-test
# runs them.
enable_testing()
add_subdirectory(${CMAKE_SOURCE_DIR}/tests/boundaries ${CMAKE_BINARY_DIR}/boundaries)
