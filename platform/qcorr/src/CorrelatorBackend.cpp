/*
 * Gives the exported functions their shared backend: current() and install() both go through one
 * slot type, which names SimCorrelatorBackend as its simulated implementation.
 */
#include "qcorr/CorrelatorBackend.h"

#include "backend/BackendSlot.h"
#include "qcorr/SimCorrelatorBackend.h"

namespace twqz::qcorr {

namespace {
using Slot = backend::BackendSlot<CorrelatorBackend, SimCorrelatorBackend>;
} // namespace

std::shared_ptr<CorrelatorBackend> CorrelatorBackend::current() { return Slot::current(); }

void CorrelatorBackend::install(std::shared_ptr<CorrelatorBackend> backend) { Slot::install(std::move(backend)); }

} // namespace twqz::qcorr
