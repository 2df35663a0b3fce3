orv_add_test(test_rules_core SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_rules_core.cpp)
orv_add_test(test_rules_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_rules_window.cpp)
