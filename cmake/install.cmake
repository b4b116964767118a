# Installation as a desktop application and the .deb built from it with CPack.
# The layout is relocatable: the binary finds its data in <bindir>/../share/solvane
# (ResourceLocator::applicationDefault()), so bin and share must stay siblings.

include(GNUInstallDirs)
set(SOLVANE_DATA_DIR ${CMAKE_INSTALL_DATADIR}/solvane)

install(TARGETS solvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The shipped content arrives in resources/ separately from the code (and the audio is not in
# every checkout), so each piece is optional: install whatever of it is there.
set(SOLVANE_RESOURCES ${CMAKE_SOURCE_DIR}/resources)
install(DIRECTORY ${SOLVANE_RESOURCES}/PreviewAudio ${SOLVANE_RESOURCES}/CoverImages
                  ${SOLVANE_RESOURCES}/symbols
        DESTINATION ${SOLVANE_DATA_DIR} OPTIONAL
        PATTERN ".*" EXCLUDE)
install(FILES ${SOLVANE_RESOURCES}/MenuBarIcon.png ${SOLVANE_RESOURCES}/MenuBarIcon@2x.png
        DESTINATION ${SOLVANE_DATA_DIR} OPTIONAL)

# The icon theme's bitmaps are rendered from the one SVG at build time.
set(SOLVANE_ICON_SVG ${CMAKE_SOURCE_DIR}/packaging/icons/solvane.svg)
set(SOLVANE_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(SOLVANE_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
add_executable(solvane_render_icon ${CMAKE_SOURCE_DIR}/packaging/render_icon.cpp)
target_link_libraries(solvane_render_icon PRIVATE Qt6::Core Qt6::Gui Qt6::Svg)
# A build-time tool: sanitizer reports about Qt's own allocations would only fail the build.
target_compile_options(solvane_render_icon PRIVATE -fno-sanitize=all)
target_link_options(solvane_render_icon PRIVATE -fno-sanitize=all)
set(SOLVANE_ICON_PNGS "")
foreach(size ${SOLVANE_ICON_SIZES})
  list(APPEND SOLVANE_ICON_PNGS ${SOLVANE_ICON_DIR}/${size}x${size}/apps/solvane.png)
endforeach()
add_custom_command(OUTPUT ${SOLVANE_ICON_PNGS}
  COMMAND solvane_render_icon ${SOLVANE_ICON_SVG} ${SOLVANE_ICON_DIR} ${SOLVANE_ICON_SIZES}
  DEPENDS solvane_render_icon ${SOLVANE_ICON_SVG}
  COMMENT "Rendering the application icon"
  VERBATIM)
add_custom_target(solvane_icons ALL DEPENDS ${SOLVANE_ICON_PNGS})
foreach(size ${SOLVANE_ICON_SIZES})
  install(FILES ${SOLVANE_ICON_DIR}/${size}x${size}/apps/solvane.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${SOLVANE_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

install(FILES ${CMAKE_SOURCE_DIR}/packaging/solvane.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
set(SOLVANE_APP_ID org.solvane.Solvane)
configure_file(${CMAKE_SOURCE_DIR}/packaging/${SOLVANE_APP_ID}.metainfo.xml
               ${CMAKE_BINARY_DIR}/${SOLVANE_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${SOLVANE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

# .deb: solvane_<version>_<arch>.deb. dpkg-shlibdeps adds the versioned libraries the binary
# links; the list below names what it cannot see: plugins loaded at run time (Qt's platform
# plugins, GStreamer's decoders and sinks) and the libraries themselves for builds where
# shlibdeps is not available.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME solvane)
set(CPACK_PACKAGE_VENDOR "The Solvane developers")
set(CPACK_PACKAGE_CONTACT "The Solvane developers <maintainers@solvane.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tray music player for focused work")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "tray music player for focused work\n Solvane lives in the system tray. Pick one of four work modes (Focus, Tempo,\n Create, Relax) and it plays that mode's bundled tracks one after another.\n It shows what it plays over MPRIS and speaks English, Chinese and Japanese.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6core6, libqt6gui6, libqt6widgets6, libqt6dbus6, libqt6svg6, qt6-qpa-plugins, libgstreamer1.0-0, libgstreamer-plugins-base1.0-0, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad | gstreamer1.0-libav, gstreamer1.0-pulseaudio | gstreamer1.0-pipewire | gstreamer1.0-alsa")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")
include(CPack)
