# The agent's application core (its one implementation object, thread and loop), the task base with
# the server exchange, the main polling task, the PC registration, the client-report chain with its command sets,
# and the local watch.
target_sources(tw_rizazoru PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ApplicationImpl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ApplicationWorker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClientReportTask.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClientSessionSlot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CommandSetATask.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CommandSetBTask.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CommandSetTask.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HostLookup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainPollingTask.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorInfoTask.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PCInfoTask.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RefusedCommand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegisterPCTask.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SubPollingTask.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TaskBase.cpp
)
target_link_libraries(tw_rizazoru PUBLIC Poco::Net Poco::NetSSL PRIVATE dxlock twqz_clock)

twqz_add_test(tw_rizazoru_task_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/AgentFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ApplicationTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ExchangeTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/PollingTest.cpp
    ${PROJECT_SOURCE_DIR}/proj_rizazoru/src_common/config/tests/ConfigFixture.cpp
  LIBS tw_rizazoru twqz_test_world twqz_test_server twqz_clock)

# The report cycle and the local watch on the simulated world, with the test server and a second lock holder.
twqz_add_test(tw_rizazoru_watch_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/AgentFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/LocalWatchTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/RemoteSelfCalibrationTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ReportCycleTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/WatchFixture.cpp
    ${PROJECT_SOURCE_DIR}/proj_rizazoru/src_common/config/tests/ConfigFixture.cpp
    ${PROJECT_SOURCE_DIR}/proj_rizazoru/src_common/device/tests/DeviceTestSupport.cpp
    ${PROJECT_SOURCE_DIR}/proj_rizazoru/src_common/device/tests/G5TestWorlds.cpp
    ${PROJECT_SOURCE_DIR}/src_twcommon/tests/ProfileFiles.cpp
  LIBS tw_rizazoru twqz_sim_world twqz_test_server twqz_clock twqzsim dxlock twcommon PkgConfig::TW_RIZAZORU_LCMS2)
if(TARGET tw_rizazoru_watch_tests)
  # The self-calibration monitors of the monitor-control tests and the profile library's sample policy.
  target_include_directories(tw_rizazoru_watch_tests PRIVATE ${PROJECT_SOURCE_DIR}/proj_rizazoru/src_common/device
    ${PROJECT_SOURCE_DIR}/src_twcommon/tests)
  target_compile_definitions(tw_rizazoru_watch_tests PRIVATE DXLOCK_PEER_PATH="$<TARGET_FILE:dxlock_peer>")
  # Display profiles are assigned and read through the helper tool beside the tests.
  add_dependencies(tw_rizazoru_watch_tests dxlock_peer twsubprocess)
endif()
