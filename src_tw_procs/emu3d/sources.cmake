# Emulation 3D-LUT: the jobs that compute emulation data for a monitor's 3D LUT (profile, device, film) on
# workers of their own, and the commands that create, free and apply them.
target_sources(tw_procs_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Emu3DCompleteMessage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Emu3DProc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Emu3DProfileProc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Emu3DDeviceProc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Emu3DFilmProc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Emu3DJobCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWEmu3DProfileBeginCreation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWEmu3DDeviceBeginCreation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWEmu3DFilmBeginCreation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWEmu3DProfileCleanupCreation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWEmu3DDeviceCleanupCreation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWEmu3DFilmCleanupCreation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWEmu3DFilmCheck3DLUTFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlexTWEmu3DApply.cpp
)
target_link_libraries(tw_procs_core PUBLIC vemu dxc twqz_clock)
