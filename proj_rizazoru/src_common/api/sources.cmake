# The server protocol's request, response and command bases the register-PC request, response and command, and the client-report request and response.
target_sources(tw_rizazoru PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ClientReportRequest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClientReportResponse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CommandBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LogText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PCInfoCommand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegisterPCCommand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegisterPCRequest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegisterPCResponse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RequestBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResponseBase.cpp
)
# The report's screen resolution comes from the profile library.
target_link_libraries(tw_rizazoru PUBLIC Poco::Net PRIVATE twcommon)

twqz_add_test(tw_rizazoru_api_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/ClientReportTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/RequestResponseTest.cpp
    ${PROJECT_SOURCE_DIR}/proj_rizazoru/src_common/config/tests/ConfigFixture.cpp
  LIBS tw_rizazoru twqz_sim_world)
