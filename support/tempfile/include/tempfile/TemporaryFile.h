// A save's temporary file beside its target, locked while the save holds it, so that those a killed save left can be
// found and removed.
#pragma once

#include <cstddef>
#include <string>

namespace twqz {

// The temporary is "<target>.XXXXXX" (six letters or digits). Its lock is an flock on the open file: it goes
// with the process that made it, however that process ends, so an unlocked temporary belongs to no save.
class TemporaryFile {
public:
    // Creates the temporary of target with mode 0600 and locks it: its descriptor (close-on-exec), with
    // its name in *name; -1 with errno set when none could be made. The lock lasts until the descriptor
    // is closed, so a save renames the temporary into place before it closes it.
    static int create(const std::string& target, std::string* name);

    // Removes from folder every temporary of a profile ("<name>.icc.XXXXXX" or "<name>.icm.XXXXXX", a
    // regular file) that no process holds; one a running save holds stays. The number removed.
    static std::size_t removeStale(const std::string& folder);

    // Removes every temporary of target ("<target>.XXXXXX", a regular file) that no process holds, as
    // removeStale does for profiles. The number removed.
    static std::size_t removeStaleOf(const std::string& target);

    // Removes every temporary of any file ("<name>.XXXXXX", a regular file) in folder that no process holds:
    // for a folder whose files are all this system's own. The number removed.
    static std::size_t removeStaleIn(const std::string& folder);

    // Whether a file name has the form of a profile's temporary.
    static bool isProfileTemporary(const std::string& fileName);
    // Whether a file name is that of a temporary of the file named targetName.
    static bool isTemporaryOf(const std::string& fileName, const std::string& targetName);
};

} // namespace twqz
