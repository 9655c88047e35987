# Every test runs with TMPDIR pointed at one folder of the build, emptied before
# the tests start; once they have all run, one more test fails if anything is
# left in it. A test removes what it makes there, passed or failed.

set(VELK_TEST_TMPDIR "${CMAKE_BINARY_DIR}/tmp")
set(VELK_TEST_TMPDIR_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/../tests/support/temporary_folder.sh")

# For gtest_discover_tests' PROPERTIES: its tests are known only when CTest runs.
set(VELK_TEST_TMPDIR_PROPERTIES ENVIRONMENT "TMPDIR=${VELK_TEST_TMPDIR}" FIXTURES_REQUIRED temporary_folder)

# The tests added with add_test in the calling folder so far; called once they
# are all added, so that the environment they set themselves is kept.
function(velk_tests_use_temporary_folder)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    set_property(TEST "${test}" APPEND PROPERTY ENVIRONMENT "TMPDIR=${VELK_TEST_TMPDIR}")
    set_property(TEST "${test}" APPEND PROPERTY FIXTURES_REQUIRED temporary_folder)
  endforeach()
endfunction()

# The folder made anew before the tests, and looked at after them.
function(velk_add_temporary_folder_check)
  add_test(NAME temporary_folder.prepare COMMAND bash "${VELK_TEST_TMPDIR_SCRIPT}" prepare "${VELK_TEST_TMPDIR}")
  add_test(NAME temporary_folder.left_empty COMMAND bash "${VELK_TEST_TMPDIR_SCRIPT}" check "${VELK_TEST_TMPDIR}")
  set_tests_properties(temporary_folder.prepare PROPERTIES FIXTURES_SETUP temporary_folder)
  set_tests_properties(temporary_folder.left_empty PROPERTIES FIXTURES_CLEANUP temporary_folder)
  # The check itself, on folders of its own.
  add_test(NAME temporary_folder.check_sees_the_folder
    COMMAND bash "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../tests/support/temporary_folder_test.sh"
      "${CMAKE_BINARY_DIR}/temporary_folder_test")
endfunction()
