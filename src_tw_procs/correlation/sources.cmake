# Correlation of a monitor's built-in sensor with a reference sensor on its screen.
target_sources(tw_procs_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CorrelationProc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWCorrelationBegin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWCorrelationCancel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWCorrelationCleanup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWCorrelationEnd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWCorrelationResume.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWCorrelationSaveData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWCorrelationSetup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MatrixSensorCorrelator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OPTK2Correlator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OPTK2CorrelatorFits.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OPTK2CorrelatorMonitor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OPTK2CorrelatorSensor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SensorCorrelatorBase.cpp
)
target_link_libraries(tw_procs_core PUBLIC dxc meterhub meterfix sensorio kmtune qcorr huecalc twqz_clock)
