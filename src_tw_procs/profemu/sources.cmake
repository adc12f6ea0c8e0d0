# Profile emulation: the monitor's 3D-LUT table computed through a proofing transform and the monitor's present
# pipeline, its exported functions, the job that computes it on a worker and the commands around it.
target_sources(tw_procs_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ProfEmuComputation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfEmu3DDataCreator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfEmuExports.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfEmu3DProc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWProfEmu3DBeginCreation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWProfEmu3DCancelCreation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWProfEmu3DCleanupCreation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWProfEmu3DApply.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWProfEmu3DReset.cpp
)
target_link_libraries(tw_procs_core PUBLIC dxc twqz_clock tw_procs_lut3d)
