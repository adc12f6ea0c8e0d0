# Applying a monitor target and the HLG look-up table of its display profile.
target_sources(tw_procs_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ApplyTargetProfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWApplyTarget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HLGProfileTable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IccProfHLG3DLUT.cpp)
target_link_libraries(tw_procs_core PUBLIC profilekit huecalc vemu dxc footmark twqz_clock)
