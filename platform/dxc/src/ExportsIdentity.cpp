// Exported functions: search, identity and fixed facts, saving and resetting, inputs and signals.
#include "ExportedCall.h"
#include "MonitorList.h"
#include "SelfCalObjects.h"
#include "ValueAccess.h"
#include "dxc/DxCtrl.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>

using namespace twqz::dxc;

namespace {

// Sensor serials handed out as HID handles; they live as long as the process.
const char* internSensorSerial(const std::string& serial)
{
    // The lock covers both the lookup and the insertion, so calls from several threads can share
    // the set. A std::set never moves its elements when others are added, so a pointer handed out
    // earlier stays valid; nothing is erased here, and nothing may be. A serial seen before is not
    // inserted again and gives back the same pointer.
    static std::mutex m;
    static std::set<std::string> serials;
    std::lock_guard<std::mutex> g(m);
    return serials.insert(serial).first->c_str();
}

void requireFamily(CallContext& c, const char* family) { needMonitorHas(c, family); }

// The media-emulation slot snapshot: the 3D LUT (kind 3) or the adjustable colour matrix (kind 4).
std::vector<std::uint8_t> emulationSnapshot(CallContext& c, int kind)
{
    std::vector<std::uint8_t> out;
    // The two kinds have different layouts. A LUT value loses its fraction and becomes two bytes,
    // low byte first, whatever the host's byte order: 0x1234 is stored as 0x34, 0x12. The matrix
    // branch below copies its doubles as they lie in memory.
    if (kind == 3) {
        for (double v : c.m().get("3DLUTDirect")) {
            auto u = static_cast<std::uint16_t>(v);
            out.push_back(static_cast<std::uint8_t>(u & 0xFF));
            out.push_back(static_cast<std::uint8_t>(u >> 8));
        }
    } else {
        // Picks the middle matrix: with 3 matrices index 1, with 5 index 2, and with a single one
        // index 0. The division rounds down, so an even count such as 4 also gives index 1.
        long count = c.m().fact("matrices");
        auto m = c.m().get("ColorMatrix", (count - 1) / 2);
        out.resize(m.size() * sizeof(double));
        std::memcpy(out.data(), m.data(), out.size());
    }
    return out;
}

} // namespace

extern "C" {

DXC_API int DxCtrlFind(const DxCtrlCommunicationPass* paths, int count)
{
    return static_cast<int>(ExportedCall::valueNoMonitor("DxCtrlFind", {0, true}, [&](CallContext& c) {
        // A count of 0 may come with a null array, a positive one may not. The test sits inside
        // the body so that the exception is handled by ExportedCall and never crosses the C
        // boundary; the caller then gets the answer 0.
        if (count < 0 || (count > 0 && !paths))
            throw DxcError(DXC_E_ARGUMENT, "bad path list");
        return MonitorList::instance().find(*c.backend);
    }));
}

DXC_API int DxCtrlFindWithFile(int flags)
{
    return static_cast<int>(ExportedCall::valueNoMonitor("DxCtrlFindWithFile", {0, true}, [&](CallContext& c) {
        (void)flags;
        return MonitorList::instance().find(*c.backend);
    }));
}

DXC_API int DxCtrlGetNumMonitors(void)
{
    return static_cast<int>(ExportedCall::valueNoMonitor("DxCtrlGetNumMonitors", {0, true},
                                                         [](CallContext&) { return MonitorList::instance().count(); }));
}

DXC_API int32_t DxCtrlRelease(void)
{
    return ExportedCall::codeNoMonitor("DxCtrlRelease", [](CallContext&) { MonitorList::instance().release(); });
}

DXC_API int32_t DxCtrlGetSerialProduct(int index, char* serial, char* product)
{
    return ExportedCall::codeNoMonitor("DxCtrlGetSerialProduct", [&](CallContext&) -> int32_t {
        need(serial);
        need(product);
        std::string sn, pr;
        // Running off the end is returned, not thrown, because it is the normal way to stop: a
        // caller counts index up from 0 until it sees this code. Both buffers are still untouched
        // at this point.
        if (!MonitorList::instance().at(index, sn, pr))
            return DXC_E_END_OF_LIST;
        // The caller must supply at least 9 bytes for the serial and 17 for the product, since
        // that much is cleared whatever the text length. Longer texts are cut: a serial of 10
        // characters keeps its first 8, while one of 5 is followed by 4 zero bytes.
        std::memset(serial, 0, 9);
        std::memset(product, 0, 17);
        // Both buffers were zeroed one byte longer than is copied, so they end with a NUL.
        // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
        std::memcpy(serial, sn.data(), std::min<std::size_t>(sn.size(), 8));
        // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
        std::memcpy(product, pr.data(), std::min<std::size_t>(pr.size(), 16));
        return DXC_OK;
    });
}

DXC_API int32_t DxCtrlGetPanelRevision(const char* s, const char* p)
{
    // The revision and the failure share one return value, so a failed read answers DXC_E_FAILURE
    // here, where the count queries in this file answer 0.
    return static_cast<int32_t>(ExportedCall::value("DxCtrlGetPanelRevision", s, p, {DXC_E_FAILURE, true},
                                                    [](CallContext& c) { return c.m().getNumber("PanelRevision"); }));
}

DXC_API int32_t DxCtrlGetFirmwareVersion(const char* s, const char* p, DxCtrlFirmwareVersion* version)
{
    return ExportedCall::code("DxCtrlGetFirmwareVersion", s, p, [&](CallContext& c) {
        need(version);
        // The family has to deliver at least three values, because the elements are taken by
        // position without a length check.
        auto v = c.m().get("FirmwareVersion");
        *version = {toC<uint32_t>(v[0]), toC<uint32_t>(v[1]), toC<uint32_t>(v[2])};
    });
}

DXC_API int32_t DxCtrlGetNativeResolution(const char* s, const char* p, unsigned* width, unsigned* height)
{
    return ExportedCall::code("DxCtrlGetNativeResolution", s, p, [&](CallContext& c) {
        need(width);
        need(height);
        auto v = c.m().get("NativeResolution");
        *width = toC<unsigned>(v[0]);
        *height = toC<unsigned>(v[1]);
    });
}

DXC_API int DxCtrlHasSensor(const char* s, const char* p, uint8_t* kind)
{
    return static_cast<int>(ExportedCall::value("DxCtrlHasSensor", s, p, {0, true}, [&](CallContext& c) {
        // Without a sensor the answer is 0 and the kind byte is left as the caller had it. The
        // kind pointer is optional and may be null.
        if (!c.m().hasSensor())
            return 0;
        // The model's sensor kind byte: 1 the built-in front sensor, bit 0x20 its third-generation form.
        if (kind)
            *kind = static_cast<uint8_t>(c.m().fact("sensorKind"));
        return 1;
    }));
}

DXC_API int32_t DxCtrlGetHIDHandle(const char* s, const char* p, void** handle)
{
    return ExportedCall::code("DxCtrlGetHIDHandle", s, p, [&](CallContext& c) {
        need(handle);
        // The sensor is looked up under the monitor's own serial with a "B" in front, so monitor
        // serial 12345 asks the backend for "B12345". Both tests must pass: the model has to come
        // with a sensor, and the backend has to know that serial. The handle is a pointer to the
        // interned text, so the caller must neither free nor write to it, and repeated calls for
        // one monitor give the same handle.
        std::string serial = "B" + c.m().serial();
        if (!c.m().hasSensor() || !c.backend->sensorExists(serial))
            throw DxcError(DXC_E_UNSUPPORTED, "no built-in sensor");
        *handle = const_cast<char*>(internSensorSerial(serial));
    });
}

DXC_API int32_t DxCtrlGetSensorMeasurementPosition(const char* s, const char* p, int* x, int* y, int which)
{
    return ExportedCall::code("DxCtrlGetSensorMeasurementPosition", s, p, [&](CallContext& c) {
        need(x);
        need(y);
        (void)which;
        auto v = c.m().get("SensorMeasurementPosition");
        *x = toC<int>(v[0]);
        *y = toC<int>(v[1]);
    });
}

DXC_API int32_t DxCtrlGetSensorMeasurementRect(const char* s, const char* p, DxCtrlSensorMeasurementRect* rect)
{
    return ExportedCall::code("DxCtrlGetSensorMeasurementRect", s, p, [&](CallContext& c) {
        need(rect);
        auto v = c.m().get("SensorMeasurementRect");
        *rect = {toC<uint16_t>(v[0]), toC<uint16_t>(v[1]), toC<uint16_t>(v[2]), toC<uint16_t>(v[3])};
    });
}

DXC_API int32_t DxCtrlGetSupportedFeature(const char* s, const char* p, int mode, DxCtrlSupportedFeatureRecord* out)
{
    return ExportedCall::code("DxCtrlGetSupportedFeature", s, p,
                              [&](CallContext& c) { getRecord(c, "SupportedFeature", out, mode); });
}

// Shared by the reading and the support query, so both accept the same three kinds. A new kind has
// to be added here only.
static bool temperatureKind(int kind) { return kind == 0 || kind == 0x100 || kind == 0xFE00; }

DXC_API int32_t DxCtrlGetTemperature(const char* s, const char* p, int kind, double* t)
{
    return ExportedCall::code("DxCtrlGetTemperature", s, p, [&](CallContext& c) {
        // An unknown kind is refused before the monitor is read, so it reports a bad argument even
        // on a model that has no temperature family at all.
        if (!temperatureKind(kind))
            throw DxcError(DXC_E_ARGUMENT, "no such temperature sensor");
        getNumber(c, "Temperature", t, 0, kind);
    });
}

DXC_API int DxCtrlSupportedTemperature(const char* s, const char* p, int kind)
{
    // The kind is tested first; an unknown one answers 0 without the family being looked up.
    return ExportedCall::supported("DxCtrlSupportedTemperature", s, p,
                                   [&](CallContext& c) { return temperatureKind(kind) && c.m().has("Temperature"); });
}

DXC_API int32_t DxCtrlGetUsageTime(const char* s, const char* p, DxCtrlUsageTime* usage)
{
    return ExportedCall::code("DxCtrlGetUsageTime", s, p, [&](CallContext& c) {
        need(usage);
        auto v = c.m().get("UsageTime");
        *usage = {toC<uint32_t>(v[0]), toC<int32_t>(v[1])};
    });
}

DXC_API int32_t DxCtrlFSGetUsageTimeEachBrightness(const char* s, const char* p, int32_t times[10])
{
    return ExportedCall::code("DxCtrlFSGetUsageTimeEachBrightness", s, p, [&](CallContext& c) {
        need(times);
        auto v = c.m().get("UsageTimeEachBrightness");
        // at() throws when the family holds fewer than ten values, so a short list fails the call
        // and is not read past its end. Entries before the gap have been written by then, so the
        // array is only meaningful after success.
        for (std::size_t i = 0; i < 10; ++i)
            times[i] = toC<int32_t>(v.at(i));
    });
}

DXC_API int32_t DxCtrlSave(const char* s, const char* p, int flag)
{
    return ExportedCall::codeShowing("DxCtrlSave", s, p, ExportedCall::show(flag), [&](CallContext& c) {
        // The monitor stores every change at once; saving confirms that the flag's store exists.
        if (flag < 0 || flag > 4)
            throw DxcError(DXC_E_ARGUMENT, "unknown save flag");
        // Flags 0 and 1 need no particular family. Flag 2 needs the 3D LUT, and flags 3 and 4 both
        // need the emulation table.
        if (flag == 2)
            requireFamily(c, "3DLUTDirect");
        if (flag >= 3)
            requireFamily(c, "MediaEmuTable");
    });
}

DXC_API int32_t DxCtrlReset(const char* s, const char* p, int group)
{
    return ExportedCall::codeShowing("DxCtrlReset", s, p, ExportedCall::show(group), [&](CallContext& c) {
        // Group 2 does not exist here, although DxCtrlSave accepts a flag 2. The family checks
        // that follow come before resetGroup, so a refused group changes nothing on the monitor.
        if (group != 1 && group != 3 && group != 4 && group != 5)
            throw DxcError(DXC_E_ARGUMENT, "unknown reset group");
        if (group == 3)
            requireFamily(c, "3DLUTDirect");
        if (group >= 4)
            requireFamily(c, "MediaEmuTable");
        c.m().resetGroup(group);
    });
}

DXC_API int32_t DxCtrlSaveAtIndex(const char* s, const char* p, int kind, int slot)
{
    return ExportedCall::codeShowing("DxCtrlSaveAtIndex", s, p, ExportedCall::show(kind, slot), [&](CallContext& c) {
        if (kind != 3 && kind != 4)
            throw DxcError(DXC_E_ARGUMENT, "unknown emulation table");
        // Both the target table and the source family must exist: a slot is filled from what the
        // monitor currently holds, the LUT for kind 3 or the matrix for kind 4.
        requireFamily(c, "MediaEmuTable");
        if (kind == 3)
            requireFamily(c, "3DLUTDirect");
        else
            requireFamily(c, "ColorMatrix");
        // The snapshot is complete before setBytes is called, so a failed read leaves the slot as
        // it was.
        c.m().setBytes("MediaEmuTable", emulationSnapshot(c, kind), slot);
    });
}

DXC_API int32_t DxCtrlResetAtIndex(const char* s, const char* p, int kind, int index)
{
    return ExportedCall::codeShowing("DxCtrlResetAtIndex", s, p, ExportedCall::show(kind, index), [&](CallContext& c) {
        // The kinds are 4 and 5, like the emulation groups of DxCtrlReset, and not the 3 and 4 of
        // DxCtrlSaveAtIndex. The kind is only checked; the index alone selects the entry to reset.
        if (kind != 4 && kind != 5)
            throw DxcError(DXC_E_ARGUMENT, "unknown emulation table");
        c.m().reset("MediaEmuTable", index);
    });
}

DXC_API int32_t DxCtrlCopyCalibrationData(const char* s, const char* p, int fromPort, int toPort)
{
    return ExportedCall::codeShowing(
        "DxCtrlCopyCalibrationData", s, p, ExportedCall::show(fromPort, toPort), [&](CallContext& c) {
            // Support is tested before the ports, so a model without the copy reports that it is
            // unsupported even when the ports are wrong too.
            if (!c.m().supports("CalibrationDataCopy"))
                throw DxcError(DXC_E_UNSUPPORTED, "no calibration-data copy");
            // The target must lie in 50 to 53 and the source outside it: 1 to 50 passes, while 50
            // to 51 and 1 to 2 are both refused.
            if (toPort < 50 || toPort > 53 || (fromPort >= 50 && fromPort <= 53))
                throw DxcError(DXC_E_ARGUMENT, "calibration data is copied from another port to 50 to 53");
            // The simulated monitor keeps one calibration for every input, so the copy is already there.
        });
}

DXC_API unsigned DxCtrlGetInputPortCount(const char* s, const char* p)
{
    return static_cast<unsigned>(ExportedCall::value("DxCtrlGetInputPortCount", s, p, {0, true}, [](CallContext& c) {
        return static_cast<std::int64_t>(c.m().getNumber("InputPortCount"));
    }));
}

DXC_API int DxCtrlGetSupportedInputPortCount(const char* s, const char* p)
{
    // Counts the same list that DxCtrlGetInputPorts copies, so this is the number to size that
    // array with. DxCtrlGetInputPortCount reads a separate family.
    return static_cast<int>(ExportedCall::value("DxCtrlGetSupportedInputPortCount", s, p, {0, true},
                                                [](CallContext& c) { return c.m().get("InputPorts").size(); }));
}

DXC_API int32_t DxCtrlGetInputPorts(const char* s, const char* p, DxCtrlInputPort* ports, int count)
{
    return ExportedCall::code("DxCtrlGetInputPorts", s, p, [&](CallContext& c) {
        // A negative count must be stopped before the cast below, which would turn -1 into a huge
        // size and lift the limit on the copy.
        if (count < 0)
            throw DxcError(DXC_E_ARGUMENT, "negative count");
        auto v = c.m().get("InputPorts");
        // Copies the smaller of the two lengths. With 4 ports, a count of 2 fills two entries, and
        // a count of 6 fills four and leaves the last two untouched. The number filled is not
        // reported. A count of 0 is allowed with a null array.
        std::size_t n = std::min(v.size(), static_cast<std::size_t>(count));
        if (n)
            need(ports);
        for (std::size_t i = 0; i < n; ++i)
            ports[i] = toC<DxCtrlInputPort>(v[i]);
    });
}

DXC_API int32_t DxCtrlGetSignalResolution(const char* s, const char* p, int port, int32_t* width, int32_t* height)
{
    return ExportedCall::code("DxCtrlGetSignalResolution", s, p, [&](CallContext& c) {
        need(width);
        need(height);
        auto v = c.m().get("SignalResolution", port);
        *width = toC<int32_t>(v[0]);
        *height = toC<int32_t>(v[1]);
    });
}

DXC_API int32_t DxCtrlGetSignalInformation(const char* s, const char* p, int port, DxCtrlSignalInformation* out)
{
    return ExportedCall::code("DxCtrlGetSignalInformation", s, p, [&](CallContext& c) {
        need(out);
        auto b = c.m().getBytes("SignalInformation", port);
        // The monitor keeps fewer bytes than the record has; the rest reads zero.
        DxCtrlSignalInformation r{};
        // The smaller size bounds the copy on both sides. Building the record in a local means the
        // caller's copy is written whole, or not at all when the read throws.
        std::memcpy(&r, b.data(), std::min(b.size(), sizeof r));
        *out = r;
    });
}

} // extern "C"

namespace twqz::dxc {

// Has C++ linkage and does not pass through ExportedCall, so asking for the count adds no journal
// entry and cannot meet an injected fault.
std::size_t liveSelfCalObjects() { return SelfCalObjects::instance().live(); }

} // namespace twqz::dxc
