orv_add_test(test_paths SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_paths.cpp)
