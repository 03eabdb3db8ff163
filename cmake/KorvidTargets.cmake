# korvid_glob_library(NAME DIRS dir... [RECURSE] [LINK libs...])
#
# A library made of every .cpp file in the given folders (relative to the
# calling CMakeLists.txt). Folders are globbed so that adding a source never
# needs an edit here. With no sources yet the library is an INTERFACE target,
# so dependants can link it before the first source lands.
function(korvid_glob_library name)
  cmake_parse_arguments(ARG "RECURSE;SHARED" "" "DIRS;LINK" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS ARG_DIRS)
    if(ARG_RECURSE)
      file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
    else()
      file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
    endif()
    list(APPEND sources ${found})
  endforeach()
  if(sources)
    if(ARG_SHARED)
      add_library(${name} SHARED ${sources})
    else()
      add_library(${name} STATIC ${sources})
    endif()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LINK})
  endif()
endfunction()

# korvid_test_area(NAME LINK libs...)
#
# One GoogleTest executable per area, made of every .cpp in the calling
# folder, registered test by test with CTest.
function(korvid_test_area name)
  cmake_parse_arguments(ARG "" "" "LINK;ENVIRONMENT" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(target ${name}Tests)
  add_executable(${target} ${sources})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # CTest starts the program once per test. Position-dependent, it starts
  # without relocating its data (under the sanitizers hundreds of megabytes of
  # instrumented globals) at every start: that halves what a test's start costs.
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_link_options(${target} PRIVATE -no-pie)
  # Every start also registers and poisons each instrumented global, and at
  # the exit the leak checker scans them all. The tests' own sources hold
  # four fifths of them (the undefined-behaviour checker's records of every
  # check in every template instantiated there, each given redzones), so the
  # tests' own globals go uninstrumented; the code under test keeps its checks.
  if(KORVID_SANITIZE)
    target_compile_options(${target} PRIVATE --param=asan-globals=0)
  endif()
  # The folders a test finds things in come from KorvidTestPaths (tests/TestPaths.h).
  target_link_libraries(${target} PRIVATE ${ARG_LINK} KorvidTestPaths GTest::gtest GTest::gmock GTest::gtest_main
    Threads::Threads)
  # The sanitizers' settings are built into the program: CMake's test discovery
  # keeps only the first entry of a list-valued ENVIRONMENT property.
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/SanitizerOptions.cpp
    ${PROJECT_SOURCE_DIR}/tests/TestProcessEnvironment.cpp)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${KORVID_TEST_ENVIRONMENT};${ARG_ENVIRONMENT}")
endfunction()
