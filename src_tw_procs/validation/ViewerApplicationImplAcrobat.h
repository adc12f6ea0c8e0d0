// The document viewer showing one cell of a chart document at a time.
#pragma once

#include <cstdint>
#include <string>

#include "validation/ViewerApplicationImpl.h"

class ViewerApplicationImplAcrobat : public ViewerApplication::ViewerApplicationImpl {
public:
    // By release code (name empty) or by name (code 0).
    ViewerApplicationImplAcrobat(uint32_t version, std::string name, std::string chartDocument, double cellWidth,
                                 double cellHeight, unsigned rows, unsigned columns);

    bool launch() override;
    bool launchSafty() override;
    bool exit(bool force) override;
    bool isRunning() override;
    bool activate() override;
    bool setup(int x, int y, int width, int height) override;
    bool prepareMeasurement(int x, int y, bool move) override;
    bool showColorPatch(unsigned index) override;

    // The crop of cell `index`: its column from the left, its row counted up from the page's bottom.
    static void cellOrigin(unsigned index, unsigned rows, unsigned columns, double cellWidth, double cellHeight,
                           double* left, double* top);

private:
    uint32_t version_;
    std::string name_;
    std::string chartDocument_;
    double cellWidth_, cellHeight_;
    unsigned rows_, columns_;
};
