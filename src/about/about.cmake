target_sources(orv_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/versionfile.h ${CMAKE_CURRENT_LIST_DIR}/versionfile.cpp)
target_sources(orv_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/wininfos.h ${CMAKE_CURRENT_LIST_DIR}/wininfos.cpp
  ${CMAKE_CURRENT_LIST_DIR}/updatecheck.h ${CMAKE_CURRENT_LIST_DIR}/updatecheck.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vrfvermaj.h ${CMAKE_CURRENT_LIST_DIR}/vrfvermaj.cpp
  ${CMAKE_CURRENT_LIST_DIR}/winmain_vermaj.cpp)
