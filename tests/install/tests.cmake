# The install tests run `cmake --install` on this build tree into a prefix of their own.
foreach(target ${SOLVANE_FOLDER_TESTS})
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/install_prefix.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/install_prefix.h)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_compile_definitions(${target} PRIVATE
    SOLVANE_CMAKE_COMMAND="${CMAKE_COMMAND}"
    SOLVANE_BUILD_DIR="${CMAKE_BINARY_DIR}")
  # What the install step copies must be built before the test runs.
  add_dependencies(${target} solvane solvane_icons)
endforeach()
# The installed program owns the session-wide single-instance and MPRIS names.
# It also plays, so it stays off the sink that playback tests record.
set_tests_properties(install.tst_installed_app PROPERTIES RESOURCE_LOCK "session_bus_names;pulse_sink")
