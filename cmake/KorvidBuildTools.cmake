# Tools that make a build faster without changing what it builds. Each is used
# when scripts/setup has installed it (scripts/packages/base.txt) and can be
# turned off.

# A compiler cache shared by every clone on the machine: paths under the
# clone's root are hashed relative to it, and the folder a compile runs in is
# left out, so a second clone of the same sources compiles nothing again.
# A launcher given on the command line wins.
option(KORVID_CCACHE "Compile through ccache when it is installed" ON)
find_program(KORVID_CCACHE_PROGRAM ccache)
if(KORVID_CCACHE AND KORVID_CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1
    ${KORVID_CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

# mold links the large test programs in a tenth of the default linker's time.
option(KORVID_MOLD "Link with mold when it is installed" ON)
find_program(KORVID_MOLD_PROGRAM mold)
if(KORVID_MOLD AND KORVID_MOLD_PROGRAM)
  add_link_options(-fuse-ld=mold)
endif()
