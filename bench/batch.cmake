# The batch benchmark: a plain executable, driven by batch_compare.sh.
add_executable(batch_bench ${CMAKE_CURRENT_LIST_DIR}/batch_bench.cpp)
target_link_libraries(batch_bench PRIVATE orv_core)
