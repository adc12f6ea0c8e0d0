// Replacing a file whole: the new bytes go into a locked temporary beside it, are flushed and renamed over it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace twqz {

class WholeFile {
public:
    // As a plain create would make it: 0666 less the process's umask.
    static constexpr mode_t kCreateMode = static_cast<mode_t>(-1);
    static constexpr gid_t kNoGroup = static_cast<gid_t>(-1);
    // ToDisk also survives a power loss; ForProcesses only a killed process (old or new, never part),
    // for state that does not outlive the machine, at a fraction of the cost.
    enum class Flush { ToDisk, ForProcesses };

    // Replaces path with the bytes: a reader, and a process killed at any point of the save, finds the old
    // file or the new one, never part of either. The file gets mode; with a group, it is given that group
    // first, and when it cannot be, the group bits of mode are dropped. Temporaries a killed save of the same
    // file left are removed first. False with errno set when the file could not be replaced: it is then as
    // it was.
    static bool replace(const std::string& path, const void* bytes, std::size_t size, mode_t mode,
                        gid_t group = kNoGroup, Flush flush = Flush::ToDisk);
    static bool replace(const std::string& path, const std::string& text, mode_t mode, gid_t group = kNoGroup,
                        Flush flush = Flush::ToDisk)
    {
        return replace(path, text.data(), text.size(), mode, group, flush);
    }

    // The mode of an existing regular file at path, else fallback.
    static mode_t modeOr(const std::string& path, mode_t fallback);
    // Flushes a folder's entries (a rename in it) to disk; false with errno set when it could not.
    static bool syncFolder(const std::string& folder);
    // The folder a path lies in ("." for a bare name).
    static std::string folderOf(const std::string& path);
};

} // namespace twqz
