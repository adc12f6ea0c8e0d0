/*
 * Keeps the store's text in corrections.xml in the world's folder and passes fault checks and call
 * records to the world's hooks. The current world is looked up on each call, so no path or lock is
 * held between calls.
 */
#include "SimCorrectionBackend.h"

#include "meterfix/MeterResultCodes.h"
#include "sim/AtomicFile.h"
#include "sim/CallGuard.h"
#include "sim/FileLock.h"
#include "sim/Hooks.h"
#include "sim/SimError.h"
#include "sim/World.h"

namespace twqz::meterfix {

namespace {

std::string storePath() { return sim::World::current()->folder() + "/corrections.xml"; }

} // namespace

std::optional<std::int32_t> SimCorrectionBackend::fault(const char* function)
{
    return sim::World::current()->hooks().enter(function);
}

void SimCorrectionBackend::journal(const char* function, const std::string& args, std::int32_t code)
{
    sim::World::current()->hooks().record(function, args, code);
}

std::int32_t SimCorrectionBackend::errorCode(const std::exception& e)
{
    // Only a SimError carries a kind to translate; another exception becomes the general failure
    // code.
    const auto* simError = dynamic_cast<const sim::SimError*>(&e);
    return simError ? sim::CallGuard::codeFor(simError->kind()) : MD_ERR_FAILURE;
}

std::optional<std::string> SimCorrectionBackend::read() { return sim::AtomicFile::read(storePath()); }

void SimCorrectionBackend::replace(const std::string& text) { sim::AtomicFile::replace(storePath(), text); }

void SimCorrectionBackend::locked(const std::function<void()>& body)
{
    // Held until body() returns or throws.
    sim::FileLock lock(sim::World::current()->lockPath());
    body();
}

} // namespace twqz::meterfix
