orv_add_test(test_batchrun SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_batchrun.cpp)
orv_add_test(test_batch SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_batch.cpp)
orv_add_test(test_batchsignal SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_batchsignal.cpp)
