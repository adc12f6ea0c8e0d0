// Exported functions: extra corrections, corrections in force and the correlation lists.
#include <cstring>

#include "Exported.h"
#include "meterfix/CorrectionStore.h"
#include "meterhub/MeterHub.h"

using namespace twqz::meterhub;
using twqz::meterfix::CorrectionStore;

namespace {

// Clears the whole field first, so no old bytes remain after a short text, and cuts a long one: a
// 33-byte field takes 32 characters, a 17-byte field 16. The target must really have size bytes,
// and size must be at least 1 because size - 1 would wrap at 0.
void copyText(char* to, std::size_t size, const std::string& from)
{
    std::memset(to, 0, size);
    // Zeroed above and one byte left over: the text ends with a NUL.
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
    std::memcpy(to, from.data(), std::min(from.size(), size - 1));
}

// Common path of the corrections chosen by an enumerator. Kind, text and number go into the
// journal text as well as to the device, so a correction that takes none of them is noted with the
// defaults.
int32_t apply(const char* function, void* handle, OpenDevice::Correction c, int32_t kind = 0,
              const std::string& text = "", uint16_t number = 0)
{
    return withDevice(function, handle, std::to_string(kind) + " " + text + " " + std::to_string(number),
                      [&](OpenDevice& d, SensorBackend&) {
                          d.applyCorrection(c, kind, text, number);
                          return MD_OK;
                      });
}

} // namespace

extern "C" {

int32_t MDGetExCorrectionCount(void* handle)
{
    // The result code is dropped here. For a handle that is not open the body does not run, so the
    // caller sees 0.
    int32_t count = 0;
    withDevice("MDGetExCorrectionCount", handle, "", [&](OpenDevice&, SensorBackend&) {
        count = static_cast<int32_t>(OpenDevice::exCorrectionNames().size());
        return MD_OK;
    });
    return count;
}

int32_t MDGetExCorrectionIndex(void* handle, int32_t* current)
{
    return withDevice("MDGetExCorrectionIndex", handle, "", [&](OpenDevice& d, SensorBackend&) {
        MeterCall::require(current != nullptr, "no index output");
        *current = d.exCorrectionIndex();
        return MD_OK;
    });
}

int32_t MDGetExCorrectionName(void* handle, int32_t index, char* buffer, int32_t* length)
{
    return withDevice("MDGetExCorrectionName", handle, std::to_string(index), [&](OpenDevice&, SensorBackend&) {
        const auto& names = OpenDevice::exCorrectionNames();
        MeterCall::require(length != nullptr, "no length output");
        // Valid indexes run from 0 to size - 1; with three names, 3 is refused. The check has to
        // come before the element access, which has no bounds check of its own.
        MeterCall::require(index >= 0 && static_cast<std::size_t>(index) < names.size(), "no such extra correction");
        const std::string& name = names[static_cast<std::size_t>(index)];
        // A caller may ask for the length first and fetch the name in a second call. The buffer
        // needs all 256 bytes whatever that length is, because copyText clears the full size. The
        // length is that of the whole name, even if the copy was cut at 255 characters.
        if (buffer)
            copyText(buffer, 256, name);
        *length = static_cast<int32_t>(name.size());
        return MD_OK;
    });
}

int32_t MDSetExCorrectionIndex(void* handle, uint32_t index)
{
    return withDevice("MDSetExCorrectionIndex", handle, std::to_string(index), [&](OpenDevice& d, SensorBackend&) {
        d.setExCorrectionIndex(index);
        return MD_OK;
    });
}

int32_t MDApplyPlainCorrection(void* handle)
{
    return apply("MDApplyPlainCorrection", handle, OpenDevice::Correction::Plain);
}

int32_t MDApplyEmissionCorrection(void* handle, int32_t kind, const char* text, uint16_t number)
{
    // A null text becomes an empty one, as building a std::string from a null pointer is
    // undefined.
    return apply("MDApplyEmissionCorrection", handle, OpenDevice::Correction::Emission, kind, text ? text : "", number);
}

int32_t MDApplyPaperWhiteCorrection(void* handle, int32_t on)
{
    // The switch travels in the kind argument, unchanged, and shows up in that place in the
    // journal.
    return apply("MDApplyPaperWhiteCorrection", handle, OpenDevice::Correction::PaperWhite, on);
}

int32_t MDApply10DegCorrectionFor2DegCorrelatedMeasurement(void* handle)
{
    return apply("MDApply10DegCorrectionFor2DegCorrelatedMeasurement", handle,
                 OpenDevice::Correction::TenDegFor2DegCorrelated);
}

int32_t MDApplyPlainCorrectionFor2DegCorrelatedMeasurement(void* handle)
{
    return apply("MDApplyPlainCorrectionFor2DegCorrelatedMeasurement", handle,
                 OpenDevice::Correction::PlainFor2DegCorrelated);
}

int32_t MDApplyCorrelationCorrection(void* handle, uint32_t id)
{
    return withDevice("MDApplyCorrelationCorrection", handle, std::to_string(id), [&](OpenDevice& d, SensorBackend&) {
        // The null white is what sets this call apart from the variant below, which passes one.
        d.applyCorrelation(id, nullptr);
        return MD_OK;
    });
}

int32_t MDApplyCorrelationCorrectionWithRecalcLuminanceLevelCorrection(void* handle, uint32_t id, colour white)
{
    return withDevice("MDApplyCorrelationCorrectionWithRecalcLuminanceLevelCorrection", handle, std::to_string(id),
                      [&](OpenDevice& d, SensorBackend&) {
                          // The pointer refers to this function's own by-value parameter, so it is
                          // good only until the call returns and must not be kept by the device.
                          // The journal text holds the id but not the white, so calls that differ
                          // only in white look the same there.
                          d.applyCorrelation(id, &white);
                          return MD_OK;
                      });
}

int32_t MDClear9PointsCorrelationCorrection(void* handle)
{
    return withDevice("MDClear9PointsCorrelationCorrection", handle, "", [&](OpenDevice& d, SensorBackend&) {
        d.clear9Points();
        return MD_OK;
    });
}

int32_t MDApplyCorrelationMatrix(void* handle, uint32_t id)
{
    return withDevice("MDApplyCorrelationMatrix", handle, std::to_string(id), [&](OpenDevice& d, SensorBackend&) {
        // The id is one that MDEnumCorrelationMatrix reports, not one from
        // MDEnumCorrelationCorrection, which walks a different list of the store.
        d.applyMatrix(id);
        return MD_OK;
    });
}

int32_t MDEnumCorrelationCorrection(void* handle, int32_t index, int32_t* number, char text1[33], char text2[33],
                                    char text3[17], uint32_t* value)
{
    return withDevice("MDEnumCorrelationCorrection", handle, std::to_string(index), [&](OpenDevice& d, SensorBackend&) {
        // All outputs are checked before the search, so they are required even when the answer is
        // the end of the list.
        MeterCall::require(number && text1 && text2 && text3 && value, "no outputs");
        int32_t seen = 0;
        // The store is read again on each call and no position is kept between calls, so an index
        // means the same entry only while the store's matching entries stay the same.
        for (const auto& e : CorrectionStore::current().correlations()) {
            // Kind and serial must both match: correlation data belongs to one individual sensor,
            // not to its kind.
            if (e.key.builtinId != d.deviceId() || e.key.builtinSerial != d.serial())
                continue;
            // The index counts matching entries only, so the filter above must come first. If the
            // store's entries 1, 3 and 4 match, index 1 passes over entry 1 (seen 0) and returns
            // entry 3 (seen 1).
            if (seen++ != index)
                continue;
            *number = static_cast<int32_t>(e.id);
            copyText(text1, 33, e.key.referenceSerial);
            copyText(text2, 33, e.key.product);
            copyText(text3, 17, e.key.monitorSerial);
            *value = static_cast<uint32_t>(e.key.referenceId);
            return MD_OK;
        }
        // Reached for an index past the last match, and for a negative one, which seen never
        // equals; the outputs stay untouched.
        return MD_END_OF_LIST;
    });
}

int32_t MDEnumCorrelationMatrix(void* handle, const char* product, uint16_t revision, int32_t index, int32_t* number,
                                char text[33], uint32_t* value)
{
    std::string panel = product ? product : "";
    return withDevice(
        "MDEnumCorrelationMatrix", handle, panel + " " + std::to_string(revision) + " " + std::to_string(index),
        [&](OpenDevice& d, SensorBackend&) {
            MeterCall::require(number && text && value, "no outputs");
            int32_t seen = 0;
            for (const auto& e : CorrectionStore::current().matrices()) {
                // The sensor's serial plays no part here, unlike in the correlation list: a matrix
                // is offered to each sensor of the kind, provided product and revision are exactly
                // those of the panel.
                if (e.key.builtinId != d.deviceId() || e.key.product != panel || e.key.revision != revision)
                    continue;
                // Counts as in MDEnumCorrelationCorrection, so callers raise the index from 0
                // until the end of the list is reported.
                if (seen++ != index)
                    continue;
                *number = static_cast<int32_t>(e.id);
                copyText(text, 33, e.key.referenceSerial);
                *value = static_cast<uint32_t>(e.key.referenceId);
                return MD_OK;
            }
            return MD_END_OF_LIST;
        });
}

} // extern "C"
