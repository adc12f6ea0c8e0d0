/*
 * Gives each viewer interface a controller of its own, built for the given name.
 */
#include "ypl/YPLAcrobatController.h"

YPLAcrobatController::YPLAcrobatController(const std::string& appName)
    : inst_(std::make_unique<AcrobatController>(appName))
{
}
