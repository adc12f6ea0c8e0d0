# The server protocol's request, response and command bases, the register-PC request, response and command,
# the client-report request and response, the remote-command executors and the PC-information command.
target_sources(tw_rizazoru PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AssetInfoCommand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CancelCommand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClientReportCommand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClientReportRequest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClientReportResponse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CommandBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LogText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NullCommand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PCInfoCommand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PostProcessCommand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PreProcessCommand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegisterPCCommand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegisterPCRequest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegisterPCResponse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RequestBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResponseBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SelfCalibrationStatusCommand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UploadMonitorInfoCommand.cpp
)
# The report's screen resolution comes from the profile library.
target_link_libraries(tw_rizazoru PUBLIC Poco::Net PRIVATE twcommon twqz_clock)

twqz_add_test(tw_rizazoru_api_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/ClientReportTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/RequestResponseTest.cpp
    ${PROJECT_SOURCE_DIR}/proj_rizazoru/src_common/config/tests/ConfigFixture.cpp
  LIBS tw_rizazoru twqz_sim_world)

# The remote-command executors on the simulated world; profiles are read back with LittleCMS.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TW_RIZAZORU_LCMS2 REQUIRED IMPORTED_TARGET lcms2)
twqz_add_test(tw_rizazoru_command_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/ExecutorFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ExecutorTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/G5CommandsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/SelfCalibrationCommandsTest.cpp
    ${PROJECT_SOURCE_DIR}/proj_rizazoru/src_common/device/tests/DeviceTestSupport.cpp
    ${PROJECT_SOURCE_DIR}/proj_rizazoru/src_common/device/tests/G5TestWorlds.cpp
    ${PROJECT_SOURCE_DIR}/src_twcommon/tests/ProfileFiles.cpp
  LIBS tw_rizazoru twqz_sim_world twqzsim twdata PkgConfig::TW_RIZAZORU_LCMS2)
if(TARGET tw_rizazoru_command_tests)
  target_include_directories(tw_rizazoru_command_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/proj_rizazoru/src_common/device ${PROJECT_SOURCE_DIR}/src_twcommon/tests)
  # The profile library assigns display profiles through the built helper tool beside the tests.
  add_dependencies(tw_rizazoru_command_tests twsubprocess)
endif()
