// What the system asks of the operating system beside colour management:
// system UI around full-screen patches, idle timer, session, user and rights,
// accessibility and opening files.
//
// On Linux there is no menu bar, Dock, system UI mode, universal-access
// preferences or workspace to open files through: those calls keep their
// bookkeeping (and their main-thread hand-over) but change nothing, and the
// ones with a result report failure (false, 0 or 1.0), as documented below.
#pragma once
#include <string>

#include <sys/types.h>

namespace vora {

// On the main thread (see MainThread.h); the caller waits. Records the saved
// UI state and that the UI is hidden; nothing on screen changes here.
void HideSystemUI();
// Puts back what HideSystemUI saved; repeating it repeats the first restore.
void RestoreSystemUI();
// Whether HideSystemUI ran and no RestoreSystemUI has run since.
bool IsSystemUIHidden();
// False: there is no front process to become.
bool SetFrontCurrentProcess();
void HideIMEBar();
void RestoreIMEBar();
void DisablePowerManagementSetting();
void RestorePowerManagementSetting();
// Nothing to report activity to; does nothing.
void ResetSystemIdleTimer();
// False: there is no session dictionary.
bool IsSessionOnConsole();

uid_t GetUserID();
// The real user's login name; "" when it has none.
std::string GetLoginName();
// Size query: a null buffer stores the length + 1; a buffer gets the name only
// when *length is at least the length + 1. False without a length pointer.
bool GetLoginName(char* buffer, unsigned long* length);
// Effective user 0, or one of the first 16 supplementary groups is an
// administrators' group ("admin", or Linux's "sudo" and "wheel").
bool HasAdminAuthority();

// 0: no display accessibility setting is read on this platform.
int GetUniversalAccessSetting();
// False: nothing to open.
bool OpenUniversalAccessPreferencesPanel();
bool OpenFileUsingDefaultApplication(const char* path);

} // namespace vora

extern "C" {
// 1.0: no window-system screen reports a resolution here.
double OCIGetScreenScaleFactor(unsigned display);
// False: there is no Dock (and so it was not hiding).
bool OCIEnableAutoHidingDock(bool hide);
// False: no login items.
bool OCIRegisterForLoginItems();
int OCIGetUniversalAccessSetting();
bool OCIOpenFileUsingDefaultApplication(const char* path);
// False: no AppleScript on this platform; *result is left alone.
bool ExecuteAppleScript(void* script, void** result);
bool ExecuteAppleScriptWithSource(const char* source, void** result);
}
