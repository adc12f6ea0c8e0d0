// Standard folders, the running module's folders and small path operations.
//
// Every standard folder maps to a Linux folder and can be moved by one
// environment variable (absolute paths only; an empty or relative value is
// ignored), so that tests run in a private folder:
//
//   GetUserDirectory                   TWQZ_HOME             $HOME, else the password entry
//   GetTemporaryDirectory              TMPDIR                /tmp
//   GetUserPreferencesDirectory        XDG_CONFIG_HOME       <user>/.config
//   GetUserApplicationDataDirectory    XDG_DATA_HOME         <user>/.local/share
//   GetDesktopDirectory                XDG_DESKTOP_DIR       <user>/Desktop
//   GetUserICCProfilesDirectory        TWQZ_USER_ICC_DIR     <user>/.local/share/icc
//   GetCommonICCProfilesDirectory      TWQZ_COMMON_ICC_DIR   /usr/share/color/icc
//   GetCommonApplicationDataDirectory  TWQZ_COMMON_DATA_DIR  /var/lib
//
// <user> is GetUserDirectory(). A missing folder is created (the user's home
// itself never is); the empty string means it could not be found or created.
#pragma once
#include <string>

namespace vora {

std::string GetTemporaryDirectory();
std::string GetUserDirectory();
std::string GetUserICCProfilesDirectory();
std::string GetCommonICCProfilesDirectory();
std::string GetUserPreferencesDirectory();
std::string GetUserApplicationDataDirectory();
std::string GetCommonApplicationDataDirectory();
std::string GetDesktopDirectory();
// <application data>/VORA/db, each level created as it is appended; the path
// is returned even when creating failed, "" when the data folder is not found.
std::string GetVORAUserDBDirectory();
std::string GetVORADBDirectory();

// The running module is its bundle when the executable sits in
// "<name>.app/Contents/MacOS", else the executable itself.
// The bundle's Contents/MacOS, or the executable's folder.
std::string GetExecutableDirectory();
// The folder that holds the bundle or the executable.
std::string GetModuleDirectory();
// The bundle's or executable's name without its extension.
std::string GetModuleName();

// One folder with the permission bits 0766 (less the umask); true when it was created.
bool MakeDirectory(const std::string& path);
// After the last backslash, else after the last "/", else the whole path.
std::string GetLastPathComponent(const std::string& path);
// Before that same separator; the whole path when there is none.
std::string RemoveLastPathComponent(const std::string& path);

} // namespace vora
