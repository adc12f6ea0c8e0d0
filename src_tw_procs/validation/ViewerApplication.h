// The document viewer that shows CMYK validation patches: the image editor or the document viewer, chosen by id.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "huecalc/ColourRecords.h"

class ViewerApplication {
public:
    class ViewerApplicationImpl;

    // Ids above 198 are the document viewer, the others the image editor; a known id names its release,
    // any other the newest installed one (by name when none is installed).
    ViewerApplication(unsigned applicationId, const std::vector<colour>& patches, const std::string& chartDocument,
                      double cellWidth, double cellHeight, unsigned rows, unsigned columns);
    ~ViewerApplication();
    ViewerApplication(const ViewerApplication&) = delete;
    ViewerApplication& operator=(const ViewerApplication&) = delete;

    bool launch();
    // Starts it and makes sure a document to show patches in is open.
    bool launchSafty();
    // Closes the document; quits when none remains, or always when forced.
    bool exit(bool force);
    bool isRunning();
    bool activate();
    bool setup(int x, int y, int width, int height);
    bool prepareMeasurement(int x, int y, bool move);
    bool showColorPatch(unsigned index);

    bool isPhotoshop() const { return applicationId_ < 199; }
    unsigned applicationId() const { return applicationId_; }
    // The id of the release that runs now: 0 when none runs (always 0 for ids above 298).
    unsigned getRunningApplicationID() const;

private:
    std::unique_ptr<ViewerApplicationImpl> impl_;
    unsigned applicationId_;
};
