// The object interface to the document viewer: forwards every operation to its controller.
#pragma once

#include <memory>
#include <string>

#include "ypl/AcrobatController.h"

// Owns its AcrobatController through a unique_ptr, so an object can be moved but not copied. The
// forwarding methods do not test inst_, so an object that has been moved from must not be used
// again.
class YPLAcrobatController {
public:
    // Only builds the controller for the given application name; launch() is the separate step
    // that starts the application.
    explicit YPLAcrobatController(const std::string& appName);

    bool launch() { return inst_->launch(); }
    bool quit() { return inst_->quit(); }
    bool activate() { return inst_->activate(); }
    bool openDoc(const std::string& path) { return inst_->openDoc(path); }
    bool closeDoc() { return inst_->closeDoc(); }
    long docsCount() { return inst_->docsCount(); }
    bool zoomFitPage() { return inst_->zoomFitPage(); }
    bool maximizeDoc(bool withMaxSize) { return inst_->maximizeDoc(withMaxSize); }
    bool bringToFront() { return inst_->bringToFront(); }
    bool gotoNextPage() { return inst_->gotoNextPage(); }
    bool gotoPreviousPage() { return inst_->gotoPreviousPage(); }
    bool gotoPage(long page) { return inst_->gotoPage(page); }
    bool setFrameDoc(const YPLRect& frame) { return inst_->setFrameDoc(frame); }
    bool getFrameDoc(YPLRect& frame) { return inst_->getFrameDoc(frame); }
    // Reads the present bounds first to keep the size, so it fails without moving anything when
    // they cannot be read.
    bool setPositionDoc(const YPLPoint& origin) { return inst_->setPositionDoc(origin); }
    bool cropPage(const YPLRect& inches) { return inst_->cropPage(inches); }

private:
    std::unique_ptr<AcrobatController> inst_;
};
