# Tests that listen to the session's null sink must not hear each other.
set_tests_properties(playback.tst_gst_playback playback.tst_gst_gapless playback.tst_gst_reliability
  PROPERTIES RESOURCE_LOCK pulse_sink)

# tst_mpris, tst_backend_loading and tst_playback_soak own the MPRIS name on a bus of their own,
# and the two that play have a sound server of their own too: they take no lock. The soak's
# long form (SOLVANE_SOAK=1) lasts a minute and a half by default; for a much longer
# SOLVANE_SOAK_SECONDS run the binary itself. Without SOLVANE_SOAK=1 ctest reports it skipped.
set_tests_properties(playback.tst_playback_soak PROPERTIES TIMEOUT 300
  SKIP_REGULAR_EXPRESSION "SKIP   : TestPlaybackSoak::initTestCase")

# These two judge recorded samples (a pause heard, a join without a step). With the whole suite
# running beside them on a busy machine the sound server can miss its deadlines, which reads as
# a fault of ours; on their own they measure the player.
set_tests_properties(playback.tst_gst_playback playback.tst_gst_gapless PROPERTIES RUN_SERIAL TRUE)
