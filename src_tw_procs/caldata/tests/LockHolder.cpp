/*
 * Forks a child process that takes the long lock and reports to the parent over two pipes. The
 * constructor blocks until the child has sent its lock result. The child then waits on the other
 * pipe until release() closes the parent's end, unlocks and sends a second result. The destructor
 * calls release() and then reaps the child.
 */
#include "caldata/tests/LockHolder.h"

#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "dxlock/dxlock.h"

namespace {

bool readAll(int fd, void* data, size_t n)
{
    char* p = static_cast<char*>(data);
    while (n > 0) {
        ssize_t r = read(fd, p, n);
        if (r <= 0)
            return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

void writeAll(int fd, const void* data, size_t n)
{
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t r = write(fd, p, n);
        if (r <= 0)
            return;
        p += r;
        n -= static_cast<size_t>(r);
    }
}

} // namespace

LockHolder::LockHolder(const std::string& serial, const std::string& product)
{
    int down[2];
    int up[2];
    if (pipe(down) != 0 || pipe(up) != 0)
        throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ < 0)
        throw std::runtime_error("fork");
    if (pid_ == 0) {
        // Without this close the child would hold a write end of its own pipe, and the read below
        // would never see end of file.
        close(down[1]);
        close(up[0]);
        DXLInit();
        int32_t r = DXLLongProcLock("Other", serial.c_str(), product.c_str());
        writeAll(up[1], &r, sizeof r);
        char c;
        while (read(down[0], &c, 1) > 0) {
        }
        r = r == DXL_OK ? DXLLongProcUnlock("Other", serial.c_str(), product.c_str()) : DXL_ERR_FAILED;
        writeAll(up[1], &r, sizeof r);
        DXLRelease();
        _exit(0);
    }
    close(down[0]);
    close(up[1]);
    toChild_ = down[1];
    fromChild_ = up[0];
    if (!readAll(fromChild_, &lockResult_, sizeof lockResult_))
        lockResult_ = DXL_ERR_FAILED;
}

int32_t LockHolder::release()
{
    // A second call finds toChild_ at -1 and answers this failure without touching the pipe.
    int32_t r = DXL_ERR_FAILED;
    if (toChild_ >= 0) {
        close(toChild_);
        toChild_ = -1;
        if (!readAll(fromChild_, &r, sizeof r))
            r = DXL_ERR_FAILED;
    }
    return r;
}

LockHolder::~LockHolder()
{
    release();
    if (fromChild_ >= 0)
        close(fromChild_);
    int status = 0;
    if (pid_ > 0)
        waitpid(pid_, &status, 0);
}
