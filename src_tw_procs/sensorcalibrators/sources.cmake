# Calibration engines of the built-in sensors: the integrated front sensor and the swing sensor.
target_sources(tw_procs_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MonitorCalibratorG2Sensor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorCalibratorIFSv3Sensor.cpp
)
target_link_libraries(tw_procs_core PUBLIC dxc huecalc twqz_clock)
# The engines' arithmetic is in the calibration objects; see measurement/sources.cmake.
if(NOT TARGET tw_procs_calc_archive)
  add_library(tw_procs_calc_archive STATIC $<TARGET_OBJECTS:tw_procs_calc>)
  target_link_libraries(tw_procs_calc_archive PUBLIC huecalc dxc)
endif()
target_link_libraries(tw_procs_core PUBLIC tw_procs_calc_archive)
