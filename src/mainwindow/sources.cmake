target_sources(orv_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/winmain.h ${CMAKE_CURRENT_LIST_DIR}/winmain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/winmain_controls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/winmain_connect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/winmain_opening.cpp
  ${CMAKE_CURRENT_LIST_DIR}/winmain_services.cpp
  ${CMAKE_CURRENT_LIST_DIR}/labblockui.h ${CMAKE_CURRENT_LIST_DIR}/labblockui.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fncts_ui.h ${CMAKE_CURRENT_LIST_DIR}/fncts_ui.cpp
  ${CMAKE_CURRENT_LIST_DIR}/canvas.h ${CMAKE_CURRENT_LIST_DIR}/canvas.cpp)
