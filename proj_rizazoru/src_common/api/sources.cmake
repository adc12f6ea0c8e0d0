# The server protocol's request, response and command bases and the register-PC request, response and command.
target_sources(tw_rizazoru PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CommandBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LogText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegisterPCCommand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegisterPCRequest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegisterPCResponse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RequestBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResponseBase.cpp
)
target_link_libraries(tw_rizazoru PUBLIC Poco::Net)

twqz_add_test(tw_rizazoru_api_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/RequestResponseTest.cpp
    ${PROJECT_SOURCE_DIR}/proj_rizazoru/src_common/config/tests/ConfigFixture.cpp
  LIBS tw_rizazoru twqz_test_world)
