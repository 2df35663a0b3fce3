target_sources(orv_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/menubar1.h ${CMAKE_CURRENT_LIST_DIR}/menubar1.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app_commands.cpp)
