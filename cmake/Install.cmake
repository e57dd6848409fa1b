# cmake --install BUILD --prefix PREFIX: the program, its resources, and what a desktop needs to
# list and start it. Tests, benchmarks, fuzz harnesses and tools stay in the build.
# Every rule is in the component mindlark: the install test installs it alone (with --component,
# which writes install_manifest_mindlark.txt), so a person's install_manifest.txt stays theirs.
install(TARGETS mindlark RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT mindlark)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/ DESTINATION ${MINDLARK_RESOURCES_INSTALL_DIR} COMPONENT mindlark)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/mindlark.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT mindlark)
# desktop/mindlark-N.png is the icon at N by N pixels (tools/artwork draws them).
file(GLOB app_icons CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/desktop/mindlark-*.png)
foreach(icon ${app_icons})
  string(REGEX REPLACE ".*/mindlark-([0-9]+)\\.png$" "\\1" pixels ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${pixels}x${pixels}/apps RENAME mindlark.png
          COMPONENT mindlark)
endforeach()
