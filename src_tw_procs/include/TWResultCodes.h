// The procs plug-in's own result codes, beside the framework's general ones, with names and texts.
#pragma once

#include <cstdint>

#include "vora/CodeName.h"

// The calibration engine reuses low values with its own meanings: a command answers these only
// where its description says so; elsewhere the same values carry the framework's meaning.
namespace TWCode {

constexpr uint32_t kMonitorFailure = 0x80000001u;
constexpr uint32_t kSensorFailure = 0x80000002u;
constexpr uint32_t kWhiteBlackTooClose = 0x80000003u;
constexpr uint32_t kColourCalculation = 0x80000004u;
constexpr uint32_t kNotAccepted = 0x80000005u;
constexpr uint32_t kCancelled = 0x80000006u;
constexpr uint32_t kCancelRequested = 0x8000000Cu;
constexpr uint32_t kBusy = 0x8000000Fu;
constexpr uint32_t kSelfCalibrationRunning = 0x80000012u;
// A light box that does not follow the tuner's brightness changes.
constexpr uint32_t kNotFollowing = 0x80000009u;
// A correlation run paused after its first stage and waits for a resume.
constexpr uint32_t kWaitingForResume = 0x8000000Au;
// A measured device's page did not fetch a patch in time.
constexpr uint32_t kPatchNotFetched = 0x8000000Bu;
// An availability write with no input port or no colour mode.
constexpr uint32_t kErrorNoSkipRows = 0x8000001Au;
// A reading whose X, Y or Z does not fit the six-decimal transfer form.
constexpr uint32_t kReadingOutOfRange = 0x80010003u;

// Every code of the family with its name and text.
inline constexpr vora::CodeName<uint32_t> kCodeNames[] = {
    {kMonitorFailure, "kMonitorFailure", "a monitor-control call failed or refused"},
    {kSensorFailure, "kSensorFailure", "a sensor call failed or its reading cannot be carried"},
    {kWhiteBlackTooClose, "kWhiteBlackTooClose", "white and black readings too close"},
    {kColourCalculation, "kColourCalculation", "colour calculation failed"},
    {kNotAccepted, "kNotAccepted", "not accepted: no delegate, or a size or type the monitor cannot take"},
    {kCancelled, "kCancelled", "cancelled"},
    {kCancelRequested, "kCancelRequested", "stopped by a cancel request"},
    {kBusy, "kBusy", "busy: a job of this kind is running"},
    {kSelfCalibrationRunning, "kSelfCalibrationRunning", "the monitor's self-calibration is running"},
    {kNotFollowing, "kNotFollowing", "the light box does not follow the brightness changes"},
    {kWaitingForResume, "kWaitingForResume", "paused after the first stage, waiting for a resume"},
    {kPatchNotFetched, "kPatchNotFetched", "the measured device's page did not fetch the patch in time"},
    {kErrorNoSkipRows, "kErrorNoSkipRows", "no input port or no colour mode to write availability for"},
    {kReadingOutOfRange, "kReadingOutOfRange", "a reading does not fit the six-decimal transfer form"},
};

// The code's name, or "unknown" for a value this family does not define.
inline const char* name(uint32_t code) { return vora::CodeName<uint32_t>::nameIn(kCodeNames, code); }

// A one-line description of the code.
inline const char* text(uint32_t code) { return vora::CodeName<uint32_t>::textIn(kCodeNames, code); }
} // namespace TWCode
