# Self-calibration detail results, signal information and the CAL-data commands.
target_sources(tw_procs_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CALDataReply.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CALDataShortLock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWGetCALData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWGetCALDataHashValuebyRecordIndex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWGetCALDatabyRecordIndex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWSetCALData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWSetCALDatabyRecordIndex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SelfCalDetail.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWGetSelfCalibrationDetailResult.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWGetSelfCalibrationDetailResultV2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWGetSelfCalibrationDetailResultV5.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWGetSignalInformation.cpp
)
target_link_libraries(tw_procs_core PUBLIC dxc dxlock meterfix huecalc)
