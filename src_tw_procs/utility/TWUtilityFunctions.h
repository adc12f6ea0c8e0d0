// Helpers of the utility commands: picture-by-picture status and bounds, the display text, the reply and the document
// opener.
#pragma once

#include <string>
#include <vector>

#include "patch/TWPatchWindows.h" // OVFrameScreenBounds
#include "utility/DisplaysInfo.h"
#include "vora/FlexByteArray.h"

// 0 none, 1 two screens of a two-input monitor, 3 the same with separate
// workspaces, 4 two inputs and no screen attached.
int GetPbyPStatus(const char* serial, const char* product);
// That status; bounds (when given) get the combined rectangle of the two
// screens for status 1, else all 0.
int GetPbyPScreenBounds(const char* serial, const char* product, OVFrameScreenBounds* bounds);
// -1 on this platform; text is left alone.
int GetWindowsVersion(std::string& text);
// "[" + entries joined by ", " + "]", an entry "[manufacturer,product,resolution]".
std::string GetDisplaysInfoString(const std::vector<DisplaysInfo>& list);

// One bytes-form reply on the connection the command came from.
void SendUtilityReply(void* mediator, const std::string& name, const vora::FlexByteArray& body);

// The folders whose documents a front end may have opened: the system's data
// folders and its resources folder beside the executable folder.
std::vector<std::string> OpenableDocumentFolders();
// Opens a regular, non-executable file inside one of folders (resolved, no
// symbolic link on the way) with the desktop's standard opener, started
// without a shell. False when refused or when the opener fails.
bool OpenDocumentInFolders(const std::string& path, const std::vector<std::string>& folders);
