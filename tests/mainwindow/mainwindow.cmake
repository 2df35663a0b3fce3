orv_add_test(test_fncts_ui SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_fncts_ui.cpp)
orv_add_test(test_winmain SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_winmain.cpp)
