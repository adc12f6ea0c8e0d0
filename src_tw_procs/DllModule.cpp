/*
 * Keeps one library handle per object, closed on destruction, and one folder path for the process.
 */
#include "DllModule.h"

#include <dlfcn.h>

std::string DllModule::libsDirPath;

DllModule::DllModule() : handle_(nullptr) {}

DllModule::~DllModule()
{
    if (handle_)
        dlclose(handle_);
}

bool DllModule::SetDeviceLibrariesDirectoryPath(const std::string& path)
{
    libsDirPath = path;
    return true;
}
