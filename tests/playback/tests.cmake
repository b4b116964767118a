# Every playback test that plays or owns a bus name has a sound server and a bus of its own, so
# none takes a lock and they run side by side.

# The decoder feed's test plays out on a clock that it moves on by hand, GStreamer's test clock.
pkg_check_modules(GST_CHECK REQUIRED IMPORTED_TARGET gstreamer-check-1.0)
target_link_libraries(playback_tst_gst_burst_feed PRIVATE PkgConfig::GST_CHECK)

# The soak's long form (SOLVANE_SOAK=1) lasts a minute after its warm-up by default; for a much
# longer SOLVANE_SOAK_SECONDS run the binary itself. Without SOLVANE_SOAK=1 ctest reports it
# skipped.
set_tests_properties(playback.tst_playback_soak PROPERTIES TIMEOUT 300
  SKIP_REGULAR_EXPRESSION "SKIP   : TestPlaybackSoak::initTestCase")
