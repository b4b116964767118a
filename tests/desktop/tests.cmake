# These tests run the real binary on a desktop of their own (tests/support/private_desktop.h):
# a private bus and X server, so they share no names and no screen with other tests.
foreach(target ${SOLVANE_FOLDER_TESTS})
  target_compile_definitions(${target} PRIVATE SOLVANE_BINARY="$<TARGET_FILE:solvane>"
    SOLVANE_ATSPI_DUMP="${CMAKE_CURRENT_LIST_DIR}/atspi_dump.py")
  add_dependencies(${target} solvane)
endforeach()
