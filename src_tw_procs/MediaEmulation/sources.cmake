# Media emulation: the embedded HTTP server whose page shows the patch colours on the measured device,
# the job that measures them through it, its commands, and the ICC profiles of the measured device.
target_sources(tw_procs_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SplitString.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HttpVersion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HttpRequest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HttpResponse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/JsonString.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PageToken.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HttpConnection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HttpServer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviceProfileFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VDevEmu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviceFeatureArgs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviceProfilePath.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MediaEmulationWire.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MediaEmulationJobs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MediaEmulationMeasurementProc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWMediaEmulationMeasureSetup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWMediaEmulationMeasureCleanup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWMediaEmulationBeginMeasurement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWMediaEmulationEndMeasurement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWMediaEmulationMeasureCancelMeasurement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWMediaEmulationMeasureProgress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWMediaEmulationMeasureComplete.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWMediaEmulationGetColorPatches.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWMediaEmulationCreateProfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWMediaEmulationEstimate3DLUT.cpp
)
target_link_libraries(tw_procs_core PUBLIC profilekit huecalc vemu meterhub twqz_clock)
