// The loaded plug-ins: their loader handles and entry points, in load order.
#pragma once
#include <string>
#include <vector>

#include "ovframe/OVFramePlugin.h"

struct PluginDllData {
    void* handle = nullptr;
    OVFramePluginCreateProcsFunc createProcs = nullptr;
    OVFramePluginDeleteProcsFunc deleteProcs = nullptr;
    OVFramePluginWillProcFunc willProc = nullptr;
    OVFramePluginWillProcBytesFunc willProcBytes = nullptr;
    OVFramePluginDidProcFunc didProc = nullptr;
    OVFramePluginDidProcBytesFunc didProcBytes = nullptr;
};

// "<executable folder>/../plugins".
std::string PluginFolder();
// Loads every plug-in of PluginFolder().
void LoadPlugins();
// Loads the plug-ins of one folder, in name order: regular files ending in
// ".so" that neither they nor the folder let other users write; a file that
// does not open or exports none of the first three entry points is skipped.
void LoadPluginsFrom(const std::string& folder);
// Closes every plug-in and empties the list.
void ReleasePlugins();
std::vector<PluginDllData> GetPluginDlls();
