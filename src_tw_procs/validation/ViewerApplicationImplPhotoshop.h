// The image editor filling a square CMYK document with each patch.
#pragma once

#include <cstdint>
#include <string>

#include "validation/ViewerApplicationImpl.h"

class ViewerApplicationImplPhotoshop : public ViewerApplication::ViewerApplicationImpl {
public:
    // By release code (name empty) or by name (code 0).
    ViewerApplicationImplPhotoshop(uint32_t version, std::string name, std::vector<colour> patches);

    bool launch() override;
    bool launchSafty() override;
    bool exit(bool force) override;
    bool isRunning() override;
    bool activate() override;
    bool setup(int x, int y, int width, int height) override;
    bool prepareMeasurement(int x, int y, bool move) override;
    bool showColorPatch(unsigned index) override;

    static constexpr const char* kDocumentName = "VORA Validation";

private:
    bool createDocument();

    uint32_t version_;
    std::string name_;
    int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
    // Set once a first creation failed: that document may exist all the same.
    std::string closeOnExit_;
};
