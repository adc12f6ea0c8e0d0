# The framework's monitor commands ("FlexDx...") over the monitor-control library.
target_sources(ovstd PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AdjustmentCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ColourCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorFailure.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorFunction.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorProcs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorReply.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorRequest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PanelCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SelfCalibrationCommands.cpp
)
target_link_libraries(ovstd PRIVATE dxc)
