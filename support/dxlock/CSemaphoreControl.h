// One lock semaphore of one kind for one name pair, as this process sees it.
#pragma once
#include <mutex>
#include <string>

#include "DetailError.h"

class CSemaphoreControl {
public:
    CSemaphoreControl() = default;
    // Closes: counts this process out of the lock file and, when it was the
    // last one and the semaphore is idle, removes the semaphore and the file.
    virtual ~CSemaphoreControl();
    CSemaphoreControl(const CSemaphoreControl&) = delete;
    CSemaphoreControl& operator=(const CSemaphoreControl&) = delete;

    // Opens the semaphore (counted in its lock file); returns its id or -1.
    int CreateNewSemaphore(const std::string& a, const std::string& b, const char* kind, DetailError& detail);
    // 0 when taken, -2 when busy and not waiting, -1 on failure.
    int WaitSemaphore(const std::string& a, const std::string& b, const char* kind, signed char wait,
                      DetailError& detail);
    // Gives the semaphore back; only when this process holds it.
    bool ReleaseSemaphore();

    static int LoadNumberFromFile(int fd);
    static bool WriteNumberToFile(int fd, int count);
    // The shared user-data folder, created when missing; empty when unusable.
    static std::string GetSharedUserDataFolderPath();

private:
    void forget(int id);

    std::mutex mutex_;
    int semId_ = -1;
    std::string lockFilePath_;
};
