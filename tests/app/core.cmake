orv_add_test(test_app_core SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_app_core.cpp)
orv_add_test(test_fncts SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_fncts.cpp)
orv_add_test(test_startup SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_startup.cpp)
