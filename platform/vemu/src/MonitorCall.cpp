/*
 * Runs one operation on a monitor and turns the result into a code or a fallback value. Both entry
 * points share one helper, which asks the backend for a fault, opens the monitor, calls the body,
 * maps exceptions to codes and then journals the outcome, success or not.
 */
#include "MonitorCall.h"

#include <new>
#include <optional>

#include "VemuException.h"
#include "dxc/MonitorBackend.h"
#include "vemu/LibVemu.h"

namespace vemu {

namespace {

struct Outcome {
    int32_t code = LIBVEMU_OK;
    int64_t value = 0;
};

Outcome attempt(const char* function, const char* serial, const char* product, const std::string& detail,
                const std::function<int64_t(twqz::dxc::Monitor&)>& body)
{
    Outcome out;
    std::shared_ptr<twqz::dxc::MonitorBackend> backend = twqz::dxc::MonitorBackend::current();
    try {
        // A fault from the backend comes first: the arguments are then not checked and the body
        // does not run.
        if (std::optional<int32_t> fault = backend->fault(function)) {
            out.code = *fault;
        } else {
            if (!serial || !product)
                throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "serial and product are needed");
            std::shared_ptr<twqz::dxc::Monitor> monitor = backend->open(serial, product);
            if (!monitor)
                throw VemuException(LIBVEMU_ERR_FAILED, "no connected monitor");
            out.value = body(*monitor);
        }
    } catch (const VemuException& e) {
        out.code = e.code();
    } catch (const std::bad_alloc&) {
        // This handler must stand ahead of the one for std::exception, which would otherwise catch
        // bad_alloc too.
        out.code = LIBVEMU_ERR_FAILED;
    } catch (const std::exception& e) {
        out.code = backend->errorCode(e);
    }
    try {
        // A null name becomes a dash, since std::string cannot be built from a null pointer:
        // serial A1 without a product is journalled as "A1 -".
        std::string args = std::string(serial ? serial : "-") + " " + (product ? product : "-");
        if (!detail.empty())
            args += " " + detail;
        backend->journal(function, args, out.code);
    } catch (const std::exception&) {
        // The journal is a test aid: it never changes the answer.
    }
    return out;
}

} // namespace

int32_t MonitorCall::run(const char* function, const char* serial, const char* product, const std::string& detail,
                         const std::function<void(twqz::dxc::Monitor&)>& body)
{
    return attempt(function, serial, product, detail,
                   [&](twqz::dxc::Monitor& m) -> int64_t {
                       body(m);
                       return 0;
                   })
        .code;
}

int64_t MonitorCall::value(const char* function, const char* serial, const char* product, int64_t onFailure,
                           const std::function<int64_t(twqz::dxc::Monitor&)>& body)
{
    const Outcome out = attempt(function, serial, product, "", body);
    // A body result equal to onFailure looks like a failure to the caller, so onFailure should lie
    // outside the valid results.
    return out.code == LIBVEMU_OK ? out.value : onFailure;
}

} // namespace vemu
