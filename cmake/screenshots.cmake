# The store's screenshots (dist/screenshots.replay), taken by the replay tool from this build's
# data files, and installed beside the documentation.
set(VORTANE_SCREENSHOTS_DIR ${CMAKE_BINARY_DIR}/screenshots)
set(VORTANE_SCREENSHOTS menu level1 level3)
list(TRANSFORM VORTANE_SCREENSHOTS PREPEND ${VORTANE_SCREENSHOTS_DIR}/ OUTPUT_VARIABLE shots)
list(TRANSFORM shots APPEND .png)
file(MAKE_DIRECTORY ${VORTANE_SCREENSHOTS_DIR})
add_custom_command(
  OUTPUT ${shots}
  COMMAND vortane-replay --data ${VORTANE_GAME_DIR}
          --script ${CMAKE_SOURCE_DIR}/dist/screenshots.replay --ticks 1000
  WORKING_DIRECTORY ${VORTANE_SCREENSHOTS_DIR}
  DEPENDS vortane-replay assets ${CMAKE_SOURCE_DIR}/dist/screenshots.replay
  COMMENT "Taking the screenshots")
add_custom_target(screenshots ALL DEPENDS ${shots})
install(FILES ${shots} DESTINATION ${CMAKE_INSTALL_DOCDIR}/screenshots)
