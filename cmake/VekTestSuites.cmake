# What the longest tests cost, in seconds of one core under the sanitizers
# (the optimised build keeps about the same order): a regular expression on
# the test's name, then its cost. ctest starts the costliest tests first, so
# that a parallel run does not end on one of them alone; on a fresh build
# folder it has no times of an earlier run to order them by, and without
# these would start them in the order they were added.
set(VEK_TEST_COSTS
  # One round of the radio families' extremes fills every list of some 220
  # radio devices through the editors: Tesolin's took 400 s on a loaded
  # two-core run, and started last it was the run's tail alone.
  "^Families/EveryFamilyExtremes/Tesolin" 400
  "^ReceiverWrites$" 150
  "^UserCodesOnThePanel$" 40
  "^Families/(UserCodesOnThePanelOfFamily|ConnectingOverEditsOfFamily)/" 30
  "^Families/EveryFamilyExtremes/(Gravet|Fennik)" 120
  "^Families/CardEditors/(Tesolin|Gravet|Fennik)" 120
  "^TesolinFiles_fuzz_replay$" 100
  "^Families/CardEditors/(Delvan|Cordane|Ambrel)" 60
  "^EveryFamilyFileRoundTrip$" 50
  # The roads over a simulated panel its keypad changes between a read and
  # a write, and the longest replays of a fuzz target's inputs.
  "^Families/PanelChangedOnBothSides/" 50
  "^(TesolinRefusedFile|CommandOverALostLine)$" 45
  "^Families/PanelOwnChangesKept/" 30
  "_fuzz_replay$" 28
  "^(WriteQuestionWording|PanelOwnBytes|PaneDeviceIO)$" 25
  "^Families/PanelChangedBetweenConnections/" 20
  "^(CarvexWindow|ReceiversWindow|DeviceIOWindow)$" 40
  "^Families/CardEditors/" 25
  "^Families/EveryFamilyPanelRoundTrip/Tesolin" 35
  "^ElvostWindow$" 25
  "^EveryFamily" 20
  "Window$" 12
  "^HiddenCodesOnThePanel$" 15
  "^Families/EveryFamilyExtremes/" 25
  "^Families/EveryFamilyPanelRoundTrip/" 9
)

# Gives the test its cost where VEK_TEST_COSTS names one.
function(vek_test_cost test)
  set(costs ${VEK_TEST_COSTS})
  while(costs)
    list(POP_FRONT costs pattern cost)
    if(test MATCHES "${pattern}")
      set_tests_properties("${test}" PROPERTIES COST ${cost})
      return()
    endif()
  endwhile()
endfunction()

# Read by ctest: adds one test per test suite of a test program (per suite and
# parameter for value-parameterized suites), running the program filtered to
# it. Starting a test program (loading it, registering every class as the
# program does, and the leak check at its end) costs more than most single
# tests, so a suite, not each test, gets a process of its own; no two suites
# share one.
function(vek_add_test_suites program environment)
  get_filename_component(program_name "${program}" NAME)
  if(NOT EXISTS "${program}")
    add_test("${program_name}_NOT_BUILT" "${program}")
    return()
  endif()
  execute_process(COMMAND "${program}" --gtest_list_tests
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
  if(NOT result EQUAL 0)
    # A program that cannot list its tests fails as one test, so the run says so.
    add_test("${program_name}_NOT_LISTED" "${program}" --gtest_list_tests)
    return()
  endif()
  # A suite's line starts the line and ends its name with a dot; its tests'
  # lines are indented, a parameterized test's ending in "/<parameter>" and
  # carrying the parameter's value after "# GetParam() =". Semicolons in those
  # values must not split the lines.
  string(REPLACE ";" "," listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suite "")
  set(names "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.")
      set(suite "${CMAKE_MATCH_1}")
    elseif(suite AND line MATCHES "^  ([^ ]+)")
      set(test "${CMAKE_MATCH_1}")
      if(line MATCHES "# GetParam\\(\\)" AND test MATCHES "/([^/]+)$")
        set(name "${suite}/${CMAKE_MATCH_1}")
        set(filter "${suite}.*/${CMAKE_MATCH_1}")
      else()
        set(name "${suite}")
        set(filter "${suite}.*")
      endif()
      list(FIND names "${name}" seen)
      if(seen EQUAL -1)
        list(APPEND names "${name}")
        add_test("${name}" "${program}" "--gtest_filter=${filter}")
        # A suite none of whose tests ran, for they skipped, is reported as
        # skipped, not as passed. The match is on the end of the output: a
        # failure or a sanitizer's report after the list of skips keeps the
        # test failed.
        set_tests_properties("${name}" PROPERTIES ENVIRONMENT "${environment}"
          SKIP_REGULAR_EXPRESSION "\\[  PASSED  \\] 0 tests\\.\n(\\[  SKIPPED \\][^\n]*\n)+$")
        vek_test_cost("${name}")
      endif()
    endif()
  endforeach()
endfunction()
