# Presets: the text form is plain logic; switching and storing are the window's side.
target_sources(orv_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/preset.h ${CMAKE_CURRENT_LIST_DIR}/preset.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flaglists.h ${CMAKE_CURRENT_LIST_DIR}/flaglists.cpp)
target_sources(orv_gui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/preset_winmain.cpp)
