/*
 * Forwards the choice of correction back end to one BackendSlot shared by both functions, so a
 * back end given to install() is the one current() then returns.
 */
#include "meterfix/CorrectionBackend.h"

#include "SimCorrectionBackend.h"
#include "backend/BackendSlot.h"

namespace twqz::meterfix {

namespace {
using Slot = backend::BackendSlot<CorrectionBackend, SimCorrectionBackend>;
} // namespace

std::shared_ptr<CorrectionBackend> CorrectionBackend::current() { return Slot::current(); }

void CorrectionBackend::install(std::shared_ptr<CorrectionBackend> backend) { Slot::install(std::move(backend)); }

} // namespace twqz::meterfix
