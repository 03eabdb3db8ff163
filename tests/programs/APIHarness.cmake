# The local API server over stand-ins, for the curl suite (tests) and the load
# benchmark (bench); included from both, defined once.
if(NOT TARGET api-harness)
  find_package(Qt6 REQUIRED COMPONENTS Core)
  add_executable(api-harness ${PROJECT_SOURCE_DIR}/tests/programs/APIHarness.cpp)
  target_link_libraries(api-harness PRIVATE KorvidServices PlatformQt Platform PlatformFakes IslandCore Qt6::Core)
endif()
