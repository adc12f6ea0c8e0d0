// Whole-file reads and crash-safe whole-file replacement (temporary file, fsync, rename).
#pragma once

#include <optional>
#include <string>

namespace twqz::sim {

class AtomicFile {
public:
    // The file's bytes, or nothing when it does not exist; other failures throw SimError(Io).
    static std::optional<std::string> read(const std::string& path);

    // Replaces `path` by `content`: a reader sees the old or the new file, never a part.
    // The caller holds the folder's FileLock when other writers may exist.
    static void replace(const std::string& path, const std::string& content);

    // Identity of the file's present version (inode, size, mtime); 0 when missing.
    static unsigned long long version(const std::string& path);
};

} // namespace twqz::sim
