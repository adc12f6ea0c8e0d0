// A library the plug-in loads at run time; the process-wide override of the folder it is loaded from.
#pragma once

#include <string>

class DllModule {
public:
    virtual ~DllModule();

    // From now on libraries are loaded from path instead of the folder their
    // caller names. Always true.
    static bool SetDeviceLibrariesDirectoryPath(const std::string& path);

    // Empty unless set above; set before any library is loaded.
    static std::string libsDirPath;

protected:
    DllModule();

    void* handle_; // null while no library is open
};
