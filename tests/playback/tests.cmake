# Tests that take the MPRIS bus name must not run at the same time.
set_tests_properties(playback.tst_mpris PROPERTIES RESOURCE_LOCK session_bus_names)

# The decoder feed's test plays out on a clock that it moves on by hand, GStreamer's test clock.
pkg_check_modules(GST_CHECK REQUIRED IMPORTED_TARGET gstreamer-check-1.0)
target_link_libraries(playback_tst_gst_burst_feed PRIVATE PkgConfig::GST_CHECK)

# The real backend's start plays a shipped track through MPRIS's name and the null sink.
set_tests_properties(playback.tst_backend_loading PROPERTIES
  RESOURCE_LOCK "session_bus_names;pulse_sink")
# The soak plays into the null sink and owns the MPRIS name for a minute.
set_tests_properties(playback.tst_playback_soak PROPERTIES
  RESOURCE_LOCK "pulse_sink;session_bus_names" TIMEOUT 300)
