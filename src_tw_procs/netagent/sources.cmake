# The network agent bridge: runs, pauses, resumes and stops the agent in the core, saves its
# settings files, forwards its events and takes the lock shared with the other product.
target_sources(tw_procs_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BridgeArgs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWDIExitRizAzoru.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWDILockMonotintPro.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWDIPauseRizAzoru.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWDIResumeRizAzoru.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWDIRunRizAzoru.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWDIUnlockMonotintPro.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWSaveNetworkSettingFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RizAzoruBridge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RizAzoruObserver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RizAzoruPaths.cpp
)
target_link_libraries(tw_procs_core PUBLIC tw_rizazoru)
