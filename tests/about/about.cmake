orv_add_test(test_versionfile SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_versionfile.cpp)
orv_add_test(test_updatecheck SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_updatecheck.cpp)
orv_add_test(test_wininfos SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_wininfos.cpp)
