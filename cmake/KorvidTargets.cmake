# Sources compiled together
#
# A cold build spends most of its time parsing the same headers (the standard
# library, Qt, GoogleTest) again for every source. KORVID_BATCH sources of one
# folder are therefore compiled as one: a generated file in the build folder
# includes them by their path from the repository's root, so that the file is
# the same in every clone and a compiler cache shares it between clones. A
# source that includes Xlib's headers (macros such as None, Bool and Status)
# is compiled alone. Each source keeps its own names apart from the others'
# (docs/ARCHITECTURE.md, "Sources compiled together"). 1 compiles each alone.
set(KORVID_BATCH 8 CACHE STRING "How many sources of one folder are compiled as one (1: each alone)")

# In a batch a source sees what the sources before it declared and included,
# so one that leans on a neighbour (a helper of the file before it, a header
# only that file includes) still compiles there, and fails alone or in a batch
# cut another way. Every batch is therefore parsed a second time with its
# sources in the opposite order (-fsyntax-only: no code is made): whatever a
# source takes from a neighbour before it, it no longer has. What only a
# neighbour after it gives already fails the batch itself. scripts/test turns
# it on; a build only to run Korvid has no need of it.
option(KORVID_ORDER_CHECK "Parse every batch a second time in the opposite order" OFF)
set(KORVID_SYNTAX_ONLY ${CMAKE_CURRENT_LIST_DIR}/syntax-only)

# The tree's headers that bring in Xlib or xcb, directly or through one another.
function(_korvid_x11_headers out)
  get_property(done GLOBAL PROPERTY KORVID_X11_HEADERS_DONE)
  if(NOT done)
    set(globs "")
    foreach(folder IN ITEMS App Features Island IslandCore Platform Services Settings UI countwell
        nowplaying-adapter tests)
      list(APPEND globs ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    endforeach()
    file(GLOB_RECURSE headers RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS ${globs})
    set(x11 "")
    set(rest "")
    foreach(header IN LISTS headers)
      file(STRINGS ${PROJECT_SOURCE_DIR}/${header} lines REGEX "^[ \t]*#[ \t]*include")
      if(lines MATCHES "<(X11|xcb)/")
        list(APPEND x11 ${header})
      else()
        list(APPEND rest ${header})
        string(MAKE_C_IDENTIFIER "${header}" id)
        set(includes_${id} "${lines}")
      endif()
    endforeach()
    set(grew TRUE)
    while(grew)
      set(grew FALSE)
      foreach(header IN LISTS rest)
        string(MAKE_C_IDENTIFIER "${header}" id)
        foreach(known IN LISTS x11)
          get_filename_component(name ${known} NAME)
          if(includes_${id} MATCHES "\"([^\"]*/)?${name}\"")
            list(APPEND x11 ${header})
            list(REMOVE_ITEM rest ${header})
            set(grew TRUE)
            break()
          endif()
        endforeach()
      endforeach()
    endwhile()
    set_property(GLOBAL PROPERTY KORVID_X11_HEADERS ${x11})
    set_property(GLOBAL PROPERTY KORVID_X11_HEADERS_DONE TRUE)
  endif()
  get_property(x11 GLOBAL PROPERTY KORVID_X11_HEADERS)
  set(${out} ${x11} PARENT_SCOPE)
endfunction()

# korvid_batch_sources(OUT target sources...)
#
# The sources to give target: a generated file for each batch of KORVID_BATCH
# sources of one folder, and the sources compiled alone. The sources keep
# their place in the target as files not compiled by themselves, so that moc,
# the IDE and a change to one of them see them as before.
function(korvid_batch_sources out target)
  set(sources ${ARGN})
  if(KORVID_BATCH LESS_EQUAL 1)
    set(${out} ${sources} PARENT_SCOPE)
    return()
  endif()
  _korvid_x11_headers(x11_headers)
  set(x11_pattern "<(X11|xcb)/")
  foreach(header IN LISTS x11_headers)
    get_filename_component(name ${header} NAME)
    string(REPLACE "." "\\." name "${name}")
    string(APPEND x11_pattern "|\"([^\"]*/)?${name}\"")
  endforeach()

  set(result "")
  set(reversed "")
  set(folders "")
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${source})
    if(path MATCHES "^\\.\\." OR NOT path MATCHES "\\.cpp$")
      list(APPEND result ${source})
      continue()
    endif()
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include")
    if(lines MATCHES "${x11_pattern}")
      list(APPEND result ${source})
      continue()
    endif()
    get_filename_component(folder ${path} DIRECTORY)
    string(MAKE_C_IDENTIFIER "${folder}" id)
    if(NOT id IN_LIST folders)
      list(APPEND folders ${id})
      set(members_${id} "")
    endif()
    list(APPEND members_${id} ${path})
  endforeach()

  foreach(id IN LISTS folders)
    list(LENGTH members_${id} count)
    if(count EQUAL 1)
      list(APPEND result ${PROJECT_SOURCE_DIR}/${members_${id}})
      continue()
    endif()
    set(n 0)
    set(content "")
    set(backwards "")
    set(index 0)
    foreach(path IN LISTS members_${id})
      string(APPEND content "#include \"${path}\"\n")
      string(PREPEND backwards "#include \"${path}\"\n")
      set_source_files_properties(${PROJECT_SOURCE_DIR}/${path} PROPERTIES HEADER_FILE_ONLY ON)
      list(APPEND result ${PROJECT_SOURCE_DIR}/${path})
      math(EXPR n "${n} + 1")
      math(EXPR index "${index} + 1")
      if(n EQUAL KORVID_BATCH OR index EQUAL count)
        math(EXPR number "(${index} + ${KORVID_BATCH} - 1) / ${KORVID_BATCH}")
        set(batch ${CMAKE_CURRENT_BINARY_DIR}/batches/${target}/${id}-${number}.cpp)
        file(CONFIGURE OUTPUT ${batch} CONTENT "${content}" @ONLY)
        list(APPEND result ${batch})
        if(KORVID_ORDER_CHECK AND n GREATER 1)
          set(check ${CMAKE_CURRENT_BINARY_DIR}/batches/${target}/${id}-${number}-reversed.cpp)
          file(CONFIGURE OUTPUT ${check} CONTENT "${backwards}" @ONLY)
          list(APPEND reversed ${check})
        endif()
        set(n 0)
        set(content "")
        set(backwards "")
      endif()
    endforeach()
  endforeach()
  set_property(GLOBAL PROPERTY KORVID_REVERSED_BATCHES_${target} ${reversed})
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# korvid_order_check(target)
#
# Parses the batches of target with their sources in the opposite order, with
# target's own flags, include folders and definitions and those of the
# libraries it links, as part of every build. Only errors count: a warning
# there comes from a neighbour's name (a local that shadows it), which the
# source alone would not meet. The check's "objects" are empty files that say
# it passed (cmake/syntax-only).
function(korvid_order_check target)
  get_property(reversed GLOBAL PROPERTY KORVID_REVERSED_BATCHES_${target})
  if(NOT reversed)
    return()
  endif()
  set(check ${target}OrderCheck)
  add_library(${check} OBJECT ${reversed})
  # The libraries bring their folders as system folders, as they do for target.
  target_link_libraries(${check} PRIVATE $<TARGET_PROPERTY:${target},LINK_LIBRARIES>)
  target_include_directories(${check} PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${check} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
  target_compile_options(${check} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_OPTIONS> -fsyntax-only -w)
  # Nothing to cache: the check runs the compiler directly.
  set_target_properties(${check} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF
    CXX_COMPILER_LAUNCHER ${KORVID_SYNTAX_ONLY})
endfunction()

# korvid_glob_library(NAME DIRS dir... [RECURSE] [LINK libs...] [EXCLUDE regex...])
#
# A library made of every .cpp file in the given folders (relative to the
# calling CMakeLists.txt). Folders are globbed so that adding a source never
# needs an edit here. With no sources yet the library is an INTERFACE target,
# so dependants can link it before the first source lands.
function(korvid_glob_library name)
  cmake_parse_arguments(ARG "RECURSE;SHARED" "" "DIRS;LINK;EXCLUDE" ${ARGN})
  set(sources "")
  set(headers "")
  foreach(dir IN LISTS ARG_DIRS)
    if(ARG_RECURSE)
      file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
      file(GLOB_RECURSE found_headers CONFIGURE_DEPENDS ${dir}/*.h)
    else()
      file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
      file(GLOB found_headers CONFIGURE_DEPENDS ${dir}/*.h)
    endif()
    list(APPEND sources ${found})
    list(APPEND headers ${found_headers})
  endforeach()
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  # The headers are listed too: moc finds a view's Q_OBJECT in the header
  # beside its source, and a source compiled in a batch is not seen as one.
  korvid_batch_sources(sources ${name} ${sources})
  if(sources)
    list(APPEND sources ${headers})
    if(ARG_SHARED)
      add_library(${name} SHARED ${sources})
    else()
      add_library(${name} STATIC ${sources})
    endif()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
    korvid_order_check(${name})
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
  korvid_batch_sources(sources ${target} ${sources})
  add_executable(${target} ${sources})
  # Sources compiled together find one another from the repository's root.
  # Qt's keywords stay off: a test source may name a function emit().
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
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
  korvid_order_check(${target})
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${KORVID_TEST_ENVIRONMENT};${ARG_ENVIRONMENT}")
endfunction()
