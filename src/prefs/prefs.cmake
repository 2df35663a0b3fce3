# The preferences text form is pure (orv_core); the data folder, the reading and writing of
# the file, the dialog and the main window's closing need the windows (orv_gui).
target_sources(orv_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/prefsfile.h ${CMAKE_CURRENT_LIST_DIR}/prefsfile.cpp)
target_sources(orv_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/dossierpref.h
  ${CMAKE_CURRENT_LIST_DIR}/prefs_app.cpp
  ${CMAKE_CURRENT_LIST_DIR}/winprefs.h ${CMAKE_CURRENT_LIST_DIR}/winprefs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/winmain_closing.cpp)
