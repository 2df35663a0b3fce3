target_sources(orv_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/localisation.h ${CMAKE_CURRENT_LIST_DIR}/localisation.cpp)
