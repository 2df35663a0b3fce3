# The window benchmarks: the real main window, offscreen, measured from its event loop.
foreach(b preview_open drop_many)
  add_executable(${b} ${CMAKE_CURRENT_LIST_DIR}/${b}.cpp ${CMAKE_CURRENT_LIST_DIR}/window_bench.h)
  target_link_libraries(${b} PRIVATE orv_gui)
  set_target_properties(${b} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endforeach()
