target_sources(orv_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/winmain.h ${CMAKE_CURRENT_LIST_DIR}/winmain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/canvas.h ${CMAKE_CURRENT_LIST_DIR}/canvas.cpp)
