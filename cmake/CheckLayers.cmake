# Fails when a file includes a header its layer must not see, naming the file and the include.
#
# What each layer may include (docs/ARCHITECTURE.md explains why):
# - Qt only in the views (UI/, Island/, Features/), Platform/Qt/ and App/: IslandCore/, Services/,
#   Settings/ and the rest of Platform/ build and run without Qt.
# - The backends, Platform/Linux/ and Platform/Qt/, only in Platform/ and App/, which picks them.
#   tests/ and bench/ are not checked: like App/, they choose the backends they run.
# - Features/ only in Features/ and App/: the island (Island/) and the shared views (UI/) know no
#   feature.
# - No POSIX or Linux system header in Services/: services reach the system through Platform/.
#
# Run as a script:
#   cmake -DSOURCE_DIR=<repository> -P cmake/CheckLayers.cmake
cmake_policy(VERSION 3.25)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckLayers: SOURCE_DIR is not set")
endif()

set(include_line "^[ \t]*#[ \t]*include[ \t]*")

# Qt's headers: <QWidget>, <QtCore/QString>, "QPainter.h".
set(qt_header "[<\"](Qt[A-Za-z]*/)?Q[A-Za-z0-9_]*(\\.h)?[>\"]")
set(backend_header "[<\"]Platform/(Linux|Qt)/")
set(feature_header "[<\"]Features/")
# The C library's POSIX and Linux headers (the C++ standard headers, <cerrno>, <cstdio>…, stay
# allowed): processes, descriptors, files and folders, signals, threads, users, sockets,
# dynamic loading, and every <sys/…>, <linux/…>, <netinet/…> and <arpa/…> header.
set(system_header "<(unistd|fcntl|poll|signal|dirent|pwd|grp|dlfcn|pthread|spawn|sched|semaphore|termios|syslog|netdb|ifaddrs|glob|fnmatch|ftw|libgen|wordexp|utime|mqueue|(sys|linux|netinet|arpa|asm)/[A-Za-z0-9_/]+)\\.h>")

set(offenders "")

# Includes still allowed although a rule refuses them, each "<file>: <include>" exactly. None is
# now; an entry here needs a reason written beside it.
set(allowed "")

# check(<rule text> <header regex> <layer>... [EXCEPT <relative path regex>])
function(check rule header)
  cmake_parse_arguments(ARG "" "EXCEPT" "" ${ARGN})
  set(found "")
  foreach(layer IN LISTS ARG_UNPARSED_ARGUMENTS)
    file(GLOB_RECURSE files "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.hpp" "${SOURCE_DIR}/${layer}/*.cpp")
    foreach(file IN LISTS files)
      file(RELATIVE_PATH relative "${SOURCE_DIR}" "${file}")
      if(ARG_EXCEPT AND relative MATCHES "${ARG_EXCEPT}")
        continue()
      endif()
      file(STRINGS "${file}" includes REGEX "${include_line}${header}")
      foreach(line IN LISTS includes)
        string(STRIP "${line}" line)
        if(NOT "${relative}: ${line}" IN_LIST allowed)
          list(APPEND found "${relative}: ${line}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(found)
    list(JOIN found "\n  " listing)
    set(offenders "${offenders}${rule}:\n  ${listing}\n" PARENT_SCOPE)
  endif()
endfunction()

check("Qt headers in a layer that must not use Qt (move the code to a view or to Platform/Qt/)"
  "${qt_header}" IslandCore Services Settings Platform EXCEPT "^Platform/Qt/")
check("Backend headers outside App/ and Platform/ (use the Platform interface; App/ picks the backend)"
  "${backend_header}" IslandCore Services Settings UI Island Features)
check("Feature headers in the island or the shared views (move the code to Island/ or UI/, or let App/ wire it)"
  "${feature_header}" Island UI)
check("POSIX or Linux system headers in Services/ (reach the system through a Platform interface)"
  "${system_header}" Services)

if(offenders)
  message(FATAL_ERROR "${offenders}")
endif()
