#include "ftd2xx/D2xxBackend.h"

#include "SimD2xxBackend.h"
#include "backend/BackendSlot.h"

namespace twqz::ftd2xx {

namespace {
using Slot = backend::BackendSlot<D2xxBackend, SimD2xxBackend>;
} // namespace

std::shared_ptr<D2xxBackend> D2xxBackend::current() { return Slot::current(); }

void D2xxBackend::install(std::shared_ptr<D2xxBackend> backend) { Slot::install(std::move(backend)); }

} // namespace twqz::ftd2xx
