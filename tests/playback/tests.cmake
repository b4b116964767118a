# Tests that take the MPRIS bus name must not run at the same time.
set_tests_properties(playback.tst_mpris PROPERTIES RESOURCE_LOCK session_bus_names)

# Tests that listen to the session's null sink must not hear each other.
set_tests_properties(playback.tst_gst_playback playback.tst_gst_gapless
  PROPERTIES RESOURCE_LOCK pulse_sink)
