/*
 * Opens the display query library with dlopen and fills the function pointers with dlsym, behind
 * one shared object made on first use. The constructor must open the library before it looks up
 * names, and a failed open throws out of it. A missing function does not throw: its pointer stays
 * null, and complete() reports it.
 */
#include "utility/DllLibscrquery2.h"

#include <dlfcn.h>

#include <memory>
#include <mutex>

#include "ModuleDirectories.h"
#include "utility/load_dll_exception.h"

const char* const DllLibscrquery2::kFileName = "libscrquery2.so";

namespace {

// Guards the making and destroying of g_inst, not the calls made later through the reference that
// Inst() returns.
std::mutex g_instLock;
std::unique_ptr<DllLibscrquery2> g_inst;

template <typename Fn>
void lookUp(void* handle, const char* name, Fn& out)
{
    // dlsym gives null for an unknown name.
    out = reinterpret_cast<Fn>(::dlsym(handle, name));
}

} // namespace

DllLibscrquery2& DllLibscrquery2::Inst()
{
    std::lock_guard<std::mutex> guard(g_instLock);
    if (!g_inst)
        g_inst.reset(new DllLibscrquery2()); // a throw leaves it unmade for the next call
    return *g_inst;
}

void DllLibscrquery2::Release()
{
    std::lock_guard<std::mutex> guard(g_instLock);
    // References obtained from Inst() before this are invalid afterwards.
    g_inst.reset();
}

DllLibscrquery2::DllLibscrquery2()
{
    initModule(kFileName, GetStandardLibsDirectory(), RTLD_LAZY);
    lookUp(handle_, "SqSupportsScreen", SqSupportsScreen);
    lookUp(handle_, "SqFindScreens", SqFindScreens);
    lookUp(handle_, "SqGetScreenAtIndex", SqGetScreenAtIndex);
    lookUp(handle_, "SqGetScreenBounds", SqGetScreenBounds);
    lookUp(handle_, "SqGetScreenColorDepth", SqGetScreenColorDepth);
    lookUp(handle_, "SqGetScreenEdid", SqGetScreenEdid);
    lookUp(handle_, "SqGetEdidProductName", SqGetEdidProductName);
    lookUp(handle_, "SqGetEdidManufacturer", SqGetEdidManufacturer);
    lookUp(handle_, "SqReleaseScreens", SqReleaseScreens);
}

bool DllLibscrquery2::complete() const
{
    return SqSupportsScreen && SqFindScreens && SqGetScreenAtIndex && SqGetScreenBounds && SqGetScreenColorDepth &&
           SqGetScreenEdid && SqGetEdidProductName && SqGetEdidManufacturer && SqReleaseScreens;
}

void DllLibscrquery2::initModule(const std::string& name, const std::string& folder, int flags)
{
    std::string path = name;
    // With libsDirPath "/opt/libs" the path is "/opt/libs/libscrquery2.so". A bare name, having no
    // slash, makes dlopen search the system's library paths.
    if (!DllModule::libsDirPath.empty())
        path = DllModule::libsDirPath + "/" + name;
    else if (!folder.empty())
        path = folder + "/" + name;
    handle_ = ::dlopen(path.c_str(), flags);
    if (!handle_)
        throw load_dll_exception();
}
