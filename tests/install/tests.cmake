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
# tst_installed_app runs the installed program, which owns the single-instance and MPRIS names
# and plays, on a desktop and a sound server of its own: it takes no lock.
