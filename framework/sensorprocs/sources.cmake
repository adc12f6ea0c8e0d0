# The framework's measurement-device commands ("FlexMD...") over the measurement-device library.
target_sources(ovstd PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SensorArguments.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SensorCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SensorFailure.cpp
)
