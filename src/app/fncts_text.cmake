target_sources(orv_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/fncts_text.h ${CMAKE_CURRENT_LIST_DIR}/fncts_text.cpp)
