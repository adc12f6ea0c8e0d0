# Calibration job: the calibration commands, the job's run and worker, its engines, services and messages.
target_sources(tw_procs_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CalibrationThread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalibrationEngines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalibrationMessages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalibrationRequest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalibrationScreenState.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalibrationServices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConnectionHandle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConnectionRegistry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWDoCalibration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWCancelCalibration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWCalibrationEnd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWGetBackLightAndSelfCorrectionState.cpp
)
target_link_libraries(tw_procs_core PUBLIC dxc meterhub twqz_clock)
