# The preview's change mark is plain logic; opening and saving are the window's side.
target_sources(orv_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/preview.h ${CMAKE_CURRENT_LIST_DIR}/preview.cpp)
target_sources(orv_gui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/preview_winmain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/preview_display.h ${CMAKE_CURRENT_LIST_DIR}/preview_display.cpp
  ${CMAKE_CURRENT_LIST_DIR}/preview_area.h ${CMAKE_CURRENT_LIST_DIR}/preview_area.cpp)
