# The README's screenshots are drawn by the real widgets over the test fakes, so the tool lives
# with the panel tests and shares their support library. Run build/docs/render_screenshots.
add_executable(render_screenshots ${CMAKE_SOURCE_DIR}/docs/render_screenshots.cpp)
target_link_libraries(render_screenshots PRIVATE solvane_test_support)
set_target_properties(render_screenshots PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/docs)
