target_sources(orv_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/batchrun.h ${CMAKE_CURRENT_LIST_DIR}/batchrun.cpp
  ${CMAKE_CURRENT_LIST_DIR}/batchlookup.h ${CMAKE_CURRENT_LIST_DIR}/batchlookup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mountgate.h ${CMAKE_CURRENT_LIST_DIR}/mountgate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/convertedfiles.h ${CMAKE_CURRENT_LIST_DIR}/convertedfiles.cpp)
target_sources(orv_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/batchlaunch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/batchdrop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/batchpaint.cpp)
