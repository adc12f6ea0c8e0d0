# Validation: the validators a validation job runs (sensor preparation, RGB patches) and the RGB ideal-value commands.
target_sources(tw_procs_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MonitorValidator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorRGBValidator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IccProfGetCHAD.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RGBPatchIdealValues.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWValidationCalcRGBPatchIdealValues.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWValidationCalcRGBPatchIdealValuesWithoutAppliedProfile.cpp
)
target_link_libraries(tw_procs_core PUBLIC dxc meterhub profilekit huecalc twqz_clock tseq2)
# The Bradford adaptation comes from the calibration objects' colour utilities (see measurement/sources.cmake).
if(NOT TARGET tw_procs_calc_archive)
  add_library(tw_procs_calc_archive STATIC $<TARGET_OBJECTS:tw_procs_calc>)
  target_link_libraries(tw_procs_calc_archive PUBLIC huecalc dxc)
endif()
target_link_libraries(tw_procs_core PUBLIC tw_procs_calc_archive)
