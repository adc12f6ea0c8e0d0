# Validation: the commands and job, the validators it runs (sensor preparation, RGB patches, CMYK patches in a
# document viewer over the scripting bridge) and the RGB ideal-value commands.
target_sources(tw_procs_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MonitorValidator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorRGBValidator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ViewerApplication.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ViewerApplicationImplAcrobat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ViewerApplicationImplPhotoshop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorCMYKValidator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PatchProfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ValidationJobRecord.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorValidationProc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ValidationJobArgs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWValidationSetup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWValidationInitialize.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWValidationSetupViewer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWValidationCleanupViewer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWValidationPreparePatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWValidationBeginMeasurement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWValidationEndMeasurement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWValidationCancelMeasurement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWValidationCleanup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWGetLimitedRange.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IccProfGetCHAD.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RGBPatchIdealValues.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWValidationCalcRGBPatchIdealValues.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWValidationCalcRGBPatchIdealValuesWithoutAppliedProfile.cpp
)
target_link_libraries(tw_procs_core PUBLIC dxc meterhub profilekit huecalc twqz_clock tseq2 ypl)
# The Bradford adaptation comes from the calibration objects' colour utilities (see measurement/sources.cmake).
if(NOT TARGET tw_procs_calc_archive)
  add_library(tw_procs_calc_archive STATIC $<TARGET_OBJECTS:tw_procs_calc>)
  target_link_libraries(tw_procs_calc_archive PUBLIC huecalc dxc)
endif()
target_link_libraries(tw_procs_core PUBLIC tw_procs_calc_archive)
