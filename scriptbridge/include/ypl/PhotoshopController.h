// The image editor by script: the document it created last, addressed by its unique name.
#pragma once

#include <optional>
#include <string>

#include "huecalc/ColourRecords.h"
#include "ypl/AnotherAppController.h"
#include "ypl/YPLGeometry.h"

class PhotoshopController : public AnotherAppController {
public:
    using AnotherAppController::AnotherAppController;

    // Mode 2 RGB, 3 CMYK. The name is made unique among the open documents ("Patch", "Patchx", ...).
    // Resolution, initial fill, pixel aspect ratio, bits per channel and profile are not sent.
    bool createDoc(long width, long height, double resolution, const std::string& name, int mode, int initialFill,
                   double pixelAspectRatio, double bitsPerChannel, const char* profileName);
    // The document created last; fails without a script before one was created.
    bool closeDoc();
    // 0-based.
    bool closeDocWithIndex(int index);
    bool closeDocsWithName(const std::string& name);
    // 0 on failure.
    long docsCount();
    // Percent, as given.
    bool fillColorWithCMYK(double c, double m, double y, double k);
    // 0 to 255, as given.
    bool fillColorWithRGB(double r, double g, double b);
    // Mode 3: the record's C, M, Y, K times 100; mode 2: its R, G, B times 255; another mode fails without a script.
    bool fillColorWithColour(const colour& c, int mode);
    // Anchor 1 (top left) to 9 (bottom right); another fails without a script.
    bool resizeCanvas(const YPLSize& size, int anchor);
    bool enableSoftProof(const std::string& profileName);

    const std::optional<std::string>& docName() const { return docName_; }

private:
    std::optional<std::string> uniqueName(const std::string& wanted);
    // A line naming the document created last; false without one.
    bool runOnDocument(const std::string& before, const std::string& after);

    std::optional<std::string> docName_;
};
