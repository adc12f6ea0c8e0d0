# Correlation of a monitor's built-in sensor with a reference sensor on its screen.
target_sources(tw_procs_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/OPTK2Correlator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OPTK2CorrelatorFits.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OPTK2CorrelatorMonitor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OPTK2CorrelatorSensor.cpp
)
target_link_libraries(tw_procs_core PUBLIC dxc meterhub meterfix sensorio kmtune huecalc twqz_clock)
