# The conversion engine: the whole-file driver orv-convert (built, never installed) and the
# kernels measured with Google Benchmark. bench/compare.sh runs the driver against uconv,
# iconv and perl.
add_executable(orv-convert ${CMAKE_CURRENT_LIST_DIR}/orv_convert.cpp)
target_link_libraries(orv-convert PRIVATE orv_core)
set_target_properties(orv-convert PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
if(benchmark_FOUND)
  add_executable(engine_bench ${CMAKE_CURRENT_LIST_DIR}/engine_bench.cpp)
  target_link_libraries(engine_bench PRIVATE orv_core benchmark::benchmark)
  set_target_properties(engine_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
# The plain ICU loop that bench/compare.sh measures orv-convert against.
add_executable(icu-loop ${CMAKE_CURRENT_LIST_DIR}/icu_loop.cpp)
target_link_libraries(icu-loop PRIVATE orv_flags ICU::uc)
set_target_properties(icu-loop PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
