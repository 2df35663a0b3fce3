orv_add_test(test_presets SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_presets.cpp ${CMAKE_CURRENT_LIST_DIR}/fenetre.h)
