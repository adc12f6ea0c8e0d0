// Writes a whole file through a temporary beside it and a rename, so the target is never half-written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace profilekit {

class AtomicFile {
public:
    // Throws ProfileKitException: IccProfErrFolderNotFound when the folder is
    // missing, IccProfErrWrite for any other failure (target left as it was).
    static void write(const std::string& path, const std::vector<uint8_t>& bytes);
    // The whole file; throws IccProfErrOpen when it cannot be read or exceeds maxBytes.
    static std::vector<uint8_t> read(const std::string& path, size_t maxBytes);
};

} // namespace profilekit
