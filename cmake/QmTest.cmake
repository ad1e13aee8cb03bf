# qm_add_test(NAME SOURCES src... [LIBS lib...] [LABELS label...])
# Builds one GoogleTest executable and registers it as one CTest test.
# Labels choose the presets that run a test (see scripts/test.sh):
#   core         kit, host interface and add-on tests that run in the 32-bit build
#   concurrency  tests of threads, locks and lifetimes (also run under tsan)
#   e2e          end-to-end tests through the player's console (also run under tsan)
#   desktop      tests that need an X server (they start Xvfb themselves)
# (gtest_discover_tests would register each case separately, but before
# CMake 3.28 it cannot pass a list of labels on to the cases.)
function(qm_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} quillmere_test_support GTest::gmock
    GTest::gtest_main Threads::Threads)
  add_test(NAME ${name} COMMAND ${name})
  qm_test_properties(${name} LABELS ${T_LABELS})
endfunction()

# qm_test_properties(TEST LABELS label...)
# The labels, time limit and environment every test of the project runs with,
# for tests registered with add_test directly too.
function(qm_test_properties name)
  cmake_parse_arguments(T "" "" "LABELS" ${ARGN})
  set_tests_properties(${name} PROPERTIES
    LABELS "${T_LABELS}"
    TIMEOUT 600
    ENVIRONMENT "QM_BUILD_DIR=${CMAKE_BINARY_DIR};QM_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    # What the thread sanitizer cannot see inside fontconfig and cairo; each
    # entry of the file says why.
    ENVIRONMENT_MODIFICATION
      "TSAN_OPTIONS=string_append::suppressions=${QM_SANITIZER_SUPPRESSIONS}/tsan.supp")
endfunction()
