orv_add_test(test_preview SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_preview.cpp)
orv_add_test(test_preview_winmain SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_preview_winmain.cpp)
orv_add_test(test_preview_display SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_preview_display.cpp)
