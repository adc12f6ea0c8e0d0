# Agent monitor control: controllers, the monitor list, record conversions, CAL data.
target_sources(tw_rizazoru PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CalDataLocations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalDataRecords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CodeTables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ColorModeKeeper.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ColorModeIndex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataRecords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviceLog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DxErrorException.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DxShortProcLocker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/G5FamilyResults.cpp
  ${CMAKE_CURRENT_LIST_DIR}/G5PostProcessSteps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LibraryRecords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LocalClockTime.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModeResultParts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModeSkipTable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorControl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorControlAdjustment.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorControlCalData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorControlSelfCalibrationG5Result.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorControlSelfCalibrationG5PlusResult.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorControlSelfCalibrationG5PlusFlatResult.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorControlSelfCorrection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorControlSelfCorrectionG5Plus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorControlSelfCorrectionG5PlusFlat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorControlSelfCalibrationG5.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorControlSelfCalibrationG5Family.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorControlSelfCalibrationG5Plus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorControlSelfCalibrationG5PlusFlat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorControlSelfCalibrationG5PlusFlatPreProcess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorControlSelfCalibrationG5PlusPreProcess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorControlSelfCalibrationG5PreProcess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorControlSelfCalibrationG5PostProcess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorControlSelfCalibrationG5PlusPostProcess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorControlSelfCalibrationG5PlusFlatPostProcess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorControlSelfCalibrationSelfV5.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorControlSelfCalibrationSelfV5Apply.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorControlUnsupportSelf.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResultCheck.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SignalMatchingRules.cpp
)
target_link_libraries(tw_rizazoru PUBLIC dxc twbase ovstd PRIVATE huecalc twcommon twqz_clock)

twqz_add_test(tw_rizazoru_device_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/CalDataTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ConversionsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/DeviceTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/MonitorControlTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/AdjustmentTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ColorModeKeeperTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/SelfCorrectionTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/SelfCalibrationSelfV5Test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/SignalMatchingRulesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/G5TestWorlds.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/SelfCalibrationG5Test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/SelfCalibrationG5PreProcessTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/G5TestMonitors.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/SelfCalibrationG5ResultTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/SelfCalibrationG5ModeResultTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/SelfCalibrationG5PostProcessTest.cpp
  LIBS tw_rizazoru twqz_sim_world huecalc twcommon twqz_clock meterhub)
if(TARGET tw_rizazoru_device_tests)
  target_include_directories(tw_rizazoru_device_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  # Another process reads the monitor through the simulator's control tool.
  target_compile_definitions(tw_rizazoru_device_tests PRIVATE TWQZ_SIMCTL_PATH="$<TARGET_FILE:simctl>")
  add_dependencies(tw_rizazoru_device_tests simctl)
endif()

# Through the built core host and procs plug-in, as a front end sees the agent's CAL data.
twqz_add_test(tw_rizazoru_device_host_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/CalDataHostTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/HostFrontEnd.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/SelfCalibrationSelfV5HostTest.cpp
    ${PROJECT_SOURCE_DIR}/ovcore/sources/tests/CoreProcess.cpp
    ${PROJECT_SOURCE_DIR}/framework/tests/FlexTestPeer.cpp
  LIBS tw_rizazoru twqz_sim_world)
if(TARGET tw_rizazoru_device_host_tests)
  target_include_directories(tw_rizazoru_device_host_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/framework/tests ${PROJECT_SOURCE_DIR}/ovcore/sources/tests)
  target_compile_definitions(tw_rizazoru_device_host_tests PRIVATE
    TWQZ_OVCORE_PATH="$<TARGET_FILE:twqz_ovcore>"
    TW_PROCS_MODULE="$<TARGET_FILE:tw_procs>")
  add_dependencies(tw_rizazoru_device_host_tests twqz_ovcore tw_procs)
endif()

# The monitor worlds and log capture that the device, task, api and utils tests share, built once.
twqz_add_test_helpers(tw_rizazoru_device_test_support
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/DeviceTestSupport.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/G5TestWorlds.cpp
  LIBS tw_rizazoru twqz_sim_world twqzsim)
if(TARGET tw_rizazoru_device_test_support)
  target_include_directories(tw_rizazoru_device_test_support PRIVATE ${CMAKE_CURRENT_LIST_DIR})
endif()
