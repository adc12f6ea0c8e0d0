/*
 * Shows CMYK patches by opening a chart document in Acrobat and cropping its page to one cell at a
 * time. Setup must succeed first: it opens the chart, places and maximises the window and goes to
 * the first page, which showColorPatch then crops without opening anything itself. The chart's
 * path and its grid of rows, columns and cell size are fixed at construction.
 */
#include "validation/ViewerApplicationImplAcrobat.h"

#include <sys/stat.h>

#include <utility>

#include "ypl/YPL.h"

namespace {

const int kWindowWidth = 800;
const int kWindowHeight = 600;
const long kFirstPage = 1;

// Zero counts as success; only negative results are failures.
bool ok(int32_t result) { return result >= 0; }

// A path from the front end reaches the viewer only when it names a file that is there.
bool isRegularFile(const std::string& path)
{
    // A folder, a device or a missing path fails here; stat follows links, so a link to a regular
    // file passes.
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

ViewerApplicationImplAcrobat::ViewerApplicationImplAcrobat(uint32_t version, std::string name,
                                                           std::string chartDocument, double cellWidth,
                                                           double cellHeight, unsigned rows, unsigned columns)
    : version_(version), name_(std::move(name)), chartDocument_(std::move(chartDocument)), cellWidth_(cellWidth),
      cellHeight_(cellHeight), rows_(rows), columns_(columns)
{
}

bool ViewerApplicationImplAcrobat::launch()
{
    return ok(name_.empty() ? YPLAcrobatLaunchWithVersion(version_) : YPLAcrobatLaunch(name_.c_str()));
}

bool ViewerApplicationImplAcrobat::launchSafty()
{
    launch();
    // The outcome of the launch is judged by what follows: a document already open is enough,
    // otherwise the chart has to open.
    if (YPLAcrobatGetDocsCount() > 0)
        return true;
    return isRegularFile(chartDocument_) && ok(YPLAcrobatOpenDoc(chartDocument_.c_str()));
}

bool ViewerApplicationImplAcrobat::exit(bool force)
{
    YPLAcrobatMaximizeDoc(0);
    YPLAcrobatCloseDoc();
    // Another document the user has open keeps the viewer running.
    if (YPLAcrobatGetDocsCount() <= 0 || force)
        return ok(YPLAcrobatExit());
    return true;
}

bool ViewerApplicationImplAcrobat::isRunning() { return YPLAcrobatIsExisting(nullptr) > 0; }

bool ViewerApplicationImplAcrobat::activate() { return ok(YPLAcrobatActivate()); }

bool ViewerApplicationImplAcrobat::setup(int x, int y, int width, int height)
{
    YPLAcrobatCloseDoc();
    if (!isRegularFile(chartDocument_) || !ok(YPLAcrobatOpenDoc(chartDocument_.c_str())))
        return false;
    // The window centred in the area, then maximised.
    const int left = x + width / 2 - kWindowWidth / 2;
    // An area of 1920 by 1200 at the origin gives left 960 - 400 = 560 and top 600 - 300 = 300.
    const int top = y + height / 2 - kWindowHeight / 2;
    if (!ok(YPLAcrobatSetFrameDoc(left, top, kWindowWidth, kWindowHeight)))
        return false;
    // Only the document's frame decides success; the result of this second call is not looked at.
    YPLAcrobatSetFrame(left, top, kWindowWidth, kWindowHeight);
    if (!ok(YPLAcrobatMaximizeDoc(1)))
        return false;
    YPLAcrobatMaximize(1);
    // The viewer counts pages from 1: the chart's first page.
    return ok(YPLAcrobatZoomFitPage()) && ok(YPLAcrobatGotoPage(kFirstPage));
}

bool ViewerApplicationImplAcrobat::prepareMeasurement(int x, int y, bool move)
{
    if (!move)
        return true;
    // Here x and y are the centre of the window, not the corner of an area as in setup: 960, 600
    // gives 560, 300.
    const int left = x - kWindowWidth / 2;
    const int top = y - kWindowHeight / 2;
    if (!ok(YPLAcrobatSetFrameDoc(left, top, kWindowWidth, kWindowHeight)))
        return false;
    YPLAcrobatSetFrame(left, top, kWindowWidth, kWindowHeight);
    return true;
}

// Cells are numbered row by row from the top left, while top is measured upwards. With 2 rows, 3
// columns and cells of 1.5 by 0.75, index 4 is column 1 of row 1: left is 1.5 and top is (2 - 1) *
// 0.75 = 0.75.
void ViewerApplicationImplAcrobat::cellOrigin(unsigned index, unsigned rows, unsigned columns, double cellWidth,
                                              double cellHeight, double* left, double* top)
{
    *left = (index % columns) * cellWidth;
    *top = (rows - index / columns) * cellHeight;
}

bool ViewerApplicationImplAcrobat::showColorPatch(unsigned index)
{
    // A cell outside the chart has no crop (the job refuses such a chart, this keeps the arithmetic whole).
    if (columns_ == 0 || index / columns_ >= rows_)
        return false;
    double left = 0, top = 0;
    cellOrigin(index, rows_, columns_, cellWidth_, cellHeight_, &left, &top);
    return ok(YPLAcrobatCropPage(left, top, cellWidth_, cellHeight_));
}
