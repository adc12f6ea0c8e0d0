// Base of both calibrators: identity, callbacks, target, run state and the services steps use.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "MCBaseCallbackHandler.h"
#include "MCCheckPrecisionCallbackHandler.h"
#include "MCCriticalSection.h"
#include "MCRestorable.h"
#include "MCSwingSensorCallbackHandler.h"
#include "MCTarget.h"
#include "tseq/MCTypes.h"
#include "twbase/MatrixTmp.h"

namespace Logic {
class MCLogic;
}

class MCCalibrator {
public:
    // Creation flags.
    static constexpr unsigned kFlagSensorWhite = 1u << 0;
    static constexpr unsigned kFlag10BitLUT = 1u << 1;
    static constexpr unsigned kFlagKeepStandardSettings = 1u << 2;
    static constexpr unsigned kFlagStandardMeasureOnly = 1u << 3;

    // Precision kinds handed to the caller's checks.
    static constexpr unsigned kPrecisionBrightness = 0x10000;
    static constexpr unsigned kPrecisionWhite = 0x20000;
    static constexpr unsigned kPrecisionBlackLevel = 0x30000;
    static constexpr unsigned kPrecisionBlackBalance = 0x40000;
    static constexpr unsigned kPrecisionGamut = 0x50000;
    static constexpr unsigned kPrecisionGray = 0x80000;

    MCCalibrator(const char* serial, const char* product, void* sensor, unsigned flags);
    MCCalibrator(const MCCalibrator&) = delete;
    MCCalibrator& operator=(const MCCalibrator&) = delete;
    virtual ~MCCalibrator();

    virtual bool targetWhiteEnabled() const { return true; }
    virtual std::vector<unsigned> grayBalanceTones() const { return {}; }
    virtual matrixtmp<double> emulationMatrix() const;
    virtual void setEmulationMatrix(const matrixtmp<double>&) {}
    virtual void setGrayBalanceTones(const unsigned*, unsigned) {}
    virtual bool isMaxCandelaAdjusted() const { return false; }
    virtual void setMinimumAdjustBrightness(double) {}
    virtual double minimumAdjustBrightness() const { return 0.0; }
    // The sequence; catches its own failures and answers the code.
    virtual DxError calibrate() = 0;

    // Fields.
    const char* serial() const { return serial_.c_str(); }
    const char* product() const { return product_.c_str(); }
    void* sensor() const { return sensor_; }
    unsigned flags() const { return flags_; }
    MCTarget& target() { return target_; }
    const MCTarget& target() const { return target_; }
    // The progress code reached; may be read from another thread during a run.
    MCProgress progress() const { return progress_.load(); }
    unsigned lutSize() const { return (flags_ & kFlag10BitLUT) ? 1024u : 256u; }
    PrimaryColours& nativeXYZ() { return nativeXYZ_; }
    PrimaryColours& calibratedXYZ() { return calibratedXYZ_; }
    MCPQR& pqr() { return pqr_; }
    // The white after the white step; copied under the lock, since callers may read it during a run.
    colour justCalibratedWhite() const;
    void setJustCalibratedWhite(const colour& c);
    MCRestorable* restorable() const { return restorable_.get(); }
    // Takes ownership; the previous one is deleted, also when r is null.
    void setRestorable(MCRestorable* r) { restorable_.reset(r); }

    // Services of the steps.
    DxError showColorPatch(double r, double g, double b, void* sensor = nullptr);
    DxError hideColorPatch();
    // Averaged reading of the current patch into out (X, Y, Z and x, y). A negative
    // callback result is answered at once and leaves out unchanged.
    DxError measure(colour* out, int count, void* sensor = nullptr);
    // The measurement as the steps use it: any negative result, MCCode::TimedOut and
    // MCCode::NotConnected included, throws, since out then holds no reading.
    void measureOrThrow(colour* out, int count, void* sensor = nullptr);
    bool reportProgress(const MCProgress& code, const colour* patch, const colour* measured);
    DxError setCorrelationData(DxBool flag, const colour* white);
    void checkCancel();
    // Whether a cancel is waiting for the next checkCancel(); it stays waiting (a settle ends on it).
    bool cancelRequested() const;

    bool checkBrightnessPrecision(double target, double measured) const;
    bool checkWhitePrecision(const colour& target, const colour& measured) const;
    bool checkBlackLevelPrecision(double target, double measured) const;
    bool checkBlackBalancePrecision(const colour& target, const colour& measured) const;
    // kind: 0x50000 + primary index (0 red, 1 green, 2 blue).
    bool checkGamutPrecision(unsigned kind, const colour& target, const colour& measured) const;
    bool checkGrayPrecision(unsigned tone, const colour& target, const colour& measured) const;

    // Run control.
    DxError execute();
    DxError cancel();
    bool isRunning();

    void setBaseCallback(MCPatchCallback patch, MCMeasureCallback measure, MCProgressCallback progress, void* user);
    void setCheckPrecisionCallback(MCCheckPrecisionDoubleCallback doubleFn, MCCheckPrecisionColourCallback colourFn,
                                   void* user);
    void setSwingSensorCallback(MCCorrelationDataCallback fn, void* user);

    const MCBaseCallbackHandler& baseCallbacks() const { return baseCallbacks_; }
    const MCSwingSensorCallbackHandler& swingSensorCallback() const { return swingSensorCallback_; }

protected:
    // The sequence frame of both modes: the adjusting steps until the first failure, then the
    // finishing steps whatever happened, then progress 26 on success. Answers the run's code.
    DxError runSequence(const std::vector<Logic::MCLogic*>& adjusting, const std::vector<Logic::MCLogic*>& finishing);
    // The sensor's device id, 0 without a sensor.
    int32_t deviceID() const;

private:
    static constexpr unsigned kStateRunning = 1u << 0;
    static constexpr unsigned kStateCancel = 1u << 4;

    std::string serial_;
    std::string product_;
    void* sensor_;
    unsigned flags_;
    MCBaseCallbackHandler baseCallbacks_;
    MCCheckPrecisionCallbackHandler precisionCallbacks_;
    MCSwingSensorCallbackHandler swingSensorCallback_;
    std::unique_ptr<MCRestorable> restorable_;
    std::atomic<MCProgress> progress_{1};
    unsigned state_ = 0;
    mutable MCCriticalSection lock_;
    MCTarget target_;
    PrimaryColours nativeXYZ_{};
    PrimaryColours calibratedXYZ_{};
    colour justCalibratedWhite_{};
    MCPQR pqr_{};
};
