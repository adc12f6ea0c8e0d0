/*
 * Maps a device id to the closing step: two ids share the IFSv3 class, two the swing sensor class,
 * and other ids get the plain base.
 */
#include "logic/MCFinishSensor.h"

#include "logic/MCBuiltInSensor.h"
#include "logic/MCFinishIFSv3.h"
#include "logic/MCFinishSwingSensor.h"

namespace Logic {

std::unique_ptr<MCFinishSensor> MCFinishSensor::New(int32_t deviceID)
{
    switch (deviceID) {
    case MCBuiltInSensor::kIFSv3:
    case MCBuiltInSensor::kSSv2: return std::make_unique<MCFinishIFSv3>();
    case MCBuiltInSensor::kSwingSensorHID:
    case MCBuiltInSensor::kSwingSensor: return std::make_unique<MCFinishSwingSensor>();
    default: return std::make_unique<MCFinishSensor>();
    }
}

} // namespace Logic
