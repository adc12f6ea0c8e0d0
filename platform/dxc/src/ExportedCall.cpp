/*
 * Runs one exported call and turns its exceptions into an answer. An injected fault skips both
 * monitor lookup and body; otherwise the body works on a CallContext. The returned result and the
 * journalled code are tracked separately and may differ.
 */
#include "ExportedCall.h"

#include "DxcError.h"

#include <new>

namespace twqz::dxc {

namespace {

std::shared_ptr<Monitor> resolve(MonitorBackend& backend, const char* s, const char* p)
{
    // Must come before open(), since building a std::string from a null pointer is undefined.
    if (!s || !p)
        throw DxcError(DXC_E_ARGUMENT, "serial and product are needed");
    auto monitor = backend.open(s, p);
    if (!monitor)
        throw DxcError(DXC_E_NO_MONITOR, std::string("no connected monitor ") + s + " " + p);
    return monitor;
}

} // namespace

std::int64_t ExportedCall::run(const char* function, const char* s, const char* p, bool perMonitor,
                               const std::function<std::int64_t(CallContext&)>& body, const ValueAnswer* answer,
                               const std::string& detail)
{
    std::int32_t code = DXC_OK;
    std::int64_t result = 0;
    bool failed = false;
    std::shared_ptr<MonitorBackend> backend = MonitorBackend::current();
    try {
        if (std::optional<std::int32_t> fault = backend->fault(function)) {
            code = *fault;
            // With onFailure 0 and faultIsValue false, an injected DXC_E_FAILURE returns 0 but is
            // journalled as DXC_E_FAILURE.
            result = answer && !answer->faultIsValue ? answer->onFailure : *fault;
        } else {
            CallContext c{backend, nullptr};
            if (perMonitor)
                c.monitor = resolve(*backend, s, p);
            result = body(c);
            // A handle is no result code and could lose bits in 32, so DXC_OK is journalled for
            // it.
            code = answer && answer->handle ? DXC_OK : static_cast<std::int32_t>(result);
        }
    } catch (const DxcError& e) {
        // This handler and the next must precede std::exception, their base, which would otherwise
        // catch both.
        code = e.code();
        failed = true;
    } catch (const std::bad_alloc&) {
        code = DXC_E_FAILURE;
        failed = true;
    } catch (const std::exception& e) {
        code = backend->errorCode(e);
        failed = true;
    }
    // An injected fault leaves failed false, so the result chosen above stands.
    if (failed)
        result = answer ? answer->onFailure : code;
    try {
        std::string args;
        if (perMonitor)
            args = std::string(s ? s : "-") + " " + (p ? p : "-");
        if (!detail.empty())
            args += (args.empty() ? "" : " ") + detail;
        backend->journal(function, args, code);
    } catch (const std::exception&) {
        // The journal is a test aid; a full disk (or none to keep it in) must not change the answer.
    }
    return result;
}

} // namespace twqz::dxc
