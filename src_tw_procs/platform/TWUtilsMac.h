// Upper tier of the plug-in's platform layer: the bool functions the command handlers call.
#pragma once

extern "C" {
bool TerminateTW5Agent(void);
bool CheckTintwiseIsRunning(void);
bool Checki1ProfilerApplicationIsRunning(void);
bool LaunchTintwiseDummy(void);
bool TerminateTintwiseDummy(void);
bool FTDIKextLoad(void);
bool FTDIKextUnload(void);
// The product's login item, named after the edition.
bool TW_SetLoginItem(bool add);
// The semaphore shared with the other colour-adjustment product: true only
// when this process took it (and then holds it until unlocked).
bool TW_LockMonotintPro(void);
// Gives a held semaphore back; false when none is held.
bool TW_UnlockMonotintPro(void);
bool TW_IsMissionControlUsingSeparateWorkSpaces(void);
bool TW_IsIccProfileDefectOS(void);
// Ends other processes of this user running this very executable.
bool TW_TerminateExistedCore(void);
// False when refused (see twutil::setFilePermission) or failed.
bool TW_SetFilePermission(const char* path, const char* mode);
bool TW_NotifyAppStatus(unsigned int status);
}
