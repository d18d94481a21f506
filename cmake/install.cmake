# `cmake --install build --prefix P`: P/bin/vortane and its data in P/share/vortane. A
# distribution moves them with -DCMAKE_INSTALL_BINDIR=games
# -DVORTANE_INSTALL_DATADIR=share/games/vortane; the desktop entry, icons, metadata and man page
# stay where desktops and man look for them.
include(GNUInstallDirs)
set(VORTANE_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/vortane"
    CACHE STRING "Where the data files are installed, relative to the prefix")

# The program finds its data from its own place by these, so a moved install keeps working.
function(vortane_install_layout target bindir datadir)
  target_compile_definitions(${target} PRIVATE VORTANE_INSTALL_PREFIX="${CMAKE_INSTALL_PREFIX}"
                                               VORTANE_INSTALL_BINDIR="${bindir}"
                                               VORTANE_INSTALL_DATADIR="${datadir}")
endfunction()
vortane_install_layout(vortane "${CMAKE_INSTALL_BINDIR}" "${VORTANE_INSTALL_DATADIR}")

# The man page names the data folder of this build.
if(IS_ABSOLUTE "${VORTANE_INSTALL_DATADIR}")
  set(VORTANE_DATA_PATH "${VORTANE_INSTALL_DATADIR}")
else()
  set(VORTANE_DATA_PATH "${CMAKE_INSTALL_PREFIX}/${VORTANE_INSTALL_DATADIR}")
endif()
configure_file(dist/vortane.6 ${CMAKE_BINARY_DIR}/vortane.6 @ONLY)

install(TARGETS vortane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(VORTANE_DATA_FILES)
foreach(n RANGE 1 23)
  list(APPEND VORTANE_DATA_FILES ${VORTANE_GAME_DIR}/data${n}.ruk)
endforeach()
install(FILES ${VORTANE_DATA_FILES} DESTINATION ${VORTANE_INSTALL_DATADIR})
# The desktop entry, the icon and the metadata share one reverse-DNS id, as stores and Flatpak
# ask; lower case, as AppStream's validator prefers.
set(VORTANE_APP_ID org.vortane.vortane)
install(FILES dist/${VORTANE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES dist/${VORTANE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
foreach(size 16 32 48 64 128 256)
  install(FILES ${VORTANE_GAME_DIR}/icons/vortane-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${VORTANE_APP_ID}.png)
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/vortane.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
