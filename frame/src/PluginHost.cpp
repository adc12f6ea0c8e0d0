/*
 * Finds the shared libraries in the plug-in folder, opens them in name order and keeps their entry
 * points for the rest of the frame. Folder and files pass a type and permission check before
 * anything is opened. The list is shared under one lock, and readers get a copy. The entry points
 * in such a copy work only until ReleasePlugins closes the libraries, so their users must be
 * finished by then. Loading appends to the list, and only releasing empties it.
 */
#include "PluginHost.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "vora/Folders.h"

namespace {

std::mutex g_pluginsLock;
std::vector<PluginDllData> g_plugins;

bool endsWith(const std::string& text, const std::string& end)
{
    // The size test comes first because the subtraction would wrap for a shorter text.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Code that others can change is not run.
bool safeToLoad(const std::string& path, bool folder)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return false;
    if (folder ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode))
        return false;
    // Either write bit is enough to refuse: mode 0775 fails, 0755 passes.
    if (info.st_mode & (S_IWGRP | S_IWOTH)) {
        std::fprintf(stderr, "plug-in %s %s is writable by other users: not loaded\n", folder ? "folder" : "file",
                     path.c_str());
        return false;
    }
    return true;
}

template <typename F>
F entry(void* handle, const char* name)
{
    // A name the library does not export gives null, so users of the list must test each entry
    // point.
    return reinterpret_cast<F>(::dlsym(handle, name));
}

} // namespace

std::string PluginFolder() { return vora::GetExecutableDirectory() + "/../plugins"; }

void LoadPlugins() { LoadPluginsFrom(PluginFolder()); }

void LoadPluginsFrom(const std::string& folder)
{
    if (!safeToLoad(folder, true))
        return;
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* item = ::readdir(dir))
            names.push_back(item->d_name);
        ::closedir(dir);
    }
    // The directory order is arbitrary here; name order gives a fixed one.
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        if (!endsWith(name, ".so"))
            continue;
        std::string path = folder + "/" + name;
        if (!safeToLoad(path, false))
            continue;
        // Lazy binding: a function the library lacks may show only when it is first called.
        void* handle = ::dlopen(path.c_str(), RTLD_LAZY);
        if (!handle) {
            std::fprintf(stderr, "plug-in %s does not load: %s\n", path.c_str(), ::dlerror());
            continue;
        }
        PluginDllData data;
        data.handle = handle;
        data.createProcs = entry<OVFramePluginCreateProcsFunc>(handle, OVFRAME_PLUGIN_CREATE_PROCS);
        data.deleteProcs = entry<OVFramePluginDeleteProcsFunc>(handle, OVFRAME_PLUGIN_DELETE_PROCS);
        data.willProc = entry<OVFramePluginWillProcFunc>(handle, OVFRAME_PLUGIN_WILL_PROC);
        data.willProcBytes = entry<OVFramePluginWillProcBytesFunc>(handle, OVFRAME_PLUGIN_WILL_PROC_BYTES);
        data.didProc = entry<OVFramePluginDidProcFunc>(handle, OVFRAME_PLUGIN_DID_PROC);
        data.didProcBytes = entry<OVFramePluginDidProcBytesFunc>(handle, OVFRAME_PLUGIN_DID_PROC_BYTES);
        // Exporting only the bytes or did entry points is not enough to stay loaded.
        if (!data.createProcs && !data.deleteProcs && !data.willProc) {
            ::dlclose(handle);
            continue;
        }
        // Taken for the append alone, so the library's initialisers in dlopen run without the
        // lock.
        std::lock_guard<std::mutex> hold(g_pluginsLock);
        g_plugins.push_back(data);
    }
}

void ReleasePlugins()
{
    std::vector<PluginDllData> plugins;
    {
        // The list is emptied under the lock and the libraries are closed after it, so their
        // clean-up code does not run while it is held.
        std::lock_guard<std::mutex> hold(g_pluginsLock);
        plugins.swap(g_plugins);
    }
    for (const auto& plugin : plugins)
        ::dlclose(plugin.handle);
}

std::vector<PluginDllData> GetPluginDlls()
{
    std::lock_guard<std::mutex> hold(g_pluginsLock);
    return g_plugins;
}
