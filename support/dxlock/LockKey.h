// The System V key of a lock file's semaphore, derived from the file's identity.
#pragma once

#include <sys/ipc.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace dxlock {

// ftok keeps only 16 bits of the inode, so two lock files of one folder could
// share a semaphore, and removing one name's idle semaphore would pull it from
// under the other's holder. Mixing the whole device and inode numbers makes a
// shared key as unlikely as any 32-bit hash collision.
inline key_t LockKeyForFile(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return static_cast<key_t>(-1);
    std::uint64_t h =
        static_cast<std::uint64_t>(st.st_ino) ^ (static_cast<std::uint64_t>(st.st_dev) << 32) ^ 0x766f72612e6c6bULL;
    // splitmix64 finaliser
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebULL;
    h ^= h >> 31;
    auto key = static_cast<key_t>(static_cast<std::uint32_t>(h) & 0x7fffffffu);
    // Neither IPC_PRIVATE (0) nor the error value.
    return key == IPC_PRIVATE ? static_cast<key_t>(1) : key;
}

} // namespace dxlock
