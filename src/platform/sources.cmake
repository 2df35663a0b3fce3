target_sources(orv_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/textencoding.h
  ${CMAKE_CURRENT_LIST_DIR}/textencoding.cpp)
target_sources(orv_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/seams.h
  ${CMAKE_CURRENT_LIST_DIR}/seams.cpp)
