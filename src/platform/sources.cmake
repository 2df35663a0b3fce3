target_sources(orv_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/textencoding.h
  ${CMAKE_CURRENT_LIST_DIR}/textencoding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/textencoding_codec.h
  ${CMAKE_CURRENT_LIST_DIR}/textencoding_unicode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/textencoding_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/textencoding_icu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/textencoding_tables.h
  ${CMAKE_CURRENT_LIST_DIR}/textencoding_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filereplace.h
  ${CMAKE_CURRENT_LIST_DIR}/filereplace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/localpath.h
  ${CMAKE_CURRENT_LIST_DIR}/localpath.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mounts.h
  ${CMAKE_CURRENT_LIST_DIR}/mounts.cpp)
target_sources(orv_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/seams.h
  ${CMAKE_CURRENT_LIST_DIR}/seams.cpp
  ${CMAKE_CURRENT_LIST_DIR}/soundplayer.h
  ${CMAKE_CURRENT_LIST_DIR}/soundplayer.cpp)
