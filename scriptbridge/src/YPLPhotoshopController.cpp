/*
 * Forwards document creation and soft proofing to one owned PhotoshopController, converting
 * argument types on the way.
 */
#include "ypl/YPLPhotoshopController.h"

YPLPhotoshopController::YPLPhotoshopController(const std::string& appName)
    : inst_(std::make_unique<PhotoshopController>(appName))
{
}

bool YPLPhotoshopController::createDoc(double width, double height, const std::string& name, int mode,
                                       const char* profileName)
{
    return createDoc(width, height, 72.0, name, mode, 1, 1.0, 8, profileName);
}

bool YPLPhotoshopController::createDoc(double width, double height, double resolution, const std::string& name,
                                       int mode, int initialFill, double pixelAspectRatio, int bitsPerChannel,
                                       const char* profileName)
{
    // The casts drop any fraction, so a request for 300.9 by 200.2 goes on as 300 by 200.
    return inst_->createDoc(static_cast<long>(width), static_cast<long>(height), resolution, name, mode, initialFill,
                            pixelAspectRatio, static_cast<double>(bitsPerChannel), profileName);
}

bool YPLPhotoshopController::enableSoftProof(const std::string& profileName, bool, int, bool, bool, bool)
{
    // Only the profile name is passed on; the other arguments have no effect here.
    return inst_->enableSoftProof(profileName);
}
