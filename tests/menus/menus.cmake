orv_add_test(test_menus SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_menus.cpp)
