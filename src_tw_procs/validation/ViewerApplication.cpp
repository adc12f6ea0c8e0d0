/*
 * Chooses one of two viewer implementations from the application id when the object is built, and
 * forwards the viewer operations to it from then on. Two tables translate known ids to release
 * codes for the launch. The same tables and numbering serve the other direction, where the version
 * of a running application is turned back into an id, so ids, table order and first-id constants
 * have to change together.
 */
#include "validation/ViewerApplication.h"

#include <cstdint>

#include "validation/ViewerApplicationImplAcrobat.h"
#include "validation/ViewerApplicationImplPhotoshop.h"
#include "ypl/YPL.h"

namespace {

const unsigned kLastPhotoshopId = 198;
const unsigned kLastAcrobatId = 298;

// Ids 201 to 206.
const uint32_t kAcrobatReleases[] = {YPL_ACROBAT_7_PROFESSIONAL, YPL_ACROBAT_8_PROFESSIONAL, YPL_ACROBAT_9_PRO,
                                     YPL_ACROBAT_X_PRO,          YPL_ACROBAT_XI_PRO,         YPL_ACROBAT_DC};
const unsigned kFirstAcrobatReleaseId = 201;
// Ids 104 to 113.
const uint32_t kPhotoshopReleases[] = {YPL_PHOTOSHOP_CS4,     YPL_PHOTOSHOP_CS5,       YPL_PHOTOSHOP_CS5_1,
                                       YPL_PHOTOSHOP_CS6,     YPL_PHOTOSHOP_CC,        YPL_PHOTOSHOP_CC_2014,
                                       YPL_PHOTOSHOP_CC_2015, YPL_PHOTOSHOP_CC_2015_5, YPL_PHOTOSHOP_CC_2017,
                                       YPL_PHOTOSHOP_CC_2018};
const unsigned kFirstPhotoshopReleaseId = 104;

template <std::size_t N>
uint32_t releaseOf(unsigned id, unsigned first, const uint32_t (&table)[N])
{
    // Testing the lower bound first keeps the unsigned subtraction from wrapping. For Acrobat, 206
    // - 201 = 5 picks the last entry, while 207 gives 6 and so 0, meaning no known release.
    return id >= first && id - first < N ? table[id - first] : 0;
}

unsigned runningAcrobatId()
{
    YPLAcrobatVersion version = 0;
    const bool running = YPLAcrobatIsExisting(&version) > 0;
    for (unsigned i = 0; i < sizeof kAcrobatReleases / sizeof kAcrobatReleases[0]; ++i)
        if (running && version == kAcrobatReleases[i])
            return kFirstAcrobatReleaseId + i;
    // 200 stands for a running Acrobat whose version is not in the table.
    return running ? 200 : 0;
}

unsigned runningPhotoshopId()
{
    YPLPhotoshopVersion version = 0;
    const bool running = YPLPhotoshopIsExisting(&version) > 0;
    if (!running)
        return 0;
    // The top byte of the version selects the id; the lower bytes matter only where two releases
    // share that byte.
    const unsigned major = version >> 24;
    if (major == 0x0B)
        return 104;
    // CS5 and CS5.1 share major 0x0C, so the whole version has to tell them apart.
    if (major == 0x0C)
        return version < YPL_PHOTOSHOP_CS5_1 ? 105 : 106;
    // Consecutive majors map to consecutive ids: 0x0D gives 107 and 0x12 gives 112.
    if (major >= 0x0D && major <= 0x12)
        return 107 + (major - 0x0D);
    // Majors from 0x13 to 0x7F count as 113. The comparison is signed, so a version with its top
    // bit set is negative and ends at 100, as do majors below 0x0B.
    if (static_cast<int32_t>(version) > 0x12FFFFFF)
        return 113;
    return 100;
}

} // namespace

ViewerApplication::ViewerApplication(unsigned applicationId, const std::vector<colour>& patches,
                                     const std::string& chartDocument, double cellWidth, double cellHeight,
                                     unsigned rows, unsigned columns)
    : applicationId_(applicationId)
{
    // 199 and 200 land here too; having no table entry, they take the installed version.
    if (applicationId > kLastPhotoshopId) {
        uint32_t version = releaseOf(applicationId, kFirstAcrobatReleaseId, kAcrobatReleases);
        if (!version)
            version = YPLAcrobatIsInstalled();
        // Exactly one of code and name is set: a version of 0 or 1 is no release code, so the code
        // becomes 0 and the launch goes by name.
        impl_ = std::make_unique<ViewerApplicationImplAcrobat>(version > 1 ? version : 0,
                                                               version > 1 ? "" : "Adobe Acrobat", chartDocument,
                                                               cellWidth, cellHeight, rows, columns);
        return;
    }
    uint32_t version = releaseOf(applicationId, kFirstPhotoshopReleaseId, kPhotoshopReleases);
    if (!version)
        version = YPLPhotoshopIsInstalled();
    impl_ = std::make_unique<ViewerApplicationImplPhotoshop>(version > 1 ? version : 0,
                                                             version > 1 ? "" : "Adobe Photoshop", patches);
}

ViewerApplication::~ViewerApplication() = default;

bool ViewerApplication::launch() { return impl_->launch(); }
bool ViewerApplication::launchSafty() { return impl_->launchSafty(); }
bool ViewerApplication::exit(bool force) { return impl_->exit(force); }
bool ViewerApplication::isRunning() { return impl_->isRunning(); }
bool ViewerApplication::activate() { return impl_->activate(); }
bool ViewerApplication::setup(int x, int y, int width, int height) { return impl_->setup(x, y, width, height); }
bool ViewerApplication::prepareMeasurement(int x, int y, bool move) { return impl_->prepareMeasurement(x, y, move); }
bool ViewerApplication::showColorPatch(unsigned index) { return impl_->showColorPatch(index); }

unsigned ViewerApplication::getRunningApplicationID() const
{
    // Such ids still get an Acrobat implementation in the constructor; only this query ignores
    // them.
    if (applicationId_ > kLastAcrobatId)
        return 0;
    return applicationId_ > kLastPhotoshopId ? runningAcrobatId() : runningPhotoshopId();
}
