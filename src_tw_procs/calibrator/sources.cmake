# Calibration engine: the in-house calibration sequence, its measurement primitives and monitor services.
target_sources(tw_procs_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MonitorCalibrator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorCalibratorServices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorCalibratorSteps.cpp
)
target_link_libraries(tw_procs_core PUBLIC dxc huecalc footmark twqz_clock)
# The engine's arithmetic is in the calibration objects; see measurement/sources.cmake.
if(NOT TARGET tw_procs_calc_archive)
  add_library(tw_procs_calc_archive STATIC $<TARGET_OBJECTS:tw_procs_calc>)
  target_link_libraries(tw_procs_calc_archive PUBLIC huecalc dxc)
endif()
target_link_libraries(tw_procs_core PUBLIC tw_procs_calc_archive)
