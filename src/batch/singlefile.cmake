target_sources(orv_gui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/singlefile.cpp)
