/*
 * Finds and signals processes through /proc, runs a child program, edits the autostart entry and
 * changes permission bits. Process queries start from listProcesses(), whose entries
 * applicationId() and insidePlaceholder() then tell apart. A permission change passes from
 * setFilePermission(), which opens the file, to changeOpened(), which checks it, and to
 * applyModeText(), which works out the new bits. The C functions at the end reduce results to one
 * byte, and those that signal processes or edit the login item do so through
 * vora::RunOnMainThread(). Nothing is remembered between calls.
 */
#include "platform/libtwutil.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "ModuleDirectories.h"
#include "tempfile/WholeFile.h"
#include "vora/Folders.h"
#include "vora/MainThread.h"

extern char** environ;

namespace fs = std::filesystem;

namespace twutil {

namespace {

// A variable that is set but empty counts as unset, so the fallback applies.
std::string fromEnv(const char* variable, const char* fallback)
{
    const char* v = std::getenv(variable);
    return v && *v ? std::string(v) : std::string(fallback);
}

std::string readFirstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The "Uid:" line lists the real, effective, saved and file system ids in that order, so the first
// number is the real user. False also covers a process that ended before its status could be read.
bool readUid(const std::string& statusPath, uid_t& uid)
{
    std::ifstream in(statusPath);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 4, "Uid:") == 0) {
            std::istringstream fields(line.substr(4));
            unsigned long real = 0;
            if (!(fields >> real))
                return false;
            uid = static_cast<uid_t>(real);
            return true;
        }
    }
    return false;
}

std::string readLink(const std::string& path)
{
    char buffer[4096];
    const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
    // readlink() cuts a long target without an error, so a full buffer cannot be told from a cut
    // one and is rejected.
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer)
        return std::string(); // unreadable, or longer than a path may be
    return std::string(buffer, static_cast<size_t>(n));
}

mode_t currentUmask()
{
    // umask() itself would change the mask for every thread while it is read.
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, 6, "Umask:") == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    // Used when the status file has no "Umask:" line or cannot be opened.
    return 022;
}

// Desktop-entry string value (control characters are refused before): backslash escaped.
std::string entryValue(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

// One Exec argument: double-quoted with the reserved characters escaped,
// "%" doubled (field codes).
std::string execArgument(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        // A path part such as "100%" is written as "100%%", because a single "%" would start a
        // field code.
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';
    // Two layers of escaping apply, first for the quoted argument and then for the string value. A
    // "$" becomes \$ here and \\$ in the file, and one backslash ends up as four.
    return entryValue(quoted);
}

bool hasControl(const std::string& text)
{
    // The unsigned type matters: as signed values, UTF-8 bytes from 0x80 up would be negative and
    // count as control characters.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f)
            return true;
    return false;
}

void logError(const std::string& text) { ::syslog(LOG_ERR, "%s", text.c_str()); }

// The other processes of this user whose application id is id.
std::vector<ProcessInfo> applicationsOf(const std::string& id)
{
    std::vector<ProcessInfo> out;
    const uid_t me = ::getuid();
    // Leaving out this process keeps a program with the same application id from finding or
    // signalling itself.
    for (const ProcessInfo& p : listProcesses())
        if (p.uid == me && p.pid != ::getpid() && applicationId(p) == id)
            out.push_back(p);
    return out;
}

bool insidePlaceholder(const ProcessInfo& p)
{
    // Matching with the trailing "/" keeps a sibling such as "Tintwise.app2" out. An unknown
    // placeholder path or an unreadable executable counts as not inside.
    const std::string placeholder = placeholderPath();
    return !placeholder.empty() && !p.exe.empty() &&
           (p.exe == placeholder || p.exe.compare(0, placeholder.size() + 1, placeholder + "/") == 0);
}

} // namespace

std::string productApplicationId() { return fromEnv("TWQZ_APP_ID", "tintwise"); }
std::string previousAgentId() { return fromEnv("TWQZ_PREVIOUS_AGENT_ID", "tintwise-agent"); }
std::string otherProductId() { return fromEnv("TWQZ_MONOTINT_ID", "monotintpro"); }
std::string otherProductSemaphoreName() { return fromEnv("TWQZ_MONOTINT_SEMAPHORE", "/monotintpro.lock"); }

std::string placeholderPath()
{
    const std::string exeDir = GetExecutableDirectory();
    if (exeDir.empty())
        return std::string();
    // An executable folder /opt/tw/bin gives /opt/tw/Resources/Tintwise.app.
    return fs::path(exeDir).parent_path().string() + "/Resources/Tintwise.app";
}

std::vector<ProcessInfo> listProcesses()
{
    std::vector<ProcessInfo> out;
    DIR* dir = ::opendir("/proc");
    if (!dir)
        return out;
    while (dirent* e = ::readdir(dir)) {
        char* end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        // /proc also holds entries that are not processes, such as "self"; a name counts only if
        // all of it parses as a positive number.
        if (!end || *end != '\0' || pid <= 0)
            continue;
        const std::string base = std::string("/proc/") + e->d_name;
        ProcessInfo p;
        p.pid = static_cast<pid_t>(pid);
        if (!readUid(base + "/status", p.uid))
            continue; // ended meanwhile
        // This link is often unreadable for other users' processes. Such an entry stays in the
        // list with an empty exe, and applicationId() then falls back to the short name.
        p.exe = readLink(base + "/exe");
        p.name = readFirstLine(base + "/comm");
        out.push_back(p);
    }
    ::closedir(dir);
    return out;
}

std::string applicationId(const ProcessInfo& p)
{
    if (!p.exe.empty())
        return fs::path(p.exe).filename().string();
    return p.name;
}

int signalSameExecutable(const std::string& path, pid_t self, uid_t uid, int signal)
{
    if (path.empty())
        return 0;
    int count = 0;
    for (const ProcessInfo& p : listProcesses()) {
        // Since path is not empty, a process whose executable could not be read does not match.
        if (p.pid == 0 || p.pid == self || p.uid != uid || p.exe != path)
            continue;
        // A process that ended since the listing, or that may not be signalled, is left out of the
        // count.
        if (::kill(p.pid, signal) == 0)
            ++count;
    }
    return count;
}

bool runAndWait(const std::string& program, const std::vector<std::string>& args)
{
    std::vector<std::string> all;
    all.push_back(program);
    all.insert(all.end(), args.begin(), args.end());
    // These pointers refer to the strings in all, which must stay unchanged and alive until the
    // spawn call returns.
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);

    pid_t child = 0;
    const int rc = program.find('/') == std::string::npos
                       ? ::posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ)
                       : ::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0)
        return false;
    int status = 0;
    pid_t r;
    // A signal handled by this process can interrupt the wait, and stopping there would leave the
    // child unreaped.
    do {
        r = ::waitpid(child, &status, 0);
    } while (r < 0 && errno == EINTR);
    // A child ended by a signal has no exit status and counts as failed.
    return r == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string autostartEntryPath(const std::string& name)
{
    const std::string config = vora::GetUserPreferencesDirectory();
    if (config.empty())
        return std::string();
    // "Tintwise 6" becomes "Tintwise-6.desktop". Replacing "/" as well keeps the entry directly
    // inside the autostart folder.
    std::string file = name;
    for (char& c : file)
        if (c == ' ' || c == '/')
            c = '-';
    return config + "/autostart/" + file + ".desktop";
}

// out is written only on success. Symbolic clauses work on a copy from left to right, each seeing
// the result of the one before. From 0644, "u+x,g=u" first gives 0744, then copies the owner's 7
// to the group for 0774.
bool applyModeText(const std::string& mode, mode_t current, bool directory, mode_t& out)
{
    if (mode.empty())
        return false;
    if (mode.find_first_not_of("01234567") == std::string::npos) {
        // Four octal digits reach at most 07777, the whole range of permission bits. An octal mode
        // replaces current entirely, so "644" also clears setuid, setgid and sticky.
        if (mode.size() > 4)
            return false;
        out = static_cast<mode_t>(std::strtoul(mode.c_str(), nullptr, 8));
        return true;
    }

    mode_t bits = current & 07777;
    const mode_t umaskBits = currentUmask();
    size_t i = 0;
    for (;;) {
        // who
        mode_t who = 0;
        bool whoGiven = false;
        for (; i < mode.size() && std::strchr("ugoa", mode[i]); ++i) {
            whoGiven = true;
            switch (mode[i]) {
            case 'u': who |= S_ISUID | S_IRWXU; break;
            case 'g': who |= S_ISGID | S_IRWXG; break;
            case 'o': who |= S_ISVTX | S_IRWXO; break;
            default: who |= S_ISUID | S_ISGID | S_ISVTX | 0777; break;
            }
        }
        // With no class named, all classes are meant except for the bits in the umask. Under umask
        // 022, "+w" therefore adds only 0200, and "=" leaves the masked bits as they were.
        if (!whoGiven)
            who = (S_ISUID | S_ISGID | S_ISVTX | 0777) & ~umaskBits;
        if (i >= mode.size() || !std::strchr("+-=", mode[i]))
            return false;
        // one or more actions
        while (i < mode.size() && std::strchr("+-=", mode[i])) {
            // Several actions may follow one class list, so "u+r-x" applies both to the owner.
            const char op = mode[i++];
            mode_t perm = 0;
            if (i < mode.size() && std::strchr("ugo", mode[i])) {
                // copy another class's bits
                mode_t from = bits;
                unsigned v = 0;
                switch (mode[i]) {
                case 'u': v = (from >> 6) & 7; break;
                case 'g': v = (from >> 3) & 7; break;
                default: v = from & 7; break;
                }
                // The three copied bits are spread over all classes, and the mask with who below
                // keeps those asked for. A source of 5 gives 0555, of which "g=u" keeps 0050.
                perm = static_cast<mode_t>(v << 6 | v << 3 | v);
                ++i;
            } else {
                for (; i < mode.size() && std::strchr("rwxXst", mode[i]); ++i) {
                    switch (mode[i]) {
                    case 'r': perm |= 0444; break;
                    case 'w': perm |= 0222; break;
                    case 'x': perm |= 0111; break;
                    case 'X':
                        // The test looks at bits as changed so far, so "u+x,g+X" gives the group
                        // execute permission even when the file started at 0644.
                        if (directory || (bits & 0111))
                            perm |= 0111;
                        break;
                    case 's': perm |= S_ISUID | S_ISGID; break;
                    default: perm |= S_ISVTX; break;
                    }
                }
            }
            // The special bits belong to particular classes in who: setuid to "u", setgid to "g"
            // and sticky to "o". "u+s" therefore sets only setuid, and "u+t" changes nothing.
            perm &= who;
            if (op == '+')
                bits |= perm;
            else if (op == '-')
                bits &= ~perm;
            else
                bits = (bits & ~who) | perm;
        }
        if (i == mode.size())
            break;
        if (mode[i] != ',')
            return false;
        // Another clause has to follow a comma. For "u+r," the next round finds no operator and
        // returns false.
        ++i;
    }
    out = bits;
    return true;
}

namespace {

// True when the resolved path lies strictly inside one of folders.
bool liesInside(const std::string& resolved, const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders) {
        char folderBuf[PATH_MAX];
        // The folder is resolved too, because it may itself lie behind a symbolic link while the
        // path compared with it is already resolved. A folder that does not exist is skipped.
        if (folder.empty() || !::realpath(folder.c_str(), folderBuf))
            continue;
        const std::string f(folderBuf);
        // The extra character and the "/" exclude the folder itself as well as a neighbour: with
        // /data/VORA, neither /data/VORA nor /data/VORA2/x passes.
        if (resolved.size() > f.size() + 1 && resolved.compare(0, f.size() + 1, f + "/") == 0)
            return true;
    }
    return false;
}

std::string lexicalPath(const std::string& path)
{
    // This works on the text alone, without following links: "/a/b/../c/" becomes "/a/c". The
    // trailing slash has to go because the resolved names it is compared with have none, but a
    // lone "/" is kept.
    std::string lexical = fs::path(path).lexically_normal().string();
    while (lexical.size() > 1 && lexical.back() == '/')
        lexical.pop_back();
    return lexical;
}

// Where an open descriptor's file is now; "" when it has no name any more.
std::string descriptorPath(int fd)
{
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buf)
        return "";
    return std::string(buf, static_cast<std::size_t>(n));
}

} // namespace

std::string resolvedInsideFolders(const std::string& path, const std::vector<std::string>& folders)
{
    if (path.empty() || path[0] != '/')
        return "";
    char resolvedBuf[PATH_MAX];
    // realpath() needs the path to exist, so a missing file also gives "".
    if (!::realpath(path.c_str(), resolvedBuf))
        return "";
    const std::string resolved(resolvedBuf);
    // A symbolic link anywhere on the way makes the two differ.
    if (lexicalPath(path) != resolved || !liesInside(resolved, folders))
        return "";
    return resolved;
}

namespace {

// setFilePermission on the file fd (opened path-only from the lexical path) holds.
PermissionResult changeOpened(int fd, const std::string& lexical, const std::string& mode,
                              const std::vector<std::string>& folders)
{
    // A symbolic link anywhere on the way makes the opened file's name differ from the path.
    const std::string opened = descriptorPath(fd);
    if (opened != lexical || !liesInside(opened, folders))
        return PermissionRefusedPath;
    // Opening with O_PATH and O_NOFOLLOW yields a final symbolic link itself, whose name matches
    // the path, so it is this type check that refuses it. The link count below is tested for
    // regular files only, since folders commonly have more than one link.
    struct stat st;
    if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
        return PermissionRefusedPath;
    // A file with another name may be that name's, outside the folders (a hard link).
    if (S_ISREG(st.st_mode) && st.st_nlink > 1)
        return PermissionRefusedPath;
    mode_t wanted = 0;
    if (!applyModeText(mode, st.st_mode & 07777, S_ISDIR(st.st_mode), wanted))
        return PermissionBadMode;
    const mode_t risky = S_ISUID | S_ISGID | S_IWOTH;
    // Only risky bits the file does not have yet are removed. Asking for 0666 on a 0644 file gives
    // 0664, while a file already at 0646 gets 0666.
    wanted &= ~(risky & ~(st.st_mode & 07777));
    // A path-only descriptor cannot be changed itself: reopen the very file through it, or,
    // when it may not be read, change it through its descriptor link.
    const std::string byFd = "/proc/self/fd/" + std::to_string(fd);
    const int readable = ::open(byFd.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    int rc;
    if (readable >= 0) {
        rc = ::fchmod(readable, wanted);
        ::close(readable);
    } else {
        // chmod() follows the descriptor link to the opened file rather than looking the original
        // path up again.
        rc = ::chmod(byFd.c_str(), wanted);
    }
    return rc == 0 ? PermissionChanged : PermissionFailed;
}

} // namespace

PermissionResult setFilePermission(const std::string& path, const std::string& mode,
                                   const std::vector<std::string>& folders)
{
    if (path.empty() || path[0] != '/')
        return PermissionRefusedPath;
    // Every check is made on the opened file and the change goes to that same file, so nothing
    // put at the path meanwhile is touched. The last name is not followed.
    const std::string lexical = lexicalPath(path);
    // O_PATH needs no read permission on the file, so an owner can also change a file that is not
    // readable at the moment.
    const int fd = ::open(lexical.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return PermissionRefusedPath;
    const PermissionResult r = changeOpened(fd, lexical, mode, folders);
    ::close(fd);
    return r;
}

std::vector<std::string> permissionFolders()
{
    std::vector<std::string> out;
    // An empty base has to be skipped, or the folder would become "/VORA" at the root of the file
    // system.
    const std::string common = vora::GetCommonApplicationDataDirectory();
    if (!common.empty())
        out.push_back(common + "/VORA");
    const std::string user = vora::GetUserApplicationDataDirectory();
    if (!user.empty())
        out.push_back(user + "/VORA");
    return out;
}

} // namespace twutil

using namespace twutil;

extern "C" {

unsigned char TWUTIL_TerminateTW5Agent(void)
{
    unsigned char found = 0;
    // The lambda writes found by reference and the value is returned right after, so this relies
    // on RunOnMainThread() coming back only once the lambda has run. found reports that a process
    // was seen, not that it has ended.
    vora::RunOnMainThread([&] {
        for (const ProcessInfo& p : applicationsOf(previousAgentId())) {
            ::kill(p.pid, SIGTERM); // the polite quit
            found = 1;
        }
    });
    return found;
}

unsigned char TWUTIL_CheckTintwiseIsRunning(void)
{
    // A placeholder can carry the product's application id, so processes running from inside it
    // are not counted as the product.
    for (const ProcessInfo& p : applicationsOf(productApplicationId()))
        if (!insidePlaceholder(p))
            return 1;
    return 0;
}

unsigned char TWUTIL_Checki1ProfilerApplicationIsRunning(void)
{
    // Unlike the other queries, this one looks at the processes of every user, and accepts either
    // the short name or the executable's file name.
    for (const ProcessInfo& p : listProcesses()) {
        const std::string id = applicationId(p);
        if (p.name == "i1ProfilerTray" || p.name == "i1Profiler" || id == "i1ProfilerTray" || id == "i1Profiler")
            return 1;
    }
    return 0;
}

unsigned char TWUTIL_LaunchTintwiseDummy(void)
{
    const std::string placeholder = placeholderPath();
    // Success means that the opener exited with 0, not that the placeholder is known to be
    // running.
    if (placeholder.empty() || !runAndWait("xdg-open", {placeholder})) {
        logError("Tintwise placeholder: the desktop opener xdg-open is missing or failed");
        return 0;
    }
    return 1;
}

unsigned char TWUTIL_TerminateTintwiseDummy(void)
{
    vora::RunOnMainThread([] {
        for (const ProcessInfo& p : applicationsOf(productApplicationId()))
            if (insidePlaceholder(p)) {
                ::kill(p.pid, SIGTERM);
                break;
            }
    });
    // The result is 1 even when no placeholder was found; at most one is signalled per call.
    return 1;
}

// No FTDI driver extension exists on this platform: nothing is started.
unsigned char TWUTIL_FTDIKextLoad(void) { return 0; }
unsigned char TWUTIL_FTDIKextUnload(void) { return 0; }

unsigned char TWUTIL_SetLoginItem(bool add, const char* name, const char* path)
{
    unsigned char result = 0;
    vora::RunOnMainThread([&] {
        // Every failure below is thrown and caught inside the lambda, so it is logged, gives 0 and
        // does not pass out through the C function.
        try {
            const std::string n = name ? name : "";
            const std::string p = path ? path : "";
            // A line break in the name or path would start a new line in the entry and could add
            // keys to it. An empty path is accepted, an empty name is not.
            if (n.empty() || hasControl(n) || hasControl(p))
                throw std::runtime_error("login item: unusable name or path");
            const std::string entry = autostartEntryPath(n);
            if (entry.empty())
                throw std::runtime_error("login item: no configuration folder");
            if (!add) {
                // Removing an item that is not there is no failure.
                std::error_code ec;
                // With the error code form, a missing file leaves ec clear, so only a real failure
                // reaches the throw.
                fs::remove(entry, ec);
                if (ec)
                    throw std::runtime_error("login item: " + entry + ": " + ec.message());
                result = 1;
                return;
            }
            // An existing entry is kept as it is, even if it holds a different path; changing the
            // path takes a removal first.
            if (fs::exists(entry)) {
                result = 1; // already a login item
                return;
            }
            // The autostart folder may not exist yet. A failure here throws and ends in the
            // handler below.
            fs::create_directories(fs::path(entry).parent_path());
            std::ostringstream text;
            // For "Tintwise 6" the Exec value is "/Applications/Tintwise 6.app" with its quotes,
            // which keep the space from splitting it into two arguments.
            text << "[Desktop Entry]\n"
                 << "Type=Application\n"
                 << "Name=" << entryValue(n) << "\n"
                 << "Exec=" << execArgument(p) << "\n"
                 << "Hidden=false\n"
                 << "X-GNOME-Autostart-enabled=true\n";
            if (!twqz::WholeFile::replace(entry, text.str(), twqz::WholeFile::kCreateMode))
                throw std::runtime_error("login item: cannot write " + entry + ": " + std::strerror(errno));
            result = 1;
        } catch (const std::exception& e) {
            logError(e.what());
            result = 0;
        }
    });
    return result;
}

unsigned char TWUTIL_IsRunningMonotintPro(void) { return applicationsOf(otherProductId()).empty() ? 0 : 1; }

unsigned char TWUTIL_IsMissionControlUsingSeparateWorkSpaces(void)
{
    const std::string home = vora::GetUserDirectory();
    if (home.empty())
        return 0;
    std::ifstream in(home + "/Library/Preferences/com.apple.spaces.plist");
    if (!in)
        return 0;
    // The file is searched as XML text, so a property list in binary form does not contain the key
    // in this shape and gives 0.
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    const std::string key = "<key>spans-displays</key>";
    const size_t k = s.find(key);
    if (k == std::string::npos)
        return 0;
    const size_t v = s.find_first_not_of(" \t\r\n", k + key.size());
    // The key says whether one space spans all displays, so <false/> means separate spaces and
    // gives 1. Any other value, or none, gives 0.
    return v != std::string::npos && s.compare(v, 8, "<false/>") == 0 ? 1 : 0;
}

} // extern "C"
