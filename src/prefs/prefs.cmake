target_sources(orv_gui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/winprefs.h ${CMAKE_CURRENT_LIST_DIR}/winprefs.cpp)
