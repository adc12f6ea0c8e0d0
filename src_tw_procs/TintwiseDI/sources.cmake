# Monitor-settings and self-calibration byte records of the second front end, and its helpers over monitor control.
target_sources(tw_procs_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CalibrationModeResult.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ColorModeSetting.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CorrelationInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorConfiguration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParameterSetting.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SelfCalibrationResult.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SelfCalibrationSchedule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SelfCalibrationTarget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SelfCorrectionTarget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SelfResult.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SelfTarget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TintwiseDIColorMode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TintwiseDIConfiguration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TintwiseDICorrelation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TintwiseDISelfCalibration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TintwiseDISelfTarget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TintwiseDIUtil.cpp
)
target_link_libraries(tw_procs_core PUBLIC dxc meterfix meterhub huecalc twqz_clock)
