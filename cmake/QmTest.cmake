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

# An audio output for every test, sound card or not: ALSA's null device as
# the default one, named by ALSA_CONFIG_PATH, lets SDL open a real output (its
# ALSA driver, callbacks, conversion) that discards what it is given. Audio
# paths are then tested on every machine, not only the clock. The null
# device takes samples as fast as they come, so a test playing on it keeps a
# core busy: such tests hold the resource lock "audio-output", and so does
# the desktop test, whose real input and redraws are timed.
set(QM_TEST_ALSA_CONFIG ${CMAKE_BINARY_DIR}/test-alsa-null.conf)
file(WRITE ${QM_TEST_ALSA_CONFIG} "pcm.!default { type null }\n")

# qm_test_properties(TEST LABELS label...)
# The labels, time limit and environment every test of the project runs with,
# for tests registered with add_test directly too.
function(qm_test_properties name)
  cmake_parse_arguments(T "" "" "LABELS" ${ARGN})
  set_tests_properties(${name} PROPERTIES
    LABELS "${T_LABELS}"
    TIMEOUT 600
    ENVIRONMENT
      "QM_BUILD_DIR=${CMAKE_BINARY_DIR};QM_SOURCE_DIR=${PROJECT_SOURCE_DIR};ALSA_CONFIG_PATH=${QM_TEST_ALSA_CONFIG}"
    # What the thread sanitizer cannot see inside fontconfig and cairo; each
    # entry of the file says why.
    ENVIRONMENT_MODIFICATION
      "TSAN_OPTIONS=string_append::suppressions=${QM_SANITIZER_SUPPRESSIONS}/tsan.supp")
endfunction()
