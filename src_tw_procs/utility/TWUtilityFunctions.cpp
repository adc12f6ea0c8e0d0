/*
 * Works out how a monitor shown as two screens is arranged, formats the display list, sends reply
 * bytes and opens documents. The status combines the monitor's input-port count with the number of
 * screens the frame lists for its serial, and the bounds build on that status. The opener hands on
 * a file only after its path has resolved inside an allowed folder and its type has been checked.
 */
#include "utility/TWUtilityFunctions.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "ModuleDirectories.h"
#include "dxc/DxCtrl.h"
#include "ovframe/OVFrame.h"
#include "platform/TWUtilsMac.h"
#include "platform/libtwutil.h"

int GetPbyPStatus(const char* serial, const char* product)
{
    const unsigned ports = DxCtrlGetInputPortCount(serial, product);
    int screens = 0;
    // A null rectangle array asks for the count alone.
    OVFrameScreenGetScreenBoundsWithSerial(serial, nullptr, &screens);
    if (ports >= 2 && screens >= 2)
        return TW_IsMissionControlUsingSeparateWorkSpaces() ? 3 : 1;
    // Two inputs with exactly one screen is the ordinary case and gives 0; only no screen at all
    // gives 4.
    if (ports >= 2)
        return screens == 0 ? 4 : 0;
    return 0;
}

int GetPbyPScreenBounds(const char* serial, const char* product, OVFrameScreenBounds* bounds)
{
    const int status = GetPbyPStatus(serial, product);
    if (!bounds)
        return status;
    *bounds = OVFrameScreenBounds{0, 0, 0, 0};
    // Status 3 also stops here, so with separate workspaces the caller gets the zeroed rectangle.
    if (status != 1)
        return status;
    // The screens are counted afresh, as one may have gone since the status was taken; the bounds
    // then stay 0 although the status is 1.
    int count = 0;
    OVFrameScreenGetScreenBoundsWithSerial(serial, nullptr, &count);
    if (count < 2)
        return status;
    // Room for every screen the frame can list, in case one came meanwhile.
    std::vector<int> flat(static_cast<std::size_t>(std::max(count, 100)) * 4, 0);
    OVFrameScreenGetScreenBoundsWithSerial(serial, reinterpret_cast<int(*)[4]>(flat.data()), &count);
    // Each screen takes four ints, x, y, width and height, so the second one starts at index 4.
    const int* s0 = &flat[0];
    const int* s1 = &flat[4];
    const int* left = s0[0] < s1[0] ? s0 : s1;
    const int* right = left == s0 ? s1 : s0;
    // Only one screen's size is read, so the two halves are taken to be equal.
    const int w = left[2], h = left[3];
    const int minX = std::min(s0[0], s1[0]), maxX = std::max(s0[0], s1[0]);
    // Two 3840 x 1080 screens at (0, 0) and (0, 1080) tie on x, so left is the second one; 1080 -
    // 1080 gives y 0, and the height is 2160.
    if (w > h) { // two halves stacked
        bounds->x = minX;
        bounds->y = left[1] < right[1] ? left[1] : left[1] - h;
        bounds->width = w;
        bounds->height = 2 * h;
    } else { // side by side
        bounds->x = minX < maxX ? minX : minX - w;
        bounds->y = left[1];
        bounds->width = 2 * w;
        bounds->height = h;
    }
    return status;
}

int GetWindowsVersion(std::string&) { return -1; }

std::string GetDisplaysInfoString(const std::vector<DisplaysInfo>& list)
{
    std::string text = "[";
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i)
            text += ", ";
        text += "[" + list[i].manufacturer + "," + list[i].productName + "," + list[i].resolution + "]";
    }
    return text + "]";
}

void SendUtilityReply(void* mediator, const std::string& name, const vora::FlexByteArray& body)
{
    OVFrameFlexMediatorSendBytesAsync(mediator, name.c_str(), body.data(), static_cast<unsigned>(body.size()));
}

std::vector<std::string> OpenableDocumentFolders()
{
    std::vector<std::string> folders = twutil::permissionFolders();
    const std::string exe = GetExecutableDirectory();
    // With an empty folder name the entry would become "/../Resources", a folder under the root.
    if (!exe.empty())
        folders.push_back(exe + "/../Resources");
    return folders;
}

bool OpenDocumentInFolders(const std::string& path, const std::vector<std::string>& folders)
{
    namespace fs = std::filesystem;
    const std::string resolved = twutil::resolvedInsideFolders(path, folders);
    if (resolved.empty())
        return false;
    // A document, never something the opener would run.
    struct stat st;
    // One execute bit, for owner, group or others, is enough to refuse the file; folders and
    // devices fail the regular-file test.
    if (::stat(resolved.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)))
        return false;
    const std::string extension = fs::path(resolved).extension().string();
    // A desktop entry can start a program without having an execute bit, so the mode test alone
    // would let it through.
    if (extension == ".desktop")
        return false;
    return twutil::runAndWait("xdg-open", {resolved});
}
