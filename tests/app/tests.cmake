# The end-to-end test runs the real binary on a desktop (bus, X server) and a sound server of
# its own, as tst_tray_host_monitor owns its tray watcher on a bus of its own: no locks.
target_compile_definitions(app_tst_end_to_end PRIVATE SOLVANE_BINARY="$<TARGET_FILE:solvane>")
add_dependencies(app_tst_end_to_end solvane)
target_compile_definitions(app_tst_command_line PRIVATE SOLVANE_BINARY="$<TARGET_FILE:solvane>")
find_package(Qt6 REQUIRED COMPONENTS Network)
target_link_libraries(app_tst_command_line PRIVATE Qt6::Network)
add_dependencies(app_tst_command_line solvane)

# The tray in real panels, each case on a desktop of its own (tray_hosts.cpp). One program, four
# CTest tests of about equal length, so that they run side by side; none uses the session's display,
# bus or sink.
add_executable(app_tray_hosts ${CMAKE_CURRENT_LIST_DIR}/tray_hosts.cpp)
target_link_libraries(app_tray_hosts PRIVATE solvane_test_support)
set_target_properties(app_tray_hosts PROPERTIES OUTPUT_NAME tst_tray_hosts
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/app)
target_compile_definitions(app_tray_hosts PRIVATE SOLVANE_BINARY="$<TARGET_FILE:solvane>")
add_dependencies(app_tray_hosts solvane)
add_test(NAME app.tst_tray_hosts.status-notifier COMMAND app_tray_hosts
  "iconOpensPanelAndMenu:xfce4-panel top" "iconOpensPanelAndMenu:xfce4-panel bottom"
  "iconOpensPanelAndMenu:lxqt-panel top" "iconOpensPanelAndMenu:lxqt-panel bottom")
add_test(NAME app.tst_tray_hosts.xembed COMMAND app_tray_hosts
  "iconOpensPanelAndMenu:trayer top" "iconOpensPanelAndMenu:trayer bottom"
  "iconOpensPanelAndMenu:tint2 top" "iconOpensPanelAndMenu:tint2 bottom")
add_test(NAME app.tst_tray_hosts.menu COMMAND app_tray_hosts menuOpensAsThePanelCloses)
add_test(NAME app.tst_tray_hosts.late-and-corners COMMAND app_tray_hosts
  "panelAfterApplication:xfce4-panel" "panelAfterApplication:trayer" cornersWithAndWithoutCompositor)
set_tests_properties(app.tst_tray_hosts.status-notifier app.tst_tray_hosts.xembed
  app.tst_tray_hosts.menu app.tst_tray_hosts.late-and-corners PROPERTIES TIMEOUT 300)
