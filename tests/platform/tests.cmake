orv_add_test(test_seams SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_seams.cpp)
orv_add_test(test_filereplace SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_filereplace.cpp)
orv_add_test(test_localpath SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_localpath.cpp)
orv_add_test(test_mounts SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_mounts.cpp)
