# The agent's notifications and host observer, the server's data objects and the agent's result codes.
target_sources(tw_rizazoru PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Monitor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorObserver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PCInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlatformValues.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RemoteCommand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SelfCalibrationResult.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SelfCalibrationResultObject.cpp
)
# The machine's interface addresses for the PC information.
target_link_libraries(tw_rizazoru PRIVATE Poco::Net)

twqz_add_test(tw_rizazoru_data_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/MonitorObserverTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/MonitorTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/PCInfoTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/RemoteCommandTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ResultCodesTest.cpp
  LIBS tw_rizazoru twqz_test_world)
