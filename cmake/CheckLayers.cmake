# Fails when a file of a layer below the views includes a Qt header.
#
# IslandCore/, Services/, Settings/ and Platform/ (apart from Platform/Qt/) must build and run
# without Qt; only the views, Platform/Qt/ and App/ may use it. Run as a script:
#   cmake -DSOURCE_DIR=<repository> -P cmake/CheckLayers.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckLayers: SOURCE_DIR is not set")
endif()

set(offenders "")
foreach(layer IN ITEMS IslandCore Services Settings Platform)
  file(GLOB_RECURSE files "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.hpp" "${SOURCE_DIR}/${layer}/*.cpp")
  foreach(file IN LISTS files)
    file(RELATIVE_PATH relative "${SOURCE_DIR}" "${file}")
    if(relative MATCHES "^Platform/Qt/")
      continue()
    endif()
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Qt[A-Za-z]*/)?Q[A-Za-z0-9_]*(\\.h)?[>\"]")
    foreach(line IN LISTS includes)
      string(STRIP "${line}" line)
      list(APPEND offenders "${relative}: ${line}")
    endforeach()
  endforeach()
endforeach()

if(offenders)
  list(JOIN offenders "\n  " listing)
  message(FATAL_ERROR "Qt headers in a layer that must not use Qt (move the code to a view or to Platform/Qt/):\n  ${listing}")
endif()
