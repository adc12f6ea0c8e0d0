# The light booth: listing the light boxes and adjusting one to a target luminance on a job's worker.
target_sources(tw_procs_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWLightBoothBeginAdjustment.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWLightBoothCancelAdjustment.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWLightBoothCleanup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWLightBoothEndAdjustment.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWLightBoothGetDeviceList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWLightBoothSetup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LightBoothAdjustmentProc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LightBoothDeviceList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LightBoothJobs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LightBoothRetirement.cpp
)
target_link_libraries(tw_procs_core PUBLIC BoothDriver BoothTuner meterhub huecalc_records twqz_clock)
