/*
 * Supplies the parts of the back end interface that are shared: a default write that takes all the
 * bytes and answers at once through send(), and access to the slot that holds the process's back
 * end.
 */
#include "ftd2xx/D2xxBackend.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "SimD2xxBackend.h"
#include "backend/BackendSlot.h"
#include "ftd2xx/LibFtdiBackend.h"

namespace twqz::ftd2xx {

namespace {
using Slot = backend::BackendSlot<D2xxBackend, SimD2xxBackend>;
} // namespace

std::size_t D2xxBackend::write(const std::string& serial, const std::string& bytes, std::string* reply)
{
    *reply = send(serial, bytes);
    return bytes.size();
}

std::shared_ptr<D2xxBackend> D2xxBackend::current()
{
    // Real converters when the process is asked to use them; the simulated world otherwise.
    static std::once_flag chosen;
    // The variable is read at the first call only; changing it later has no effect, and any value
    // but "libftdi" leaves the slot untouched.
    std::call_once(chosen, [] {
        const char* which = std::getenv("TWQZ_D2XX");
        if (which && std::strcmp(which, "libftdi") == 0)
            Slot::install(std::make_shared<LibFtdiBackend>());
    });
    return Slot::current();
}

void D2xxBackend::install(std::shared_ptr<D2xxBackend> backend) { Slot::install(std::move(backend)); }

} // namespace twqz::ftd2xx
