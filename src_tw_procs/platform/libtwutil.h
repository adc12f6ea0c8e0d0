// Lower tier of the plug-in's platform layer: processes from /proc, the XDG autostart entry, the desktop opener,
// permissions.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// One-byte results: non-zero is true.
extern "C" {
unsigned char TWUTIL_TerminateTW5Agent(void);
unsigned char TWUTIL_CheckTintwiseIsRunning(void);
unsigned char TWUTIL_Checki1ProfilerApplicationIsRunning(void);
unsigned char TWUTIL_LaunchTintwiseDummy(void);
unsigned char TWUTIL_TerminateTintwiseDummy(void);
unsigned char TWUTIL_FTDIKextLoad(void);
unsigned char TWUTIL_FTDIKextUnload(void);
unsigned char TWUTIL_SetLoginItem(bool add, const char* name, const char* path);
unsigned char TWUTIL_IsRunningMonotintPro(void);
unsigned char TWUTIL_IsMissionControlUsingSeparateWorkSpaces(void);
}

namespace twutil {

// The deployment's identifiers. On this platform an application is known by
// its executable's file name; each can be moved by one environment variable
// (named beside its default in the source) so tests use their own.
std::string productApplicationId();
std::string previousAgentId();
std::string otherProductId();
std::string otherProductSemaphoreName();

// Where the product's placeholder application sits: the "Resources" folder
// beside the executable's folder, then "Tintwise.app".
std::string placeholderPath();

// One process of the system as /proc shows it.
struct ProcessInfo {
    pid_t pid = 0;
    uid_t uid = 0;    // real user
    std::string exe;  // resolved executable path; empty when not readable
    std::string name; // the kernel's short name (at most 15 characters)
};
std::vector<ProcessInfo> listProcesses();

// The file name of a process's executable, else its short name.
std::string applicationId(const ProcessInfo& p);

// Sends signal to every process of user uid running executable path, except
// the process self and pid 0; the number signalled.
int signalSameExecutable(const std::string& path, pid_t self, uid_t uid, int signal);

// Runs program (found on PATH when it has no "/") with args, no shell, and
// waits for it. False when it cannot be started or does not exit with 0.
bool runAndWait(const std::string& program, const std::vector<std::string>& args);

// The autostart entry of a login item name: <config>/autostart/<name, spaces
// as "-">.desktop, under XDG_CONFIG_HOME or ~/.config.
std::string autostartEntryPath(const std::string& name);

// Result codes of setFilePermission.
enum PermissionResult {
    PermissionChanged = 0,
    PermissionBadMode = 1,     // not an octal or symbolic chmod mode
    PermissionRefusedPath = 2, // outside the data folders, a symbolic link, a file of several links, or not found
    PermissionFailed = 3,      // the change itself failed
};
// The permission bits mode gives a file whose bits are now current, as chmod
// reads it (octal, or symbolic like "a+rw,g-x"); false for an unreadable mode.
bool applyModeText(const std::string& mode, mode_t current, bool directory, mode_t& out);
// The resolved path of an absolute path that lies strictly inside one of folders,
// with no symbolic link on the way; "" otherwise.
std::string resolvedInsideFolders(const std::string& path, const std::vector<std::string>& folders);
// Changes the bits of a file or folder inside one of folders (no symbolic link on the
// way, a file of one link only), checked and changed on the file opened; never adds
// setuid, setgid or world-write.
PermissionResult setFilePermission(const std::string& path, const std::string& mode,
                                   const std::vector<std::string>& folders);
// The folders setFilePermission accepts: the "VORA" folders of the common and
// the user application data.
std::vector<std::string> permissionFolders();

} // namespace twutil
