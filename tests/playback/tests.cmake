# Tests that take the MPRIS bus name must not run at the same time.
set_tests_properties(playback.tst_mpris PROPERTIES RESOURCE_LOCK session_bus_names)
