/*
 * Answers questions about the current user and offers calls for the system UI and desktop
 * services. Hiding and restoring the UI run through RunOnMainThread and share one locked state.
 * The desktop services give fixed answers here, so what hiding changes is that state. The user
 * queries read the system's password and group databases.
 */
#include "vora/OSUtilities.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "vora/MainThread.h"

namespace vora {

namespace {

// The UI state that HideSystemUI saves and RestoreSystemUI puts back.
struct SystemUIState {
    // Guards the fields below, which the main thread writes and IsSystemUIHidden reads on whatever
    // thread calls it.
    std::mutex lock;
    bool hidden = false;
    // Set by hiding and not cleared by restoring: a restore without an earlier hide leaves the UI
    // mode alone.
    bool ran = false;
    int savedMode = 0;
    int savedOptions = 0;
    // What OCIEnableAutoHidingDock returned on hiding; restoring hands it back to the same
    // function.
    bool dockWasHiding = false;
};

SystemUIState& uiState()
{
    static SystemUIState state;
    return state;
}

// The system UI mode: there is none here, so it stays "normal" (0).
int currentUIMode() { return 0; }
int currentUIOptions() { return 0; }
void setUIMode(int, int) {}

const int kAllHidden = 3;
const int kMenuBarOnDemand = 1;

} // namespace

void HideSystemUI()
{
    RunOnMainThread([] {
        SystemUIState& state = uiState();
        // Taken inside the work, on the thread that runs it. A caller that held it across a
        // synchronous hand-over would deadlock with the main thread.
        std::lock_guard<std::mutex> hold(state.lock);
        state.savedMode = currentUIMode();
        state.savedOptions = currentUIOptions();
        state.ran = true;
        state.hidden = true;
        state.dockWasHiding = OCIEnableAutoHidingDock(true);
        setUIMode(kAllHidden, kMenuBarOnDemand);
        SetFrontCurrentProcess();
    });
}

void RestoreSystemUI()
{
    RunOnMainThread([] {
        SystemUIState& state = uiState();
        std::lock_guard<std::mutex> hold(state.lock);
        if (state.ran)
            setUIMode(state.savedMode, state.savedOptions);
        state.hidden = false;
        OCIEnableAutoHidingDock(state.dockWasHiding);
    });
}

bool IsSystemUIHidden()
{
    SystemUIState& state = uiState();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.hidden;
}

bool SetFrontCurrentProcess() { return false; }
void HideIMEBar() {}
void RestoreIMEBar() {}
void DisablePowerManagementSetting() {}
void RestorePowerManagementSetting() {}
void ResetSystemIdleTimer() {}
bool IsSessionOnConsole() { return false; }

uid_t GetUserID() { return ::getuid(); }

std::string GetLoginName()
{
    struct passwd entry;
    struct passwd* found = nullptr;
    std::vector<char> scratch(4096);
    // The lookup can succeed and still find no entry, so found is tested as well as the result.
    if (::getpwuid_r(::getuid(), &entry, scratch.data(), scratch.size(), &found) != 0 || !found || !found->pw_name)
        return std::string();
    return found->pw_name;
}

// Meant for two calls: a null buffer stores the needed size, terminator included, in length, and a
// second call fills the buffer. For the name "user" the size is 5. Only the size query changes
// length.
bool GetLoginName(char* buffer, unsigned long* length)
{
    if (!length)
        return false;
    std::string name = GetLoginName();
    if (!buffer) {
        *length = name.size() + 1;
        return true;
    }
    // Tested before the copy, so a refused call leaves the buffer as it was.
    if (*length < name.size() + 1)
        return false;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return true;
}

bool HasAdminAuthority()
{
    // The effective id counts, so a program running with root's rights qualifies whoever started
    // it.
    if (::geteuid() == 0)
        return true;
    gid_t groups[16];
    // A size of 0 asks for the number of groups without storing them; the second call then fills a
    // list of that size.
    int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> all(static_cast<std::size_t>(count));
    count = ::getgroups(count, all.data());
    if (count <= 0)
        return false;
    int considered = count < 16 ? count : 16;
    std::copy(all.begin(), all.begin() + considered, groups);
    for (int i = 0; i < considered; ++i) {
        struct group entry;
        struct group* found = nullptr;
        std::vector<char> scratch(16384);
        // A group that cannot be looked up or has no name is passed over and does not decide the
        // answer.
        if (::getgrgid_r(groups[i], &entry, scratch.data(), scratch.size(), &found) != 0 || !found || !found->gr_name)
            continue;
        const std::string name = found->gr_name;
        if (name == "admin" || name == "sudo" || name == "wheel")
            return true;
    }
    return false;
}

int GetUniversalAccessSetting() { return OCIGetUniversalAccessSetting(); }
bool OpenUniversalAccessPreferencesPanel() { return false; }
bool OpenFileUsingDefaultApplication(const char* path) { return OCIOpenFileUsingDefaultApplication(path); }

} // namespace vora

extern "C" {

// These functions have C linkage, and the functions above call some of them. They ignore their
// arguments.
double OCIGetScreenScaleFactor(unsigned) { return 1.0; }
bool OCIEnableAutoHidingDock(bool) { return false; }
bool OCIRegisterForLoginItems() { return false; }
int OCIGetUniversalAccessSetting() { return 0; }
bool OCIOpenFileUsingDefaultApplication(const char*) { return false; }
// The second argument is not written, so a caller has no result to read there.
bool ExecuteAppleScript(void*, void**) { return false; }
bool ExecuteAppleScriptWithSource(const char*, void**) { return false; }
}
