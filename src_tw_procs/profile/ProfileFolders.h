// Turns a client's profile name into a file of the user's or the system's profile folder, and writes profiles safely.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Clients name a profile by its base file name ("Display.icc"), or by a path as the profile
// list gives it, accepted only when it resolves (links followed) inside a profile folder. A
// name with "." or "..", a NUL or another extension than .icc or .icm is refused, and a
// symbolic link of a base name is never followed.
class ProfileFolders {
public:
    // Larger files are not read as profiles.
    static constexpr std::uint64_t kMaxProfileBytes = 64u * 1024u * 1024u;

    static bool isValidName(const std::string& name);
    // The regular file of that name in the user's folder, else in the system's, no larger than
    // kMaxProfileBytes; empty when there is none.
    static std::string findReadable(const std::string& name);
    // Where a profile of that name is written: the user's folder. Empty when the name is refused,
    // the folder is unavailable, or something other than a regular file has that name.
    static std::string writablePath(const std::string& name);
    // The whole file through a temporary file in the same folder and a rename.
    static bool writeAtomically(const std::string& path, const unsigned char* bytes, std::size_t length);
};
