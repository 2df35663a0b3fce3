# Files, folders and stored paths (the reveal goes through the platform seams, hence orv_gui).
target_sources(orv_gui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/paths.h ${CMAKE_CURRENT_LIST_DIR}/paths.cpp)
