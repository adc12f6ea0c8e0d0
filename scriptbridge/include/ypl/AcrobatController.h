// The document viewer by script: the document it opened last, found anew by its file alias for every operation.
#pragma once

#include <optional>
#include <string>

#include "ypl/AnotherAppController.h"
#include "ypl/YPLGeometry.h"

class AcrobatController : public AnotherAppController {
public:
    using AnotherAppController::AnotherAppController;

    // A POSIX path; on success the new document's alias is kept, on failure none is.
    bool openDoc(const std::string& path);
    bool closeDoc();
    // 0 on failure.
    long docsCount();
    bool zoomFitPage();
    bool maximizeDoc(bool withMaxSize);
    bool bringToFront();
    bool gotoNextPage();
    bool gotoPreviousPage();
    bool gotoPage(long page);
    bool setFrameDoc(const YPLRect& frame);
    // Keeps the present width and height; fails without a script when they cannot be read.
    bool setPositionDoc(const YPLPoint& origin);
    // The frame is written only on success.
    bool getFrameDoc(YPLRect& frame);
    // Inches, the top edge at y; the page bounds go in points.
    bool cropPage(const YPLRect& inches);

    const std::optional<std::string>& docAliasString() const { return alias_; }

private:
    // The opened document's place among the open ones, 0 when it is not found.
    long docIndex();
    bool runOnDocument(const char* line);

    std::optional<std::string> alias_;
};
