# Display ICC profiles: reading targets, building profiles, and the profile commands.
target_sources(tw_procs_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWCreateAndApplyProfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWGetCMMs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWGetICCProfileData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWGetICCProfileDesc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWGetICCProfiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWRemoveProfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ICCProfileInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IccProfHelpers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfileBytes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfileFolders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfileList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfileScreens.cpp)
target_link_libraries(tw_procs_core PUBLIC profilekit huecalc)
