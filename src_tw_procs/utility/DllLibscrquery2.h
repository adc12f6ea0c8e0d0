// The display-enumeration library, loaded at run time from the libraries folder, and the nine functions the plug-in
// calls.
#pragma once

#include <string>

#include "DllModule.h"
#include "scrquery2/ScrQuery2.h"

class DllLibscrquery2 : public DllModule {
public:
    typedef unsigned char (*SupportsScreenFn)();
    typedef unsigned (*FindScreensFn)();
    typedef SqScreenRef (*GetScreenAtIndexFn)(unsigned);
    typedef SqRect (*GetScreenBoundsFn)(SqScreenRef);
    typedef unsigned (*GetScreenColorDepthFn)(SqScreenRef);
    typedef SqEdidRef (*GetScreenEdidFn)(SqScreenRef);
    typedef const char* (*GetEdidTextFn)(SqEdidRef);
    typedef void (*ReleaseScreensFn)();

    // The process-wide loader, made on first use; throws load_dll_exception
    // while the library cannot be opened (the next call tries again).
    static DllLibscrquery2& Inst();
    // Closes the library now; the next Inst() opens it again. For tests that
    // change the libraries folder.
    static void Release();

    // The file name the loader opens.
    static const char* const kFileName;

    bool isOpen() const { return handle_ != nullptr; }
    // All nine were found.
    bool complete() const;

    SupportsScreenFn SqSupportsScreen = nullptr;
    FindScreensFn SqFindScreens = nullptr;
    GetScreenAtIndexFn SqGetScreenAtIndex = nullptr;
    GetScreenBoundsFn SqGetScreenBounds = nullptr;
    GetScreenColorDepthFn SqGetScreenColorDepth = nullptr;
    GetScreenEdidFn SqGetScreenEdid = nullptr;
    GetEdidTextFn SqGetEdidProductName = nullptr;
    GetEdidTextFn SqGetEdidManufacturer = nullptr;
    ReleaseScreensFn SqReleaseScreens = nullptr;

private:
    DllLibscrquery2();

    // Opens name from DllModule::libsDirPath when set, else from folder,
    // else by the bare name; load_dll_exception when it cannot be opened.
    void initModule(const std::string& name, const std::string& folder, int flags);
};
