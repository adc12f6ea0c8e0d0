/*
 * Both statics go through one BackendSlot type, so what install sets is what the exported
 * functions get from current.
 */
#include "kmtune/TuneBackend.h"

#include "backend/BackendSlot.h"
#include "kmtune/SimTuneBackend.h"

namespace twqz::kmtune {

namespace {
using Slot = backend::BackendSlot<TuneBackend, SimTuneBackend>;
} // namespace

std::shared_ptr<TuneBackend> TuneBackend::current() { return Slot::current(); }

void TuneBackend::install(std::shared_ptr<TuneBackend> backend) { Slot::install(std::move(backend)); }

} // namespace twqz::kmtune
