# The install tests run `cmake --install` on this build tree into a prefix of their own.
# The installed-app test needs the application shell, the panel and MPRIS; until those are in
# the tree it says so and skips the part it cannot check.
set(solvane_has_app_shell 0)
if(EXISTS ${CMAKE_SOURCE_DIR}/src/app/solvane_mac_app.cpp
   AND EXISTS ${CMAKE_SOURCE_DIR}/src/panel/mac_menu_bar_panel_view.cpp)
  set(solvane_has_app_shell 1)
endif()
file(GLOB solvane_mpris_sources ${CMAKE_SOURCE_DIR}/src/playback/mpris_*.cpp)
set(solvane_has_mpris 0)
if(solvane_mpris_sources)
  set(solvane_has_mpris 1)
endif()

foreach(target ${SOLVANE_FOLDER_TESTS})
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/install_prefix.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/install_prefix.h)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_compile_definitions(${target} PRIVATE
    SOLVANE_CMAKE_COMMAND="${CMAKE_COMMAND}"
    SOLVANE_BUILD_DIR="${CMAKE_BINARY_DIR}"
    SOLVANE_HAS_APP_SHELL=${solvane_has_app_shell}
    SOLVANE_HAS_MPRIS=${solvane_has_mpris})
  # What the install step copies must be built before the test runs.
  add_dependencies(${target} solvane solvane_icons)
endforeach()
# The installed program owns the session-wide single-instance and MPRIS names.
set_tests_properties(install.tst_installed_app PROPERTIES RESOURCE_LOCK session_bus_names)
