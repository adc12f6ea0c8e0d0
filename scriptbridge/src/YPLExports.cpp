// The plain functions over the two process-wide controllers.
#include <exception>
#include <filesystem>
#include <memory>

#include "ReleaseTables.h"
#include "osa/ScriptHost.h"
#include "ypl/AcrobatController.h"
#include "ypl/PhotoshopController.h"
#include "ypl/ScriptExecution.h"
#include "ypl/YPL.h"

using ypl::ReleaseTables;

// Plain pointers to the controllers held by the two owners below. Pointer and owner must change
// together, as launch does, or the pointer would refer to a destroyed controller.
AcrobatController* g_acro = nullptr;
PhotoshopController* g_photo = nullptr;

namespace {

// The owner is a local static, so it is created on first use and destroyed at program exit.
std::unique_ptr<AcrobatController>& acrobatOwner()
{
    static std::unique_ptr<AcrobatController> owner;
    return owner;
}

std::unique_ptr<PhotoshopController>& photoshopOwner()
{
    static std::unique_ptr<PhotoshopController> owner;
    return owner;
}

// A worker's scripting context: nothing to hold here but its own identity.
struct ThreadContext {
    int unused = 0;
};

// Fits operations that only succeed or fail; the count functions return their number directly.
int32_t code(bool ok) { return ok ? YPL_OK : YPL_E_FAILURE; }

// Replaces the application's controller. The old one is destroyed before the name is looked at, so
// even a null name leaves no controller.
template <typename Controller>
int32_t launch(std::unique_ptr<Controller>& owner, Controller*& pointer, const char* name)
{
    owner.reset();
    pointer = nullptr;
    if (!name)
        return YPL_E_FAILURE;
    owner = std::make_unique<Controller>(name);
    // The pointer is set before the launch is tried and withdrawn again if it fails.
    pointer = owner.get();
    if (owner->launch())
        return YPL_OK;
    owner.reset();
    pointer = nullptr;
    return YPL_E_FAILURE;
}

// Runs op only when a controller exists. A missing controller and an op that returns false give
// the same YPL_E_FAILURE, so callers cannot tell them apart.
template <typename Op>
int32_t onAcrobat(Op op)
{
    return g_acro ? code(op(*g_acro)) : YPL_E_FAILURE;
}

// The same guard for the editor's controller.
template <typename Op>
int32_t onPhotoshop(Op op)
{
    return g_photo ? code(op(*g_photo)) : YPL_E_FAILURE;
}

std::string applicationsFolder()
{
    // The exception is stopped here because the callers are plain C functions, which have no way
    // to report it.
    try {
        return twqz::osa::ScriptHost::current()->applicationsFolder();
    } catch (const std::exception&) {
        return {};
    }
}

// The bundle names of the running applications, in the platform's order.
std::vector<std::string> runningNames()
{
    std::vector<std::string> out;
    try {
        for (const auto& app : twqz::osa::ScriptHost::current()->runningApplications())
            out.push_back(std::filesystem::path(app.bundlePath).stem().string());
    } catch (const std::exception&) {
        // No process list: nothing runs.
    }
    return out;
}

// names: oldest release first, each with its code.
int32_t isExisting(const std::vector<std::pair<std::string, std::uint32_t>>& names, std::uint32_t* code,
                   const char* askVersionOf)
{
    // The running applications form the outer loop, so when several known releases run, the first
    // in the platform's order is reported, whatever the order of names.
    for (const std::string& running : runningNames())
        for (const auto& [name, release] : names) {
            if (running != name)
                continue;
            // Without a place for the code the name match is enough, and no version script is run.
            if (!code)
                return 1;
            *code = release;
            // This name is shared by several releases, so the application's version decides:
            // "11.0.3" gives XI and "10.1.16" gives X. Anything else, including a failed version
            // query, gives 9.
            if (askVersionOf && name == askVersionOf) {
                const std::string version = GetApplicationVersion(name).value_or("");
                *code = version.find("11.") != std::string::npos   ? YPL_ACROBAT_XI_PRO
                        : version.find("10.") != std::string::npos ? YPL_ACROBAT_X_PRO
                                                                   : YPL_ACROBAT_9_PRO;
            }
            return 1;
        }
    return 0;
}

} // namespace

extern "C" {

uint32_t YPLVersion(void) { return 0x01001500; }
int32_t YPLInitialize(void) { return YPL_OK; }
int32_t YPLRelease(void) { return YPL_OK; }
// The caller owns the context and hands it back once to YPLReleaseForThread, which deletes it as
// the same type.
void* YPLInitializeForThread(void) { return new ThreadContext; }
void YPLReleaseForThread(void* context) { delete static_cast<ThreadContext*>(context); }

// Looks only at folder names; the application is neither started nor asked.
YPLAcrobatVersion YPLAcrobatIsInstalled(void)
{
    return ReleaseTables::newestInstalled(ReleaseTables::acrobat(), applicationsFolder());
}

YPLPhotoshopVersion YPLPhotoshopIsInstalled(void)
{
    return ReleaseTables::newestInstalled(ReleaseTables::photoshop(), applicationsFolder());
}

int32_t YPLAcrobatIsExisting(YPLAcrobatVersion* code)
{
    // "Adobe Acrobat Pro" stands here with the code of 9, but isExisting replaces that by version
    // because the name is passed as askVersionOf.
    static const std::vector<std::pair<std::string, std::uint32_t>> names = {
        {"Adobe Acrobat 7.0 Professional", YPL_ACROBAT_7_PROFESSIONAL},
        {"Adobe Acrobat Professional", YPL_ACROBAT_8_PROFESSIONAL},
        {"Adobe Acrobat Pro", YPL_ACROBAT_9_PRO},
        {"Adobe Acrobat", YPL_ACROBAT_DC},
    };
    return isExisting(names, code, "Adobe Acrobat Pro");
}

int32_t YPLPhotoshopIsExisting(YPLPhotoshopVersion* code)
{
    std::vector<std::pair<std::string, std::uint32_t>> names;
    const auto& table = ReleaseTables::photoshop();
    // The table runs newest first and is walked backwards to give the oldest-first order. Each
    // editor release has its own running name, so no version needs to be asked and askVersionOf is
    // null.
    for (auto it = table.rbegin(); it != table.rend(); ++it)
        names.emplace_back(it->running, it->code);
    return isExisting(names, code, nullptr);
}

int32_t YPLAcrobatLaunch(const char* applicationName) { return launch(acrobatOwner(), g_acro, applicationName); }

// Goes by the launch name, which XI, X and 9 share, so for these three the code does not settle
// which installed one starts. An unknown code leaves the present controller in place.
int32_t YPLAcrobatLaunchWithVersion(YPLAcrobatVersion code)
{
    const ypl::Release* r = ReleaseTables::find(ReleaseTables::acrobat(), code);
    return r ? YPLAcrobatLaunch(r->launch) : YPL_E_FAILURE;
}

int32_t YPLPhotoshopLaunch(const char* applicationName) { return launch(photoshopOwner(), g_photo, applicationName); }

// With an unknown code the present controller stays as it is, so YPL_OK here does not prove that a
// launch took place.
int32_t YPLPhotoshopLaunchWithVersion(YPLPhotoshopVersion code)
{
    const ypl::Release* r = ReleaseTables::find(ReleaseTables::photoshop(), code);
    return r ? YPLPhotoshopLaunch(r->launch) : YPL_OK;
}

int32_t YPLAcrobatActivate(void)
{
    return onAcrobat([](AcrobatController& a) { return a.activate(); });
}
// Quits the application but keeps the controller, so g_acro stays set and later calls still go
// through it.
int32_t YPLAcrobatExit(void)
{
    return onAcrobat([](AcrobatController& a) { return a.quit(); });
}
int32_t YPLAcrobatOpenDoc(const char* path)
{
    // The null test must come first, because a std::string cannot be built from a null pointer; a
    // null path gives YPL_E_FAILURE.
    return onAcrobat([path](AcrobatController& a) { return path && a.openDoc(path); });
}
int32_t YPLAcrobatCloseDoc(void)
{
    return onAcrobat([](AcrobatController& a) { return a.closeDoc(); });
}
// A negative result means there is no controller; a failed script shows as 0 documents.
int32_t YPLAcrobatGetDocsCount(void) { return g_acro ? static_cast<int32_t>(g_acro->docsCount()) : YPL_E_FAILURE; }
int32_t YPLAcrobatGotoNextPage(void)
{
    return onAcrobat([](AcrobatController& a) { return a.gotoNextPage(); });
}
int32_t YPLAcrobatGotoPreviousPage(void)
{
    return onAcrobat([](AcrobatController& a) { return a.gotoPreviousPage(); });
}
int32_t YPLAcrobatGotoPage(long page)
{
    return onAcrobat([page](AcrobatController& a) { return a.gotoPage(page); });
}
int32_t YPLAcrobatBringToFront(void)
{
    return onAcrobat([](AcrobatController& a) { return a.bringToFront(); });
}
int32_t YPLAcrobatMaximizeDoc(char withMaxSize)
{
    // Any nonzero char counts as true.
    return onAcrobat([withMaxSize](AcrobatController& a) { return a.maximizeDoc(withMaxSize != 0); });
}
int32_t YPLAcrobatZoomFitPage(void)
{
    return onAcrobat([](AcrobatController& a) { return a.zoomFitPage(); });
}
int32_t YPLAcrobatSetFrameDoc(int x, int y, int width, int height)
{
    // A float holds whole numbers exactly only up to 16777216, far above usual window coordinates.
    const YPLRect r{static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                    static_cast<float>(height)};
    // Capturing r by reference works because onAcrobat runs the operation before it returns.
    return onAcrobat([&r](AcrobatController& a) { return a.setFrameDoc(r); });
}
int32_t YPLAcrobatCropPage(double x, double y, double width, double height)
{
    // The values stay in inches, narrowed to float; cropPage turns them into points.
    const YPLRect r{static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                    static_cast<float>(height)};
    return onAcrobat([&r](AcrobatController& a) { return a.cropPage(r); });
}
// Answers the same whether or not a controller exists.
int32_t YPLAcrobatMaximize(char) { return YPL_E_NOT_SUPPORTED; }
int32_t YPLAcrobatSetFrame(int, int, int, int) { return YPL_E_NOT_SUPPORTED; }

int32_t YPLPhotoshopActivate(void)
{
    return onPhotoshop([](PhotoshopController& p) { return p.activate(); });
}
// As with the viewer, the controller and g_photo remain after the application quits.
int32_t YPLPhotoshopExit(void)
{
    return onPhotoshop([](PhotoshopController& p) { return p.quit(); });
}
int32_t YPLPhotoshopCreateDoc(double width, double height, const char* name, int mode)
{
    return YPLPhotoshopCreateDocEx(width, height, 72.0, name, mode, 1, 1.0, 8, nullptr);
}
int32_t YPLPhotoshopCreateDocEx(double width, double height, double resolution, const char* name, int mode,
                                int initialFill, double pixelAspectRatio, int bitsPerChannel, const char* profileName)
{
    return onPhotoshop([&](PhotoshopController& p) {
        // Tests name before it becomes a std::string. Width and height lose their fraction, so
        // 210.9 becomes 210.
        return name && p.createDoc(static_cast<long>(width), static_cast<long>(height), resolution, name, mode,
                                   initialFill, pixelAspectRatio, static_cast<double>(bitsPerChannel), profileName);
    });
}
int32_t YPLPhotoshopCloseDoc(void)
{
    return onPhotoshop([](PhotoshopController& p) { return p.closeDoc(); });
}
int32_t YPLPhotoshopCloseDocWithIndex(int index)
{
    // Passes the 0-based index on unchanged; the controller adds the 1.
    return onPhotoshop([index](PhotoshopController& p) { return p.closeDocWithIndex(index); });
}
int32_t YPLPhotoshopCloseDocsWithName(const char* name)
{
    // Works on any open documents of that name, including ones this bridge did not create; a null
    // name gives YPL_E_FAILURE.
    return onPhotoshop([name](PhotoshopController& p) { return name && p.closeDocsWithName(name); });
}
// Uses the same convention as the viewer's count: negative without a controller, 0 after a failed
// script.
int32_t YPLPhotoshopGetDocsCount(void) { return g_photo ? static_cast<int32_t>(g_photo->docsCount()) : YPL_E_FAILURE; }
int32_t YPLPhotoshopFillColorWithCMYK(double c, double m, double y, double k)
{
    return onPhotoshop([=](PhotoshopController& p) { return p.fillColorWithCMYK(c, m, y, k); });
}
int32_t YPLPhotoshopFillColorWithRGB(double r, double g, double b)
{
    return onPhotoshop([=](PhotoshopController& p) { return p.fillColorWithRGB(r, g, b); });
}
int32_t YPLPhotoshopFillColorWithColour(colour c, int mode)
{
    // Tests the controller itself instead of using onPhotoshop, which could not return a separate
    // code for the mode. A missing controller is reported before a wrong mode.
    if (!g_photo)
        return YPL_E_FAILURE;
    if (mode != 2 && mode != 3)
        return YPL_E_UNSUPPORTED_MODE;
    return code(g_photo->fillColorWithColour(c, mode));
}
int32_t YPLPhotoshopEnableSoftProof(const char* profileName)
{
    // A null profile name gives YPL_E_FAILURE before any script is built.
    return onPhotoshop([profileName](PhotoshopController& p) { return profileName && p.enableSoftProof(profileName); });
}
int32_t YPLPhotoshopResizeCanvas(double width, double height, int anchor)
{
    const YPLSize size{static_cast<float>(width), static_cast<float>(height)};
    // An anchor outside 1 to 9 is refused by the controller and comes back as YPL_E_FAILURE, as
    // does a call made before a document was created.
    return onPhotoshop([&](PhotoshopController& p) { return p.resizeCanvas(size, anchor); });
}

} // extern "C"
