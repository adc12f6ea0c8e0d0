/*
 * Answers each monitor read by passing the stored serial and product to the matching DxCtrl call.
 * Results go back exactly as the library returned them, so judging failure is left to the caller.
 * Nothing is cached: two reads of the same value are two library calls, and the only state is the
 * pair of strings set in the constructor.
 */
#include "calibration/DxcLuminanceMonitor.h"

#include <utility>

#include "dxc/DxCtrl.h"

DxcLuminanceMonitor::DxcLuminanceMonitor(std::string serial, std::string product)
    : serial_(std::move(serial)), product_(std::move(product))
{
}

int32_t DxcLuminanceMonitor::getSystemChromaticity(PrimaryColours* out)
{
    return DxCtrlGetSystemChromaticity(serial_.c_str(), product_.c_str(), out);
}

int32_t DxcLuminanceMonitor::getColorMatrixCount(uint16_t* count)
{
    return DxCtrlGetColorMatrixCount(serial_.c_str(), product_.c_str(), count);
}

int32_t DxcLuminanceMonitor::getColorMatrix(uint16_t index, double* matrix)
{
    return DxCtrlGetColorMatrix(serial_.c_str(), product_.c_str(), index, matrix);
}

int32_t DxcLuminanceMonitor::getBrightnessForStep(long* step)
{
    return DxCtrlGetBrightnessForStep(serial_.c_str(), product_.c_str(), step);
}

int32_t DxcLuminanceMonitor::getRangeBrightnessForStep(long* max, long* min)
{
    return DxCtrlGetRangeBrightnessForStep(serial_.c_str(), product_.c_str(), max, min);
}

int32_t DxcLuminanceMonitor::supportedContrast() { return DxCtrlSupportedContrast(serial_.c_str(), product_.c_str()); }

int32_t DxcLuminanceMonitor::getContrastForStep(long* step)
{
    return DxCtrlGetContrastForStep(serial_.c_str(), product_.c_str(), step);
}

int32_t DxcLuminanceMonitor::getRangeContrastForStep(long* max, long* min)
{
    // The default step is not needed here.
    return DxCtrlGetRangeContrastForStep(serial_.c_str(), product_.c_str(), max, min, nullptr);
}

int32_t DxcLuminanceMonitor::getLUT(int channel, double* table)
{
    // The last argument is not wanted and goes in as null; channel is passed on without a range
    // check.
    return DxCtrlGetLUT(serial_.c_str(), product_.c_str(), channel, table, nullptr);
}
