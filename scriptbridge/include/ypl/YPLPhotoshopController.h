// The object interface to the image editor: forwards to its controller, with the create and fill shorthands.
#pragma once

#include <memory>
#include <string>

#include "ypl/PhotoshopController.h"

class YPLPhotoshopController {
public:
    explicit YPLPhotoshopController(const std::string& appName);

    bool launch() { return inst_->launch(); }
    bool quit() { return inst_->quit(); }
    bool activate() { return inst_->activate(); }
    bool closeDoc() { return inst_->closeDoc(); }
    bool closeDocWithIndex(int index) { return inst_->closeDocWithIndex(index); }
    bool closeDocsWithName(const std::string& name) { return inst_->closeDocsWithName(name); }
    long docsCount() { return inst_->docsCount(); }
    bool fillColorWithCMYK(double c, double m, double y, double k) { return inst_->fillColorWithCMYK(c, m, y, k); }
    bool fillColorWithRGB(double r, double g, double b) { return inst_->fillColorWithRGB(r, g, b); }

    // Width and height truncated toward zero, resolution 72, initial fill 1, pixel aspect ratio 1, 8 bits.
    bool createDoc(double width, double height, const std::string& name, int mode, const char* profileName);
    bool createDoc(double width, double height, double resolution, const std::string& name, int mode, int initialFill,
                   double pixelAspectRatio, int bitsPerChannel, const char* profileName);
    bool fillColorWithColour(const colour& c, int mode) { return inst_->fillColorWithColour(c, mode); }
    // Only the profile name is used.
    bool enableSoftProof(const std::string& profileName, bool preserve, int matching, bool blackPoint, bool paperWhite,
                         bool inkBlack);
    bool resizeCanvas(const YPLSize& size, int anchor) { return inst_->resizeCanvas(size, anchor); }

private:
    std::unique_ptr<PhotoshopController> inst_;
};
