/*
 * Reads the targets sent for one monitor into one of two lists, chosen by the kind. Calibration
 * targets may hold V5 library objects while correction targets are plain values, so only the
 * former need releasing. Reading appends to the lists, and Release is still due after a read that
 * threw.
 */
#include "TintwiseDI/SelfTarget.h"

#include <utility>

#include "TintwiseDI/SelfRecordWire.h"

SelfTarget::SelfTarget(std::string serial, std::string product) : serial(std::move(serial)), product(std::move(product))
{
}

void SelfTarget::readFromBytes(vora::FlexByteArray& bytes)
{
    kind = bytes.readInt();
    const int32_t count = bytes.readInt();
    const bool calibration = kind == 1 || kind == 2 || kind == 4;
    const bool correction = kind == 3 || kind == 5;
    if (count <= 0 || !(calibration || correction))
        return;
    if (calibration) {
        // A target takes at least 235 bytes, so a count of 3 needs 705 or more left.
        selfwire::requireCount(bytes, count, kSelfCalibrationTargetMinBytes);
        for (int32_t i = 0; i < count; ++i) {
            SelfCalibrationTarget target(serial, product);
            try {
                target.readFromBytes(bytes);
            } catch (...) {
                // Nobody else holds the failing target: its objects would outlive every list.
                try {
                    target.Release();
                } catch (const dxerror_exception&) {
                }
                // Passes on the read failure, not a dxerror_exception from the cleanup.
                throw;
            }
            // The copy in the list takes over the same handles; the local one going out of scope
            // frees nothing.
            calibrationTargets.push_back(target);
        }
        return;
    }
    selfwire::requireCount(bytes, count, kSelfCorrectionTargetBytes);
    for (int32_t i = 0; i < count; ++i) {
        SelfCorrectionTarget target;
        target.readFromBytes(bytes);
        correctionTargets.push_back(target);
    }
}

void SelfTarget::Release()
{
    for (SelfCalibrationTarget& target : calibrationTargets)
        target.Release();
}
