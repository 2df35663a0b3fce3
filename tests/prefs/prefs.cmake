orv_add_test(test_prefs_format SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_prefs_format.cpp)
orv_add_test(test_prefs_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_prefs_window.cpp)
