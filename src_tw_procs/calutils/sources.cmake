# Calibration utilities: LUT reads, curves in Flex arrays, the front-sensor white.
target_sources(tw_procs_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CalibrationUtils.cpp
)
target_link_libraries(tw_procs_core PUBLIC dxc meterhub twqz_clock)
