include(${CMAKE_CURRENT_LIST_DIR}/VekTestSuites.cmake)

# A test program starts once for every test suite it holds, some eight
# hundred starts a run. Linked at a fixed address, it loads without the
# loader patching its own pointers first: over a million of them in the
# largest, a fifth of its start under the sanitizers. The program users run
# keeps its position-independent link.
function(vek_test_program_linked_fixed target)
  target_link_options(${target} PRIVATE -no-pie)
endfunction()

# Under clang the headers nearly every file includes are parsed once a build,
# into one precompiled header for the libraries and one for the test
# programs, instead of once a batch: a test batch spent a fifth of its
# compile on them, and the whole sanitizer build, side by side on two cores
# each, took 1694 s of CPU time with them against 1942 s without. GCC's
# precompiled header of the same headers weighed some 300 MB and a batch read
# it no faster than it parsed the headers, so GCC builds parse them as before.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  option(VEK_PRECOMPILED_HEADERS "Share precompiled common headers between targets" ON)
else()
  set(VEK_PRECOMPILED_HEADERS OFF)
endif()

# vek_precompiled_headers(<target> LIBRARY|TEST [PIC]): the target reuses the
# precompiled header of its kind, made by a target of its own with the same
# compile options as every target of that kind (a target may add
# definitions and include folders, never options). Targets that link Qt
# compile position-independent code, which a header precompiled without it
# does not serve: they name PIC and share a header of their own.
function(vek_precompiled_headers target kind)
  if(NOT VEK_PRECOMPILED_HEADERS)
    return()
  endif()
  if(kind STREQUAL "TEST")
    set(anchor VekTestHeaders)
    set(header ${CMAKE_SOURCE_DIR}/Testing/PrecompiledTestHeaders.h)
  else()
    set(anchor VekLibraryHeaders)
    set(header ${CMAKE_SOURCE_DIR}/Frameworks/PrecompiledHeaders.h)
  endif()
  if("PIC" IN_LIST ARGN)
    string(APPEND anchor Pic)
  endif()
  if(NOT TARGET ${anchor})
    add_library(${anchor} OBJECT ${CMAKE_SOURCE_DIR}/cmake/Empty.cpp)
    target_include_directories(${anchor} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    if("PIC" IN_LIST ARGN)
      set_target_properties(${anchor} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    endif()
    if(kind STREQUAL "TEST")
      target_compile_options(${anchor} PRIVATE ${VEK_TEST_OPTIMISE} -include ${CMAKE_SOURCE_DIR}/Testing/Printers.h)
      target_link_libraries(${anchor} PRIVATE GTest::gmock GTest::gtest)
    endif()
    target_precompile_headers(${anchor} PRIVATE ${header})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${anchor})
endfunction()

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
  if(VEK_UNITY_REVERSED)
    list(REVERSE sources)
    list(REVERSE tests)
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope} ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  set(pic)
  if(ARG_QT)
    set(pic PIC)
    set_property(GLOBAL APPEND PROPERTY VEK_QT_LIBRARIES ${name})
  endif()
  if(sources)
    vek_precompiled_headers(${name} LIBRARY ${pic})
  endif()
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
    # The test files have a level of their own (CMakeLists.txt).
    target_compile_options(${name}_tests PRIVATE ${VEK_TEST_OPTIMISE})
    if(NOT name IN_LIST VEK_TEST_PROGRAMS_POSITION_INDEPENDENT)
      vek_test_program_linked_fixed(${name}_tests)
    endif()
    # The printers of plain values come compiled from the test library.
    target_compile_options(${name}_tests PRIVATE -include ${CMAKE_SOURCE_DIR}/Testing/Printers.h)
    vek_precompiled_headers(${name}_tests TEST ${pic})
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

  if(VEK_TESTS AND fuzzers AND (VEK_FUZZ OR VEK_FUZZ_REPLAYS OR VEK_FUZZ_ALONE))
    foreach(f IN LISTS fuzzers)
      get_filename_component(fuzz_name ${f} NAME_WE)
      if(VEK_FUZZ)
        add_executable(${fuzz_name} ${f})
        target_link_libraries(${fuzz_name} PRIVATE ${name})
        target_link_options(${fuzz_name} PRIVATE -fsanitize=fuzzer)
      elseif(VEK_FUZZ_ALONE)
        vek_add_fuzz_alone(${fuzz_name} ${f} ${name})
      else()
        # Every replay is one program (vek_add_fuzz_replays): the target's
        # entry takes a name of its own there (Testing/FuzzEntry.h).
        set_property(GLOBAL APPEND PROPERTY VEK_FUZZ_REPLAY_TARGETS ${fuzz_name})
        set_property(GLOBAL APPEND PROPERTY VEK_FUZZ_REPLAY_SOURCES ${f})
        set_property(GLOBAL APPEND PROPERTY VEK_FUZZ_REPLAY_LIBRARIES ${name})
      endif()
    endforeach()
  endif()
endfunction()

# vek_add_fuzz_replays(), after the last vek_library: one program replays every
# fuzz target that the libraries gathered, and ctest runs each target's replay
# as a test of its own (<target>_replay). Linked once instead of once a target:
# some forty links of the sanitizer build's libraries fewer.
function(vek_add_fuzz_replays)
  get_property(targets GLOBAL PROPERTY VEK_FUZZ_REPLAY_TARGETS)
  get_property(sources GLOBAL PROPERTY VEK_FUZZ_REPLAY_SOURCES)
  get_property(libraries GLOBAL PROPERTY VEK_FUZZ_REPLAY_LIBRARIES)
  if(NOT targets)
    return()
  endif()
  list(REMOVE_DUPLICATES libraries)
  set(declarations "")
  set(entries "")
  foreach(target IN LISTS targets)
    string(APPEND declarations "extern \"C\" int VekFuzzTarget_${target}(const std::uint8_t* data, std::size_t size);\n")
    string(APPEND entries "    {\"${target}\", &VekFuzzTarget_${target}},\n")
  endforeach()
  set(table "${CMAKE_BINARY_DIR}/generated/VekFuzzTargets.cpp")
  file(CONFIGURE OUTPUT "${table}" CONTENT
"// Generated by cmake/VekTargets.cmake: the fuzz targets the replay program runs.
#include \"Testing/FuzzReplay.h\"

${declarations}
const Vek::Testing::TFuzzTarget Vek::Testing::FuzzTargets[] = {
${entries}};
const std::size_t Vek::Testing::FuzzTargetCount = sizeof(FuzzTargets) / sizeof(FuzzTargets[0]);
" @ONLY)
  add_executable(vek_fuzz_replay ${CMAKE_SOURCE_DIR}/Testing/FuzzReplayMain.cpp "${table}" ${sources})
  # Each target's entry takes its own name, so that some forty targets, each
  # bringing a family's headers, compile in batches like the libraries; their
  # file-local names are therefore named after the target.
  target_compile_definitions(vek_fuzz_replay PRIVATE VEK_FUZZ_REPLAY)
  get_property(qt_libraries GLOBAL PROPERTY VEK_QT_LIBRARIES)
  set(pic)
  foreach(library IN LISTS libraries)
    if(library IN_LIST qt_libraries)
      set(pic PIC)
    endif()
  endforeach()
  vek_precompiled_headers(vek_fuzz_replay LIBRARY ${pic})
  target_link_libraries(vek_fuzz_replay PRIVATE ${libraries})
  vek_test_program_linked_fixed(vek_fuzz_replay)
  foreach(target source IN ZIP_LISTS targets sources)
    get_filename_component(fuzz_dir ${source} DIRECTORY)
    # The seed corpus lives beside the target in a folder named after it. A
    # target whose every input is costly may name fewer mutations in
    # VEK_FUZZ_MUTATIONS_<target>.
    set(mutations 4000)
    if(DEFINED VEK_FUZZ_MUTATIONS_${target})
      set(mutations ${VEK_FUZZ_MUTATIONS_${target}})
    endif()
    add_test(NAME ${target}_replay
             COMMAND vek_fuzz_replay ${target} ${fuzz_dir}/${target}_corpus ${mutations})
    # Refused inputs raise and log; like the other tests, the replays keep
    # their diagnostic logs in the build tree, not in the user's own.
    set_tests_properties(${target}_replay PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VEK_LOG_DIR=${VEK_TEST_LOG_DIR}")
    vek_test_cost(${target}_replay)
  endforeach()
endfunction()

# vek_add_fuzz_alone(<target> <source> <library>): the fuzz target built as
# VEK_FUZZ builds it, its file alone (no batch, no precompiled header) linked
# with its own library and nothing else, but by any compiler: a small main
# from the replay program stands for libFuzzer's
# (`<target> LLVMFuzzerTestOneInput <corpus folder> [mutations]`). A target missing an include or a library dependency
# fails here as it would in the long-run fuzz build. Outside the default
# build: the vek_fuzz_alone target builds them all.
function(vek_add_fuzz_alone target source library)
  if(NOT TARGET vek_fuzz_alone)
    add_custom_target(vek_fuzz_alone)
    set(table "${CMAKE_BINARY_DIR}/generated/VekFuzzAloneTarget.cpp")
    file(CONFIGURE OUTPUT "${table}" CONTENT
"// Generated by cmake/VekTargets.cmake: a fuzz target built alone has one entry.
#include \"Testing/FuzzReplay.h\"

extern \"C\" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
const Vek::Testing::TFuzzTarget Vek::Testing::FuzzTargets[] = {{\"LLVMFuzzerTestOneInput\", &LLVMFuzzerTestOneInput}};
const std::size_t Vek::Testing::FuzzTargetCount = 1;
" @ONLY)
    add_library(VekFuzzAloneMain STATIC EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/Testing/FuzzReplayMain.cpp "${table}")
    target_include_directories(VekFuzzAloneMain PRIVATE ${CMAKE_SOURCE_DIR})
    target_compile_options(VekFuzzAloneMain PRIVATE ${VEK_TEST_OPTIMISE})
  endif()
  add_executable(${target} EXCLUDE_FROM_ALL ${source})
  set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
  # What is proven is that the file compiles and links, not its speed.
  target_compile_options(${target} PRIVATE ${VEK_TEST_OPTIMISE})
  target_link_libraries(${target} PRIVATE ${library} VekFuzzAloneMain)
  add_dependencies(vek_fuzz_alone ${target})
endfunction()
