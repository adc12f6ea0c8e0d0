# The Flex server: mediator, dispatch, the mediator manager and the built-in commands.
target_sources(ovstd PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ApplicationProcs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Authorize.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ColorSensorProcs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Exit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexEcho.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexEchoDelay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexMediator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexMediatorManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexMediatorParamsFactory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MediatorSweeper.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorProcs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UtilProcs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Version.cpp
)
