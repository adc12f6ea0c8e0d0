# Calibration session commands, self-calibration and self-correction targets, correlation data.
target_sources(tw_procs_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CorrelationData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWCleanupMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWFinishMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWSetupMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainSessionLocks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SelfCalibrationTargets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SelfCorrectionTarget.cpp)
target_link_libraries(tw_procs_core PUBLIC dxc dxlock meterfix meterhub huecalc)
