# Runs cmake/CheckLayers.cmake over small trees of one file each and checks its verdict: a refused
# include fails the check with the file and the include named; an allowed one passes.
#   cmake -DCHECKER=<cmake/CheckLayers.cmake> -DWORK=<scratch folder> -P tests/CheckLayersCases.cmake

# file | include | refused
set(cases
  "Services/Clipboard/Paste.cpp|#include \"Platform/Linux/X11Connection.h\"|yes"
  "Features/Notes/NotesView.cpp|#include \"Platform/Linux/X11Connection.h\"|yes"
  "Island/IslandRoot.h|  #  include <Platform/Qt/QtPasteboard.h>|yes"
  "Island/IslandWindowHost.cpp|#include \"Platform/Qt/QtEventMonitorBackend.h\"|yes"
  "Features/Shelf/ShelfTile.cpp|#include \"Platform/Qt/QtScreens.h\"|yes"
  "Features/Shelf/ShelfTile.cpp|#include \"Platform/Qt/QtPasteboard.h\"|yes"
  "UI/Components/DropTargetView.cpp|#include \"Platform/Qt/QtPasteboard.h\"|yes"
  "Settings/Store.cpp|#include \"Platform/Linux/JsonUserDefaults.h\"|yes"
  "Island/IslandCanvas.h|#include \"Features/Shelf/ShelfTile.h\"|yes"
  "UI/Components/Button.cpp|#include \"Features/Music/Lyrics.h\"|yes"
  "Services/Shell/Runner.cpp|#include <unistd.h>|yes"
  "Services/Shelf/Copy.cpp|#include <sys/stat.h>|yes"
  "Services/Shelf/Copy.h|#include <linux/limits.h>|yes"
  "Services/Timers/Timer.cpp|#include <QTimer>|yes"
  "IslandCore/Island/Layout.h|#include <QtCore/QString>|yes"
  "Platform/Log.cpp|#include <QDebug>|yes"
  "App/main.cpp|#include \"Platform/Linux/X11Connection.h\"|no"
  "App/ShelfWiring.cpp|#include \"Features/Shelf/ShelfTile.h\"|no"
  "Platform/Linux/Child.cpp|#include <unistd.h>|no"
  "Platform/Qt/QtScreens.cpp|#include <QScreen>|no"
  "Features/Shelf/ShelfTile.cpp|#include \"UI/Components/DropTargetView.h\"|no"
  "Island/IslandCanvas.h|#include \"UI/Components/DropTargetView.h\"|no"
  "Services/Shell/Paths.cpp|#include <filesystem>|no"
  "Services/Shell/Paths.cpp|#include <cerrno>|no"
  "Services/Shell/Paths.cpp|#include \"Platform/AtomicFile.h\"|no"
  "tests/Services/PasteTests.cpp|#include \"Platform/Linux/X11Connection.h\"|no"
  "Features/Shelf/ShelfTile.cpp|// #include \"Platform/Qt/QtPasteboard.h\" was here|no")

cmake_policy(VERSION 3.25)
set(failures "")
set(index 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 path)
  list(GET fields 1 include)
  list(GET fields 2 refused)
  math(EXPR index "${index} + 1")
  set(tree "${WORK}/case-${index}")
  file(REMOVE_RECURSE "${tree}")
  file(WRITE "${tree}/${path}" "#pragma once\n\n${include}\n#include <string>\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${CHECKER}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  # The message is wrapped at spaces; the listing lines are not.
  string(STRIP "${include}" stripped)
  if(refused STREQUAL "yes")
    if(result EQUAL 0)
      list(APPEND failures "${path}: \"${include}\" passed the check")
    elseif(NOT output MATCHES "${path}: ")
      list(APPEND failures "${path}: the refusal does not name the file:\n${output}")
    else()
      string(FIND "${output}" "${path}: ${stripped}" at)
      if(at EQUAL -1)
        list(APPEND failures "${path}: the refusal does not name the include \"${stripped}\":\n${output}")
      endif()
    endif()
  elseif(NOT result EQUAL 0)
    list(APPEND failures "${path}: \"${include}\" was refused:\n${output}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")

if(failures)
  list(JOIN failures "\n" listing)
  message(FATAL_ERROR "${listing}")
endif()
