// What the emulation 3D-LUT BeginCreation and CleanupCreation commands of every kind do alike.
#pragma once

#include <memory>

#include "emu3d/Emu3DProc.h"

class Emu3DJobCommands {
public:
    // Registers the job, answers its handle before anything of the request is read, then reads the
    // request and the monitor and starts the worker. A short request or a failing monitor read
    // leaves the job unstarted, to be cleaned up; nothing more is sent.
    static void beginCreation(std::unique_ptr<Emu3DProc> job, const unsigned char* data, unsigned long len);
    // Joins and frees the connection's job of that handle (of any kind); anything else is ignored,
    // and nothing is ever sent.
    static void cleanupCreation(void* mediator, const unsigned char* data, unsigned long len);
};
