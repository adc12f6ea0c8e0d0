/*
 * Creates the library's correlator and passes its handle to the base class, turning a failed
 * creation into an exception.
 */
#include "correlation/MatrixSensorCorrelator.h"

#include <stdexcept>

namespace vora::scal {

namespace {

// Runs while the base's argument is evaluated, so a zero handle throws before any base object
// exists.
int32_t created(const std::string& serial, const std::string& product, void* builtinSensor, void* reserved)
{
    const int32_t handle = SCALCreateMatrixCorrelator(serial.c_str(), product.c_str(), builtinSensor, reserved);
    if (handle == 0)
        throw std::invalid_argument("Failed to create a new instance.");
    return handle;
}

} // namespace

MatrixSensorCorrelator::MatrixSensorCorrelator(const std::string& serial, const std::string& product,
                                               void* builtinSensor, void* reserved)
    : SensorCorrelatorBase(created(serial, product, builtinSensor, reserved))
{
}

} // namespace vora::scal
