# Session set-up and clean-up, application commands, analog auto-adjust.
target_sources(tw_procs_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AutoAdjustCommand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AutoAdjustWaitingThread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWCleanup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWDoAutoAdjustRange.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWDoAutoAdjustSize.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWGetMonitorCapEx.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWNotifyAppStatus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWSetFilePermission.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWSetup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWStopSelfCalibration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SessionLocks.cpp)
target_link_libraries(tw_procs_core PUBLIC dxc dxlock twqz_clock)
