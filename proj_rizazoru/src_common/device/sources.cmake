# Agent monitor control: controllers, the monitor list, record conversions.
target_sources(tw_rizazoru PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CodeTables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ColorModeIndex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataRecords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviceLog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DxErrorException.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LibraryRecords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorControl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorControlPending.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorControlUnsupportSelf.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResultCheck.cpp
)
target_link_libraries(tw_rizazoru PUBLIC dxc twbase)

twqz_add_test(tw_rizazoru_device_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/ConversionsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/DeviceTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/MonitorControlTest.cpp
  LIBS tw_rizazoru twqz_sim_world)
if(TARGET tw_rizazoru_device_tests)
  target_include_directories(tw_rizazoru_device_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  # Another process reads the monitor through the simulator's control tool.
  target_compile_definitions(tw_rizazoru_device_tests PRIVATE TWQZ_SIMCTL_PATH="$<TARGET_FILE:simctl>")
  add_dependencies(tw_rizazoru_device_tests simctl)
endif()
