# The plug-in's platform layer: processes, login item, semaphore, permissions.
target_sources(tw_procs_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TWUtilsMac.cpp
  ${CMAKE_CURRENT_LIST_DIR}/libtwutil.cpp)
target_link_libraries(tw_procs_core PUBLIC twqz_clock)
