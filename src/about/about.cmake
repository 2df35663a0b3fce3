target_sources(orv_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/wininfos.h ${CMAKE_CURRENT_LIST_DIR}/wininfos.cpp
  ${CMAKE_CURRENT_LIST_DIR}/updatecheck.h ${CMAKE_CURRENT_LIST_DIR}/updatecheck.cpp)
