# `cmake --install build --prefix P`: P/bin/vortane finds its data in P/share/vortane.
include(GNUInstallDirs)
install(TARGETS vortane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(VORTANE_DATA_FILES)
foreach(n RANGE 1 23)
  list(APPEND VORTANE_DATA_FILES ${VORTANE_GAME_DIR}/data${n}.ruk)
endforeach()
install(FILES ${VORTANE_DATA_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/vortane)
install(FILES dist/vortane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES dist/vortane.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 32 48 64 128 256)
  install(FILES ${VORTANE_GAME_DIR}/icons/vortane-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME vortane.png)
endforeach()
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vortane)
