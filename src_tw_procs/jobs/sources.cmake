# The job table every long job of the plug-in lives in (gamut update, emulation, ...).
target_sources(tw_procs_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ConnectionJob.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConnectionJobs.cpp
)
