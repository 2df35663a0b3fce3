target_sources(orv_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/filetypes.h ${CMAKE_CURRENT_LIST_DIR}/filetypes.cpp)
target_sources(orv_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/app.h ${CMAKE_CURRENT_LIST_DIR}/app.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fncts.h ${CMAKE_CURRENT_LIST_DIR}/fncts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fncts_sounds.cpp ${CMAKE_CURRENT_LIST_DIR}/fncts_utils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup.h ${CMAKE_CURRENT_LIST_DIR}/startup.cpp)
