# The rule-list check, nesting test, sort and file reading on lists of 10,000 rules.
if(benchmark_FOUND)
  add_executable(rules_bench ${CMAKE_CURRENT_LIST_DIR}/rules_bench.cpp)
  target_link_libraries(rules_bench PRIVATE orv_core benchmark::benchmark)
endif()
