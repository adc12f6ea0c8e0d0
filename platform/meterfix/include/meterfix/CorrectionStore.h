// The correction store shared by the measurement libraries: correlation data and matrices, kept by its back end.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "meterfix/CorrectionBackend.h"
#include "meterfix/MeterFix.h"

namespace twqz::meterfix {

// Which built-in sensor, reference sensor and monitor an entry belongs to.
struct CorrelationKey {
    std::int32_t builtinId = 0;
    std::string builtinSerial;
    std::int32_t referenceId = 0;
    std::string referenceSerial; // or a description text of the reference
    std::string product;
    std::string monitorSerial;
    std::uint16_t revision = 0;
};

struct CorrelationEntry {
    std::uint32_t id = 0;
    MDSensorDate date{};
    CorrelationKey key;
    MDOPTK2CorrelationData data{};
};

struct MatrixEntry {
    std::uint32_t id = 0;
    MDSensorDate date{};
    CorrelationKey key;
    std::int32_t priority = 0;
    std::array<double, 9> matrix{};
};

// Read and written whole under the back end's lock, so every process (and a restart) sees the same
// entries. A store that cannot be read throws MeterError(MD_ERR_FAILURE) and is kept.
class CorrectionStore {
public:
    explicit CorrectionStore(std::shared_ptr<CorrectionBackend> backend);
    // The store of the process's back end.
    static CorrectionStore current();

    std::uint32_t addCorrelation(const CorrelationKey& key, const MDOPTK2CorrelationData& data,
                                 const MDSensorDate& date);
    std::uint32_t addMatrix(const CorrelationKey& key, std::int32_t priority, const std::array<double, 9>& m,
                            const MDSensorDate& date);

    std::optional<CorrelationEntry> correlation(std::uint32_t id) const;
    std::optional<MatrixEntry> matrix(std::uint32_t id) const;
    std::vector<CorrelationEntry> correlations() const;
    std::vector<MatrixEntry> matrices() const;

    // Newest entry of the key (latest date, then highest id); 0 when none.
    std::uint32_t latestCorrelation(const CorrelationKey& key) const;
    // Matches built-in id, reference id and serial, product and revision only.
    std::uint32_t latestMatrix(const CorrelationKey& key) const;

    // The clock's present time as a sensor date (UTC).
    static MDSensorDate now();
    // Orders two dates: negative, 0 or positive.
    static int compare(const MDSensorDate& a, const MDSensorDate& b);

private:
    struct Content {
        std::uint32_t nextCorrelation = 1;
        std::uint32_t nextMatrix = 1;
        std::vector<CorrelationEntry> correlations;
        std::vector<MatrixEntry> matrices;
    };
    Content load() const;
    void save(const Content& c) const;
    // Numbers `entry` from the store's counter and appends it, in one locked read-change-write.
    template <typename Entry>
    std::uint32_t append(Entry entry, std::uint32_t Content::*next, std::vector<Entry> Content::*list);

    std::shared_ptr<CorrectionBackend> backend_;
};

} // namespace twqz::meterfix
