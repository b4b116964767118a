# Tests that take the MPRIS bus name must not run at the same time.
set_tests_properties(playback.tst_mpris PROPERTIES RESOURCE_LOCK session_bus_names)

# Tests that listen to the session's null sink must not hear each other.
set_tests_properties(playback.tst_gst_playback playback.tst_gst_gapless playback.tst_gst_reliability
  PROPERTIES RESOURCE_LOCK pulse_sink)

# The real backend's start plays a shipped track through MPRIS's name and the null sink.
set_tests_properties(playback.tst_backend_loading PROPERTIES
  RESOURCE_LOCK "session_bus_names;pulse_sink")
# The soak plays into the null sink and owns the MPRIS name for a minute.
set_tests_properties(playback.tst_playback_soak PROPERTIES
  RESOURCE_LOCK "pulse_sink;session_bus_names" TIMEOUT 300)

# These two judge recorded samples (a pause heard, a join without a step). With the whole suite
# running beside them on a busy machine the sound server can miss its deadlines, which reads as
# a fault of ours; on their own they measure the player.
set_tests_properties(playback.tst_gst_playback playback.tst_gst_gapless PROPERTIES RUN_SERIAL TRUE)
