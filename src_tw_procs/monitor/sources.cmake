# Monitor utilities, CAL data records, monitor locks, heartbeat, screen state and input-port commands.
target_sources(tw_procs_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TWMonitorUtils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TWMonitorSelfCalibration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TWMonitorCALData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorLocks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScreenStateController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWHeartbeat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWGetSelfCalibrateColorMode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWSetSelfCalibrationColorModeByCurrentInput.cpp
)
# The monitor-control library, and the simulated world's clock for every settle wait.
target_link_libraries(tw_procs_core PUBLIC dxc twqz_clock)
