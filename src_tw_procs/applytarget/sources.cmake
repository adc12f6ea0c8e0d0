# Applying a monitor target and the HLG look-up table of its display profile.
target_sources(tw_procs_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ApplyTargetProfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWApplyTarget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HLGProfileTable.cpp)
# The HLG helper (LutHLG, GetIccProf3DLUTFromHLGSystemGamma) lives in the profile library.
target_link_libraries(tw_procs_core PUBLIC twcommon profilekit huecalc vemu dxc footmark twqz_clock)
