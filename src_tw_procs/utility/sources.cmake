# Utility commands, display information, the profile helper process and RGB to XYZ through a profile.

# The display-enumeration library stand-in (platform/scrquery2) is opened at run time.

find_package(PkgConfig REQUIRED)
pkg_check_modules(TW_PROCS_UTILITY_LCMS2 REQUIRED IMPORTED_TARGET lcms2)

target_sources(tw_procs_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DllLibscrquery2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TWDisplayInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TWProfileHelperProcess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TWTransformRGB2XYZ.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TWUtilityFunctions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWGetScreenInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWScreenSetLinerVideoCardGamma.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWColorSensorGet10DegCorrectedXYZ.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWApplyMeasurementCorrection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWCheckUniversalAccessSetting.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWOpenUniversalAccessPreferencePanel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWCheckMirroring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWGetWcsCalibrationState.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWTerminateTW5Agent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWOpenFileUsingDefaultApplication.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWOpenFileUsingAcrobatReaderOrDefaultApplication.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWInitProfileForColorPatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWRestoreProfileForColorPatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWChecki1ProfilerApplicationIsRunning.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWSetLoginItem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWCreateTestPattern.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWReleaseTestPattern.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWGetExCorrectionTable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWGetPbyPScreenBounds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWTerminateExistedCore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWColorReset.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWHideSystemUI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWDIGetDeviceNotificationSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWDIGetWindowsVersion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWDIGetDisplayConstitution.cpp
)
target_link_libraries(tw_procs_core PUBLIC scrquery2_headers twqzcolorsync huecalc dxc meterhub meterfix PkgConfig::TW_PROCS_UTILITY_LCMS2)
# Opened by the plug-in, never linked: build it with the plug-in.
add_dependencies(tw_procs_core scrquery2)

# The profile helper program, beside the core host in bin/.
add_executable(twsubprocess ${CMAKE_CURRENT_LIST_DIR}/../twsubprocess/twsubprocess.cpp)
target_link_libraries(twsubprocess PRIVATE ovstd twqzcolorsync)
add_dependencies(tw_procs_core twsubprocess)
