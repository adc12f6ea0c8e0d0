/*
 * Gives the profile tests a simulated system: temporary folders, two displays and recorders for
 * what the code sends out. The constructor sets up the simulation and empties the shared static
 * lists, and the destructor empties the profile list and messages again, so tests don't see each
 * other's state. The two C functions stand in for the frame's screen calls. The remaining
 * functions pack requests in the order the reader expects and fetch recorded replies.
 */
#include "profile/tests/ProfileFixture.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ovframe/OVFrame.h"
#include "profile/ProfileList.h"
#include "profile/ProfileScreens.h"
#include "vora/ColorManagement.h"

std::vector<std::string> ScreenCalls::removed;

// The frame's screen functions over the simulated displays: the device id of screen "1" or
// "2" is the screen id itself; removing deletes the file, as the frame does.
extern "C" int OVFrameScreenGetDeviceID(const char* screenId, char out[256])
{
    // A null id is treated as empty and refused like an unknown one, leaving out untouched.
    const std::string id = screenId ? screenId : "";
    if (id != "1" && id != "2")
        return 0;
    std::strcpy(out, id.c_str());
    return 1;
}

extern "C" int OVFrameScreenRemoveProfile(const char* screenId, const char* profilePath)
{
    // Recorded before the removal, as screen id, space and path, so a call counts even if there
    // was no file to delete and 0 is returned.
    ScreenCalls::removed.push_back(std::string(screenId) + " " + profilePath);
    return std::filesystem::remove(profilePath) ? 1 : 0;
}

ProfileFixture::ProfileFixture()
{
    // The default world is written on first use.
    sim_.use(dir_.file("sim"));
    sim_.setEnv("TWQZ_COLORSYNC_DIR", dir_.file("cs"));
    sim_.setFolders({{"TWQZ_USER_ICC_DIR", "user-icc"}, {"TWQZ_COMMON_ICC_DIR", "system-icc"}, {"TMPDIR", "tmp"}});
    FrameRecorder::clear();
    ScreenCalls::removed.clear();
    ProfileList::clear();
    // No helper program in these tests: the profile goes to the display directly.
    ProfileScreens::setHelperApply([](const char*, const char*, const char*) { return false; });
}

ProfileFixture::~ProfileFixture()
{
    ProfileScreens::setHelperApply(nullptr);
    ProfileList::clear();
    FrameRecorder::clear();
}

vora::FlexByteArray ProfileFixture::lastReply(const std::string& name)
{
    // The last message with this name wins, and no match gives an empty array. The bytes are held
    // in a member so they remain after the return; the next call replaces them.
    replyBytes_.clear();
    for (const auto& m : FrameRecorder::messages())
        if (m.name == name)
            replyBytes_ = m.bytes;
    return vora::FlexByteArray(replyBytes_.data(), static_cast<unsigned>(replyBytes_.size()));
}

std::vector<std::string> ProfileFixture::lastStrings(const std::string& name)
{
    std::vector<std::string> out;
    for (const auto& m : FrameRecorder::messages())
        if (m.name == name)
            out = m.strings;
    return out;
}

std::string ProfileFixture::appliedProfile(const std::string& deviceId)
{
    // The first call, without a buffer, asks for the size; the second fills a buffer of that size.
    unsigned long n = 0;
    if (vora::CMMGetCurrentAppliedProfilePath(deviceId, nullptr, &n) != vora::kErrorSuccess)
        return "(none)";
    std::vector<char> buffer(n);
    if (vora::CMMGetCurrentAppliedProfilePath(deviceId, buffer.data(), &n) != vora::kErrorSuccess)
        return "(none)";
    return buffer.data();
}

vora::FlexByteArray ProfileRequest::bytes() const
{
    vora::FlexByteArray r;
    // The leading 0 marks a request made of parameters; bytesRequest writes 1 for a finished
    // profile.
    r.writeInt(0);
    r.writeInt(version);
    r.writeInt(reflectBlackLevels);
    r.writeInt(create3DLut);
    r.writeInt(trcType);
    for (const auto& c : xyz)
        for (double v : c)
            r.writeDouble(v, 6);
    // The count is written as given, not taken from the data: a gamma block can say 1024 and carry
    // a single value.
    for (const CurveBlock& c : curves) {
        r.writeInt(c.form);
        r.writeInt(c.count);
        for (double v : c.data)
            r.writeDouble(v, 6);
    }
    r.writeString(description);
    r.writeString(name);
    r.writeString(serial);
    r.writeString(screen);
    r.writeInt(apply);
    return r;
}

vora::FlexByteArray bytesRequest(const std::vector<unsigned char>& profile, const std::string& name,
                                 const std::string& serial, const std::string& screen, int apply)
{
    vora::FlexByteArray r;
    r.writeInt(1);
    // The length goes before the bytes so that the reader can tell where the name starts.
    r.writeInt(static_cast<int>(profile.size()));
    r.writeBytes(profile.data(), profile.size());
    r.writeString(name);
    r.writeString(serial);
    r.writeString(screen);
    r.writeInt(apply);
    return r;
}

std::vector<unsigned char> readFile(const std::string& path)
{
    // Binary mode keeps the bytes unchanged. A file that can't be opened gives an empty vector.
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
