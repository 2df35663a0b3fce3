target_sources(orv_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/rulefile.h ${CMAKE_CURRENT_LIST_DIR}/rulefile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rulecheck.h ${CMAKE_CURRENT_LIST_DIR}/rulecheck.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ruleorder.h ${CMAKE_CURRENT_LIST_DIR}/ruleorder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/placeholders.h ${CMAKE_CURRENT_LIST_DIR}/placeholders.cpp)
target_sources(orv_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/rules_glue.h
  ${CMAKE_CURRENT_LIST_DIR}/listboxcells.h ${CMAKE_CURRENT_LIST_DIR}/listboxcells.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rulecelldelegate.h ${CMAKE_CURRENT_LIST_DIR}/rulecelldelegate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/prepguard.h
  ${CMAKE_CURRENT_LIST_DIR}/winmain_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/winmain_rules_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/winmain_rules_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/winmain_rules_prep.cpp
  ${CMAKE_CURRENT_LIST_DIR}/winmain_rules_edit.cpp)
