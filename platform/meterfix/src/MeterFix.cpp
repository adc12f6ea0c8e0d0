// Exported functions of the correction store.
#include "meterfix/MeterFix.h"

#include <cstring>
#include <string>

#include "Corrector.h"
#include "meterfix/CorrectionStore.h"
#include "meterfix/MeterCall.h"

using twqz::meterfix::CorrectionStore;
using twqz::meterfix::Corrector;
using twqz::meterfix::CorrelationKey;
using twqz::meterfix::MeterCall;
using twqz::meterfix::MeterError;

namespace {

// Turns a null text into an empty one, since a std::string can't be built from null.
std::string str(const char* s) { return s ? s : ""; }

// A null serial and an empty one give the same key, so entries added with one are found with the
// other.
CorrelationKey key(int32_t builtinId, const char* builtinSerial, int32_t referenceId, const char* referenceSerial,
                   const char* product, const char* monitorSerial, uint16_t revision)
{
    CorrelationKey k;
    k.builtinId = builtinId;
    k.builtinSerial = str(builtinSerial);
    k.referenceId = referenceId;
    k.referenceSerial = str(referenceSerial);
    k.product = str(product);
    k.monitorSerial = str(monitorSerial);
    k.revision = revision;
    return k;
}

std::string keyArgs(const CorrelationKey& k)
{
    return std::to_string(k.builtinId) + " " + k.builtinSerial + " " + std::to_string(k.referenceId) + " " +
           k.referenceSerial + " " + k.product + " " + k.monitorSerial + " " + std::to_string(k.revision);
}

// Copies a text into a fixed field, cut to fit and always terminated.
template <std::size_t N>
void copyText(char (&to)[N], const std::string& from)
{
    // A field of N bytes takes at most N - 1 characters, so with N = 4 "ABCDE" becomes "ABC".
    // Clearing first supplies the terminator and wipes what a shorter text would leave behind.
    std::memset(to, 0, N);
    std::memcpy(to, from.data(), std::min(from.size(), N - 1));
}

// Tests each field by itself, so a month of 13 or an hour of 24 is refused; the year isn't
// limited.
void checkDate(const MDSensorDate& d)
{
    if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31 || d.hour > 23 || d.minute > 59)
        throw MeterError(MD_ERR_BAD_ARGUMENT, "not a date");
}

// Shared by the four corrector getters. They return a pointer and no code, so the caller sees null
// both when no correction applies and when the body doesn't run.
void* corrector(const char* function, Corrector::Kind kind, int32_t deviceId, const char* product, uint16_t revision)
{
    void* out = nullptr;
    MeterCall::run(function, std::to_string(deviceId) + " " + str(product) + " " + std::to_string(revision),
                   [&]() -> int32_t {
                       out = Corrector::find(kind, deviceId, product, revision);
                       return out ? MD_OK : MD_ERR_NO_DATA;
                   });
    return out;
}

} // namespace

extern "C" {

// No match is not an error here: the call succeeds and gives 0. If the store can't be read, the
// exception comes before the assignment, so *id keeps its old value.
int32_t MDGetLatestCorrelationID(int32_t builtinId, const char* builtinSerial, int32_t referenceId,
                                 const char* referenceSerial, const char* product, const char* monitorSerial,
                                 uint16_t revision, unsigned* id)
{
    CorrelationKey k = key(builtinId, builtinSerial, referenceId, referenceSerial, product, monitorSerial, revision);
    return MeterCall::run("MDGetLatestCorrelationID", keyArgs(k), [&]() {
        MeterCall::require(id != nullptr, "no id output");
        *id = CorrectionStore::current().latestCorrelation(k);
    });
}

// Passes null for the two serials, which latestMatrix() doesn't compare, so matrices added under
// different serials compete and the newest wins.
int32_t MDGetLatestCorrelationMatrixID(int32_t builtinId, int32_t referenceId, const char* referenceSerial,
                                       const char* product, uint16_t revision, unsigned* id)
{
    CorrelationKey k = key(builtinId, nullptr, referenceId, referenceSerial, product, nullptr, revision);
    return MeterCall::run("MDGetLatestCorrelationMatrixID", keyArgs(k), [&]() {
        MeterCall::require(id != nullptr, "no id output");
        *id = CorrectionStore::current().latestMatrix(k);
    });
}

// The id must come from the correlation list; matrices are numbered apart. Unlike in the latest-id
// look-up, finding nothing is an error, and *date is then left as it was.
int32_t MDGetCorrelationDataDate(unsigned id, MDSensorDate* date)
{
    return MeterCall::run("MDGetCorrelationDataDate", std::to_string(id), [&]() {
        MeterCall::require(date != nullptr, "no date output");
        auto e = CorrectionStore::current().correlation(id);
        if (!e)
            throw MeterError(MD_ERR_NO_DATA, "no such correlation data");
        *date = e->date;
    });
}

int32_t MDGetCorrelationMatrixDate(unsigned id, MDSensorDate* date)
{
    return MeterCall::run("MDGetCorrelationMatrixDate", std::to_string(id), [&]() {
        MeterCall::require(date != nullptr, "no date output");
        auto e = CorrectionStore::current().matrix(id);
        if (!e)
            throw MeterError(MD_ERR_NO_DATA, "no such correlation matrix");
        *date = e->date;
    });
}

int32_t MDGetCorrelationInfo(unsigned id, MDCorrelationInfo* info)
{
    return MeterCall::run("MDGetCorrelationInfo", std::to_string(id), [&]() {
        MeterCall::require(info != nullptr, "no info output");
        auto e = CorrectionStore::current().correlation(id);
        if (!e)
            throw MeterError(MD_ERR_NO_DATA, "no such correlation data");
        // Filled as a local and copied out last, so a failure before that leaves the caller's
        // record untouched. Clearing it first zeroes padding and fields not assigned below.
        MDCorrelationInfo out;
        std::memset(&out, 0, sizeof out);
        out.id = e->id;
        out.date = e->date;
        out.builtinId = e->key.builtinId;
        copyText(out.builtinSerial, e->key.builtinSerial);
        out.referenceId = e->key.referenceId;
        copyText(out.referenceName, e->key.referenceSerial);
        copyText(out.product, e->key.product);
        copyText(out.monitorSerial, e->key.monitorSerial);
        out.revision = e->key.revision;
        *info = out;
    });
}

// Gives out no built-in or monitor serial, in line with latestMatrix(), which doesn't match on
// them; addMatrix() still stores both.
int32_t MDGetCorrelationMatrixInfo(unsigned id, MDCorrelationMatrixInfo* info)
{
    return MeterCall::run("MDGetCorrelationMatrixInfo", std::to_string(id), [&]() {
        MeterCall::require(info != nullptr, "no info output");
        auto e = CorrectionStore::current().matrix(id);
        if (!e)
            throw MeterError(MD_ERR_NO_DATA, "no such correlation matrix");
        MDCorrelationMatrixInfo out;
        std::memset(&out, 0, sizeof out);
        out.id = e->id;
        out.referenceId = e->key.referenceId;
        copyText(out.referenceName, e->key.referenceSerial);
        out.date = e->date;
        out.builtinId = e->key.builtinId;
        copyText(out.product, e->key.product);
        out.revision = e->key.revision;
        out.priority = e->priority;
        *info = out;
    });
}

// The matrix pointer must lead to nine doubles, as the language doesn't check the [9]. The unnamed
// int32_t is ignored. A null date means now, in UTC, and a null newId drops the id.
int32_t MDAddCorrelationMatrix(int32_t builtinId, const char* builtinSerial, int32_t referenceId,
                               const char* referenceSerial, const char* product, const char* monitorSerial,
                               uint16_t revision, int32_t priority, int32_t, const double matrix[9],
                               const MDSensorDate* date, int32_t* newId)
{
    CorrelationKey k = key(builtinId, builtinSerial, referenceId, referenceSerial, product, monitorSerial, revision);
    return MeterCall::run("MDAddCorrelationMatrix", keyArgs(k), [&]() {
        MeterCall::require(matrix != nullptr, "no matrix");
        MeterCall::require(!k.product.empty(), "no product");
        if (date)
            checkDate(*date);
        std::array<double, 9> m;
        std::copy(matrix, matrix + 9, m.begin());
        uint32_t id = CorrectionStore::current().addMatrix(k, priority, m, date ? *date : CorrectionStore::now());
        if (newId)
            *newId = static_cast<int32_t>(id);
    });
}

// Stamps the entry with the current UTC minute. No id is returned; MDGetLatestCorrelationID with
// the same key finds the entry unless a later-dated one exists.
int32_t MDAddOPTK2CorrelationDataEx(int32_t builtinId, const char* builtinSerial, int32_t referenceId,
                                    const char* referenceSerial, const char* product, const char* monitorSerial,
                                    uint16_t revision, MDOPTK2CorrelationData data, int32_t)
{
    CorrelationKey k = key(builtinId, builtinSerial, referenceId, referenceSerial, product, monitorSerial, revision);
    return MeterCall::run("MDAddOPTK2CorrelationDataEx", keyArgs(k), [&]() {
        MeterCall::require(!k.product.empty(), "no product");
        CorrectionStore::current().addCorrelation(k, data, CorrectionStore::now());
    });
}

// Latest look-ups go by the date given here, so adding an older record doesn't displace a newer
// one. The date is checked before the store is touched, so a refused call adds nothing.
int32_t MDAddOPTK2CorrelationDataWithDateEx(int32_t builtinId, const char* builtinSerial, int32_t referenceId,
                                            const char* referenceSerial, const char* product, const char* monitorSerial,
                                            uint16_t revision, MDOPTK2CorrelationData data, MDSensorDate date, int32_t)
{
    CorrelationKey k = key(builtinId, builtinSerial, referenceId, referenceSerial, product, monitorSerial, revision);
    return MeterCall::run("MDAddOPTK2CorrelationDataWithDateEx", keyArgs(k), [&]() {
        MeterCall::require(!k.product.empty(), "no product");
        checkDate(date);
        CorrectionStore::current().addCorrelation(k, data, date);
    });
}

// The second parameter is ignored. Corrector::find() gives this kind the identity matrix, so X, Y
// and Z pass through unchanged.
void* MDGetEmissionCorrector(int32_t deviceId, int32_t, const char* product, uint16_t revision)
{
    return corrector("MDGetEmissionCorrector", Corrector::Kind::Emission, deviceId, product, revision);
}

// Also an identity matrix, yet a separate object from the emission one, as the kind is part of the
// registry key.
void* MDGetPlainCorrectorFor2DegCorrectedMeasurement(int32_t deviceId, const char* product, uint16_t revision)
{
    return corrector("MDGetPlainCorrectorFor2DegCorrectedMeasurement", Corrector::Kind::Plain2Deg, deviceId, product,
                     revision);
}

// Uses the inverse of the matrix behind MDGet10DegCorrectorFor2DegCorrectedMeasurement, so
// applying both in turn gives back the first XYZ apart from rounding.
void* MDGet2DegCorrectorFor10DegCorrectedMeasurement(int32_t deviceId, const char* product, uint16_t revision)
{
    return corrector("MDGet2DegCorrectorFor10DegCorrectedMeasurement", Corrector::Kind::TwoDegFor10Deg, deviceId,
                     product, revision);
}

void* MDGet10DegCorrectorFor2DegCorrectedMeasurement(int32_t deviceId, const char* product, int16_t revision)
{
    // This getter's revision is signed; the cast keeps its bits, so -1 looks up 65535, the key
    // type the other getters use.
    return corrector("MDGet10DegCorrectorFor2DegCorrectedMeasurement", Corrector::Kind::TenDegFor2Deg, deviceId,
                     product, static_cast<uint16_t>(revision));
}

// The input arrives by value, so the caller may use one colour for both input and output.
int32_t MDCorrectMeasuredValue(void* corrector, colour in, colour* out)
{
    return MeterCall::run("MDCorrectMeasuredValue", "", [&]() {
        MeterCall::require(out != nullptr, "no output");
        // The pointer comes in as void*, so it is looked up among the correctors handed out before
        // use; null or another address gives a bad-argument error.
        Corrector* c = Corrector::check(corrector);
        MeterCall::require(c != nullptr, "not a corrector");
        c->apply(in, *out);
    });
}

} // extern "C"
