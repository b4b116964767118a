# The end-to-end test runs the real binary on the test X server; the other app tests own
# well-known bus names too (the single-instance name, a tray watcher), so they take turns.
target_compile_definitions(app_tst_end_to_end PRIVATE SOLVANE_BINARY="$<TARGET_FILE:solvane>")
add_dependencies(app_tst_end_to_end solvane)
set_tests_properties(app.tst_end_to_end PROPERTIES RESOURCE_LOCK session_bus_names)
