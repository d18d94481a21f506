# The browser build (Emscripten): the game, the SDL device on SDL's browser backend, the page
# and the data files, into VORTANE_SITE_DIR. The data files and the embedded resources come from
# a native build (VORTANE_HOST_BUILD), whose generator cannot run inside the browser build.
set(VORTANE_HOST_BUILD "" CACHE PATH "Native build folder with game/ and the generated resources")
set(VORTANE_SITE_DIR ${CMAKE_BINARY_DIR} CACHE PATH "Where the page and its files go")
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

# The data files the program reads, preloaded into /game.
file(GLOB WEB_DATA CONFIGURE_DEPENDS ${VORTANE_HOST_BUILD}/game/data*.ruk)
set(WEB_PRELOAD)
foreach(f ${WEB_DATA})
  get_filename_component(name ${f} NAME)
  list(APPEND WEB_PRELOAD "SHELL:--preload-file ${f}@/game/${name}")
endforeach()

add_executable(vortane src/web/main.cpp src/web/web_device.cpp)
target_link_libraries(vortane PRIVATE vortane_core vortane_sdl vortane_embedded)
# GLOBAL_BASE: names below 64 K are resource numbers, as on the desktop, where no pointer is that
# small; the browser's memory would otherwise put the program's own texts there.
target_link_options(vortane PRIVATE
  -sGLOBAL_BASE=65536 -sASYNCIFY -sASYNCIFY_IMPORTS=[vortane_page_nap] -sASYNCIFY_STACK_SIZE=65536 -sMINIFY_HTML=0
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sENVIRONMENT=web -sINVOKE_RUN=0
  -sEXPORTED_RUNTIME_METHODS=[callMain,FS,addRunDependency,removeRunDependency]
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/library.js" -lidbfs.js ${WEB_PRELOAD})
set_target_properties(vortane PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${VORTANE_SITE_DIR}
                                         LINK_DEPENDS "${WEB_DATA};${CMAKE_SOURCE_DIR}/web/library.js")
configure_file(${CMAKE_SOURCE_DIR}/web/index.html ${VORTANE_SITE_DIR}/index.html COPYONLY)

# The layers' checks (tests/boundaries) on this build's own compiler and libraries; scripts/web-test
# runs them.
enable_testing()
add_subdirectory(${CMAKE_SOURCE_DIR}/tests/boundaries ${CMAKE_BINARY_DIR}/boundaries)
