orv_add_test(test_localisation SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_localisation.cpp)
