# The agent's logger, date-time texts, running-exchange flag and folders.
target_sources(tw_rizazoru PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ClientSession.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DateTimeText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileSystem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LogChannelSlot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Logger.cpp
)
# The monitor's clock record comes from the monitor-control library; the folders from the framework.
target_link_libraries(tw_rizazoru PUBLIC dxc PRIVATE ovstd)

twqz_add_test(tw_rizazoru_utils_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/DateTimeTextTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/FileSystemTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/LoggerTest.cpp
  LIBS tw_rizazoru twqz_test_world)
