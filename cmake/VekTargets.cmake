include(${CMAKE_CURRENT_LIST_DIR}/VekTestSuites.cmake)

# vek_library(<name> FOLDERS <dir>... [DEPS <target>...] [NO_TESTS] [QT])
# Builds one static library from every source below the folders, one test
# program from the *_test.cpp files and one replay test per *_fuzz.cpp file.
# QT runs moc and rcc over the library and its tests and takes the folders'
# *.qrc resource lists as sources; a header declaring a Q_OBJECT class sits
# beside a .cpp of the same base name so that moc finds it.
function(vek_library name)
  cmake_parse_arguments(ARG "NO_TESTS;QT" "" "FOLDERS;DEPS" ${ARGN})
  set(sources)
  set(tests)
  set(fuzzers)
  foreach(folder IN LISTS ARG_FOLDERS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
    if(ARG_QT)
      file(GLOB_RECURSE qrc CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.qrc")
      list(APPEND sources ${qrc})
    endif()
    foreach(f IN LISTS found)
      if(f MATCHES "/(FuzzReplayMain|TestMain)\\.cpp$")
        continue()
      elseif(f MATCHES "_test\\.cpp$")
        list(APPEND tests ${f})
      elseif(f MATCHES "_fuzz\\.cpp$")
        list(APPEND fuzzers ${f})
      else()
        list(APPEND sources ${f})
      endif()
    endforeach()
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope} ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${name} ${scope} ${ARG_DEPS})
  if(ARG_QT AND sources)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  endif()
  if(NOT ARG_NO_TESTS)
    set_property(GLOBAL APPEND PROPERTY VEK_LIBRARIES ${name})
  endif()

  if(VEK_TESTS AND tests AND NOT ARG_NO_TESTS)
    # Every test program starts as the program does: registered (Testing/TestMain.cpp).
    add_executable(${name}_tests ${tests} ${CMAKE_SOURCE_DIR}/Testing/TestMain.cpp)
    target_link_libraries(${name}_tests PRIVATE ${name} VekTesting GTest::gmock GTest::gtest)
    # The printers of plain values come compiled from the test library.
    target_compile_options(${name}_tests PRIVATE -include ${CMAKE_SOURCE_DIR}/Testing/Printers.h)
    if(ARG_QT)
      set_target_properties(${name}_tests PROPERTIES AUTOMOC ON)
      target_link_libraries(${name}_tests PRIVATE Qt6::Test)
    endif()
    # ctest runs each test suite of the program as a test (cmake/VekTestSuites.cmake).
    set(suites_file "${CMAKE_BINARY_DIR}/${name}_tests_suites.cmake")
    file(GENERATE OUTPUT "${suites_file}" CONTENT
"include(\"${CMAKE_SOURCE_DIR}/cmake/VekTestSuites.cmake\")
vek_add_test_suites(\"$<TARGET_FILE:${name}_tests>\" \"QT_QPA_PLATFORM=offscreen;VEK_LOG_DIR=${VEK_TEST_LOG_DIR}\")
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${suites_file}")
  endif()

  if(VEK_TESTS AND fuzzers AND (VEK_FUZZ OR VEK_FUZZ_REPLAYS))
    foreach(f IN LISTS fuzzers)
      get_filename_component(fuzz_name ${f} NAME_WE)
      get_filename_component(fuzz_dir ${f} DIRECTORY)
      if(VEK_FUZZ)
        add_executable(${fuzz_name} ${f})
        target_link_libraries(${fuzz_name} PRIVATE ${name})
        target_link_options(${fuzz_name} PRIVATE -fsanitize=fuzzer)
      else()
        # The replay's main is the same for every target: compiled once, not
        # once a target (some forty compiles of the sanitizer build).
        if(NOT TARGET VekFuzzReplayMain)
          add_library(VekFuzzReplayMain OBJECT ${CMAKE_SOURCE_DIR}/Testing/FuzzReplayMain.cpp)
          set_target_properties(VekFuzzReplayMain PROPERTIES UNITY_BUILD OFF)
        endif()
        add_executable(${fuzz_name}_replay ${f} $<TARGET_OBJECTS:VekFuzzReplayMain>)
        # Two files that share little: a batch would only serialise them.
        set_target_properties(${fuzz_name}_replay PROPERTIES UNITY_BUILD OFF)
        target_link_libraries(${fuzz_name}_replay PRIVATE ${name})
        # The seed corpus lives beside the target in a folder named after it.
        # A target whose every input is costly may name fewer mutations in
        # VEK_FUZZ_MUTATIONS_<target>.
        set(mutations 4000)
        if(DEFINED VEK_FUZZ_MUTATIONS_${fuzz_name})
          set(mutations ${VEK_FUZZ_MUTATIONS_${fuzz_name}})
        endif()
        add_test(NAME ${fuzz_name}_replay
                 COMMAND ${fuzz_name}_replay ${fuzz_dir}/${fuzz_name}_corpus ${mutations})
        # Refused inputs raise and log; like the other tests, the replays keep
        # their diagnostic logs in the build tree, not in the user's own.
        set_tests_properties(${fuzz_name}_replay PROPERTIES
          ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VEK_LOG_DIR=${VEK_TEST_LOG_DIR}")
        vek_test_cost(${fuzz_name}_replay)
      endif()
    endforeach()
  endif()
endfunction()
