# The agent's settings files, its option record and its version.
target_sources(tw_rizazoru PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Application.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Config.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Connection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DetailConfig.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Proxy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SettingsFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SettingsFileWriters.cpp
)
target_link_libraries(tw_rizazoru PRIVATE tempfile)

twqz_add_test(tw_rizazoru_config_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/ConfigFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/DetailConfigTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/SettingsFilesTest.cpp
  LIBS tw_rizazoru twqz_test_world)

# The settings fixture that the config, api and task tests share, built once.
twqz_add_test_helpers(tw_rizazoru_config_fixture SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ConfigFixture.cpp
  LIBS tw_rizazoru twqz_test_world)
