/*
 * Shows CMYK patches by filling one Photoshop document with a colour after another. Setup replaces
 * the current document with a fresh CMYK one, and showColorPatch fills it from the patch list held
 * by the base class. The name of a document whose first creation failed is remembered for exit,
 * which closes by that name as well.
 */
#include "validation/ViewerApplicationImplPhotoshop.h"

#include <utility>

#include "clock/Clock.h"
#include "ypl/YPL.h"

namespace {

const double kDocumentSide = 600.0;
const int kCMYKMode = 3;
const double kRetryCreateMs = 3000;
const double kFillSettleMs = 1000;

bool ok(int32_t result) { return result >= 0; }

} // namespace

ViewerApplicationImplPhotoshop::ViewerApplicationImplPhotoshop(uint32_t version, std::string name,
                                                               std::vector<colour> patches)
    : ViewerApplicationImpl(std::move(patches)), version_(version), name_(std::move(name))
{
}

bool ViewerApplicationImplPhotoshop::launch()
{
    return ok(name_.empty() ? YPLPhotoshopLaunchWithVersion(version_) : YPLPhotoshopLaunch(name_.c_str()));
}

bool ViewerApplicationImplPhotoshop::createDocument()
{
    return ok(YPLPhotoshopCreateDoc(kDocumentSide, kDocumentSide, kDocumentName, kCMYKMode));
}

bool ViewerApplicationImplPhotoshop::launchSafty()
{
    launch();
    if (YPLPhotoshopGetDocsCount() > 0)
        return true;
    return createDocument();
}

bool ViewerApplicationImplPhotoshop::exit(bool force)
{
    YPLPhotoshopCloseDoc();
    // Empty unless setup had to retry, so documents are closed by name only after such a failure.
    if (!closeOnExit_.empty())
        YPLPhotoshopCloseDocsWithName(closeOnExit_.c_str());
    // Counted after the closing calls, so a document that is still open keeps Photoshop running
    // unless forced.
    if (YPLPhotoshopGetDocsCount() <= 0 || force)
        return ok(YPLPhotoshopExit());
    return true;
}

bool ViewerApplicationImplPhotoshop::isRunning() { return YPLPhotoshopIsExisting(nullptr) > 0; }

bool ViewerApplicationImplPhotoshop::activate() { return ok(YPLPhotoshopActivate()); }

bool ViewerApplicationImplPhotoshop::setup(int x, int y, int width, int height)
{
    x_ = x;
    y_ = y;
    width_ = width;
    height_ = height;
    YPLPhotoshopCloseDoc();
    if (createDocument())
        return true;
    // Stored before the retry, so exit cleans up whether or not the second attempt succeeds.
    closeOnExit_ = kDocumentName;
    twqz::clock::wait(kRetryCreateMs);
    return createDocument();
}

bool ViewerApplicationImplPhotoshop::prepareMeasurement(int, int, bool) { return true; }

bool ViewerApplicationImplPhotoshop::showColorPatch(unsigned index)
{
    // An empty patch list refuses each index.
    if (index >= patches().size())
        return false;
    if (!ok(YPLPhotoshopFillColorWithColour(patches()[index], kCMYKMode)))
        return false;
    // The caller gets control back only after this pause, so a measurement that follows does not
    // catch the fill under way.
    twqz::clock::wait(kFillSettleMs);
    return true;
}
