# Builds small libraries through cmake/KorvidTargets.cmake, whose folder's three sources are
# compiled together, and checks that a source that compiles only beside another source of its
# batch (a helper, an alias or an include that only that source gives) fails the build with the
# source named, while sources that each stand alone build, batched and one at a time.
#   cmake -DTARGETS=<cmake/KorvidTargets.cmake> -DWORK=<scratch folder> -P tests/BatchOrderCases.cmake

cmake_policy(VERSION 3.25)
find_program(NINJA ninja REQUIRED)
set(failures "")
set(index 0)

# `named`: the source the failure must name; empty where the build must pass.
function(batch_case name named first second third)
  math(EXPR number "${index} + 1")
  set(index ${number} PARENT_SCOPE)
  set(tree "${WORK}/case-${number}")
  file(REMOVE_RECURSE "${tree}")
  file(WRITE "${tree}/Lib/first.cpp" "${first}")
  file(WRITE "${tree}/Lib/second.cpp" "${second}")
  file(WRITE "${tree}/Lib/third.cpp" "${third}")
  file(WRITE "${tree}/CMakeLists.txt"
    "cmake_minimum_required(VERSION 3.25)\nproject(BatchOrderCase CXX)\nset(CMAKE_CXX_STANDARD 20)\n"
    "include(${TARGETS})\nkorvid_glob_library(Lib DIRS Lib)\n")
  # One at a time, each source stands or falls alone: only sources that stand alone are built so.
  set(batches 8)
  if(named STREQUAL "")
    list(APPEND batches 1)
  endif()
  foreach(batch IN LISTS batches)
    set(build "${tree}/build-${batch}")
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${tree} -B ${build} -G Ninja -DCMAKE_MAKE_PROGRAM=${NINJA}
      -DKORVID_BATCH=${batch} -DKORVID_ORDER_CHECK=ON RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
      list(APPEND failures "${name}: the case's build could not be set up:\n${output}")
      continue()
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${build}
      RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT named STREQUAL "")
      if(result EQUAL 0)
        list(APPEND failures "${name}: the build passed")
      elseif(NOT output MATCHES "Lib/${named}:[0-9]+:[0-9]+: error")
        list(APPEND failures "${name}: the failure does not name ${named}:\n${output}")
      endif()
    elseif(NOT result EQUAL 0)
      list(APPEND failures "${name} (${batch} at a time): the build failed:\n${output}")
    endif()
  endforeach()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

batch_case("a helper of the source before" second.cpp [[
namespace {
int doubled(int v) { return 2 * v; }
}
int first() { return doubled(1); }
]] [[
int second() { return doubled(2); }
]] [[
int third() { return 3; }
]])

batch_case("a header only the source before includes" second.cpp [[
#include <vector>
int first() { return int(std::vector<int>(2).size()); }
]] [[
int second() { return int(std::vector<int>(3).size()); }
]] [[
int third() { return 3; }
]])

batch_case("an alias of the source before" second.cpp [[
#include <string>
using Text = std::string;
int first() { return int(Text("a").size()); }
]] [[
#include <string>
int second() { return int(Text("ab").size()); }
]] [[
int third() { return 3; }
]])

batch_case("a helper of the source after" first.cpp [[
int first() { return tripled(1); }
]] [[
namespace {
int tripled(int v) { return 3 * v; }
}
int second() { return tripled(2); }
]] [[
int third() { return 3; }
]])

batch_case("sources that each stand alone" "" [[
#include <vector>
namespace {
int doubled(int v) { return 2 * v; }
}
int first() { return doubled(int(std::vector<int>(1).size())); }
]] [[
#include <vector>
namespace {
int halved(int v) { return v / 2; }
}
int second() { return halved(int(std::vector<int>(4).size())); }
]] [[
int third() { return 3; }
]])

file(REMOVE_RECURSE "${WORK}")

if(failures)
  list(JOIN failures "\n" listing)
  message(FATAL_ERROR "${listing}")
endif()
