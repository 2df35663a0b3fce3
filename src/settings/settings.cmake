# Settings reactions and the snapshot: the line-ending naming is plain logic, the rest is
# the window's side.
target_sources(orv_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/finligne.h ${CMAKE_CURRENT_LIST_DIR}/finligne.cpp)
target_sources(orv_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/snapshot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/changeconfig.cpp
  ${CMAKE_CURRENT_LIST_DIR}/controls.cpp)
