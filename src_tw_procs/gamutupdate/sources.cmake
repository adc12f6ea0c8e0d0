# Gamut update: the six commands around a job that re-measures a monitor's primaries in standard mode,
# by the plug-in's own update or through the calibration-sequence library, and commits them.
target_sources(tw_procs_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CommonDoer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GamutUpdater.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GamutUpdateProc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWGamutUpdateSetup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWGamutUpdateBeginUpdate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWGamutUpdateEndUpdate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWGamutUpdateCancelUpdate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWGamutUpdateCleanup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWGamutUpdateRollback.cpp
)
target_link_libraries(tw_procs_core PUBLIC tseq2 dxc meterhub twqz_clock)
# The brightness search's arithmetic lives in the calibration objects (see measurement/sources.cmake).
if(NOT TARGET tw_procs_calc_archive)
  add_library(tw_procs_calc_archive STATIC $<TARGET_OBJECTS:tw_procs_calc>)
  target_link_libraries(tw_procs_calc_archive PUBLIC huecalc dxc)
endif()
target_link_libraries(tw_procs_core PUBLIC tw_procs_calc_archive)
