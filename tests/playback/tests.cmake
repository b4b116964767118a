# Tests that listen to the session's null sink must not hear each other.
foreach(target playback_tst_gst_playback playback_tst_gst_gapless)
  if(TARGET ${target})
    string(REPLACE "playback_" "playback." test_name ${target})
    set_tests_properties(${test_name} PROPERTIES RESOURCE_LOCK pulse_sink)
  endif()
endforeach()
