# Measurement: the measurement commands, their job and worker thread, and the measurement sequence.
target_sources(tw_procs_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MonitorMeasurer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MeasurementProc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWDoMeasurement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWMeasurementEnd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWCancelMeasurement.cpp
)
target_link_libraries(tw_procs_core PUBLIC dxc meterhub twqz_clock)
# The sequence's tone-curve and gray-balance arithmetic lives in the calibration objects. An
# archive of them lets everything that links these objects alone (the tests) find it, while the
# plug-in, which takes those objects directly, pulls nothing from it twice.
if(NOT TARGET tw_procs_calc_archive)
  add_library(tw_procs_calc_archive STATIC $<TARGET_OBJECTS:tw_procs_calc>)
  target_link_libraries(tw_procs_calc_archive PUBLIC huecalc dxc)
endif()
target_link_libraries(tw_procs_core PUBLIC tw_procs_calc_archive)
