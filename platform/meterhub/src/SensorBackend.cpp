/*
 * Gives access to the sensor back end in use and lets it be replaced, both through one shared
 * slot.
 */
#include "meterhub/SensorBackend.h"

#include "SimSensorBackend.h"
#include "backend/BackendSlot.h"

namespace twqz::meterhub {

namespace {
using Slot = backend::BackendSlot<SensorBackend, SimSensorBackend>;
} // namespace

std::shared_ptr<SensorBackend> SensorBackend::current() { return Slot::current(); }

void SensorBackend::install(std::shared_ptr<SensorBackend> backend) { Slot::install(std::move(backend)); }

} // namespace twqz::meterhub
