// What each viewer does for a CMYK validation, behind the viewer the validator holds.
#pragma once

#include <vector>

#include "huecalc/ColourRecords.h"
#include "validation/ViewerApplication.h"

// Interface that ViewerApplication forwards to, with storage for the patches. An implementation
// that draws the colours itself passes them in; one that shows a chart document leaves the list
// empty.
class ViewerApplication::ViewerApplicationImpl {
public:
    explicit ViewerApplicationImpl(std::vector<colour> patches = {}) : patches_(std::move(patches)) {}
    // Virtual because ViewerApplication deletes the implementation through a pointer to this base.
    virtual ~ViewerApplicationImpl() = default;
    ViewerApplicationImpl(const ViewerApplicationImpl&) = delete;
    ViewerApplicationImpl& operator=(const ViewerApplicationImpl&) = delete;

    virtual bool launch() = 0;
    virtual bool launchSafty() = 0;
    virtual bool exit(bool force) = 0;
    virtual bool isRunning() = 0;
    virtual bool activate() = 0;
    virtual bool setup(int x, int y, int width, int height) = 0;
    virtual bool prepareMeasurement(int x, int y, bool move) = 0;
    virtual bool showColorPatch(unsigned index) = 0;

protected:
    // Read-only, so an index checked against the size stays valid.
    const std::vector<colour>& patches() const { return patches_; }

private:
    std::vector<colour> patches_;
};
