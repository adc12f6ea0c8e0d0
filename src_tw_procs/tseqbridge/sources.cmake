# Calibration-sequence bridge: handle owners of the sequence library, the delegate its callbacks reach,
# and the default delegate over monitor control and the measurement-device library.
target_sources(tw_procs_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MCHCalibratorBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MCHCalibrator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MCHStandardModeCalibrator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MCHCalibratorDelegate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MCHDefaultCalibratorDelegate.cpp
)
target_link_libraries(tw_procs_core PUBLIC tseq2 dxc meterhub twqz_clock)
