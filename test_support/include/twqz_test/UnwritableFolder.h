// Makes a folder that nobody can add a file to, root included, for one scope.
#pragma once
#include <string>

namespace twqz_test {

// Read-only permissions, and for root, who passes those, the file system's immutable flag. Both are taken
// off again when it goes.
class UnwritableFolder {
public:
    explicit UnwritableFolder(std::string folder);
    ~UnwritableFolder();
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

    // Whether a file can really not be made there (false where the file system has no immutable flag and the
    // test runs as root).
    bool holds() const;

private:
    std::string folder_;
    bool immutable_ = false;
};

} // namespace twqz_test
