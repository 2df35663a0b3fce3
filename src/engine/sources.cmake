target_sources(orv_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/conversion.h ${CMAKE_CURRENT_LIST_DIR}/conversion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/textfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/textsearch.h ${CMAKE_CURRENT_LIST_DIR}/textsearch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/encodtable.h ${CMAKE_CURRENT_LIST_DIR}/encodtable.cpp)
target_sources(orv_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/app_encodings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/nettoibadencod.h ${CMAKE_CURRENT_LIST_DIR}/nettoibadencod.cpp
  ${CMAKE_CURRENT_LIST_DIR}/winmain_engine.cpp)
