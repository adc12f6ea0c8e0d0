# Devices: the monitors and colour sensors the framework drives.
target_sources(ovstd PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ColorSensor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ColorSensorManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Monitor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorManager.cpp
)
target_link_libraries(ovstd PUBLIC dxc meterhub)
