// Compound monitor operations over the monitor-control library: model rules, modes, LUTs, matrices, records, CAL data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dxc/DxCtrl.h"

class MonitorParameter;

// Every int result is 0 or a 32-bit failure code. Library results are judged by
// the monitor-failure rule (dxIsFailure); the first failure ends the function
// with its code, leaving what was already written in the outputs.

// ---- Numeric predicates ----
bool doubles_equal(double a, double b, double eps);
// Sampled segment slopes of a 256-entry table (false for a shorter table).
bool IsLiner1(const std::vector<double>& table, double slope, double tolerance);
bool IsLiner2(const std::vector<double>& table);
bool IsIdentity(const double m[9]);

// ---- Model rules (the product decides; the serial is ignored) ----
bool TWMonitorIsUnstablePanel(const std::string& serial, const std::string& product);
bool TWMonitorNeedsFlatfieldTCOffAtLaunch(const std::string& serial, const std::string& product);
bool TWMonitorNeedsFlatfieldTCUpdate(const std::string& serial, const std::string& product);
bool TWMonitorSupportedStandardModeCalibrationWithSelfCorrection(const std::string& serial, const std::string& product);

// ---- Preset modes and self-calibration colour modes ----
int TWMonitorGetUsagePresetModeFromCurrentInput(const std::string& serial, const std::string& product,
                                                DxCtrlPresetMode* out, bool allow10);
int TWMonitorGetPresetModeForApplyTarget(const std::string& serial, const std::string& product, bool allow10,
                                         DxCtrlPresetMode* out);
// Mode 1, 2 or 4 for presets 28, 29, 30; any other preset fails with vora::kErrorGeneral.
int TWMonitorGetSelfCalibrationModeFromCurrentInput(const std::string& serial, const std::string& product,
                                                    unsigned* mode);
// 4 for preset 30, 2 for 29, 1 otherwise. Throws dxerror_exception when the read fails.
int TWMonitorGetSelfCalibrationColorMode(const char* serial, const char* product, unsigned* mode);
int TWMonitorSetSelfCalibrationColorModeByCurrentInput(const std::string& serial, const std::string& product,
                                                       bool enable, bool& changed);
// index must address a bit of the 16-bit mask (0 to 15, 0 to 10 under preset 29), else vora::kErrorInvalidArgument.
int TWSetSelfTargetV5Enable(const std::string& serial, const std::string& product, int index, signed char enable);
int TWGetSelfTargetV5Enable(const std::string& serial, const std::string& product, int index, signed char* enabled);
int TWClearDefaultTargetFlag(const std::string& serial, const std::string& product);

// ---- Look-up table and matrix ----
// Appends the current table (256 or 1024 entries per channel) to the three vectors.
int TWMonitorGetCurrentLUT(const std::string& serial, const std::string& product, std::vector<double>& red,
                           std::vector<double>& green, std::vector<double>& blue);
// Writes a 256- or 1024-entry table. vora::kErrorInvalidArgument and nothing written for any other
// size, tables of different sizes, or 1024 entries on a monitor without 10-bit tables.
int TWMonitorSetCurrentLUT(const std::string& serial, const std::string& product, std::vector<double> red,
                           std::vector<double> green, std::vector<double> blue);
int TWMonitorGetMatrix(const std::string& serial, const std::string& product, double out[9]);
int TWMonitorSetMatrix(const std::string& serial, const std::string& product, const double matrix[9]);
int TWMonitorGetEmulationMatrix(const std::string& serial, const std::string& product, double out[9]);

// ---- Monitor parameter record ----
int TWMonitorGetMonitorParameter(const std::string& serial, const std::string& product, MonitorParameter* out);
int TWMonitorSetMonitorParameter(const std::string& serial, const std::string& product, const MonitorParameter& in);

// ---- Self-calibration and self-correction results (outputs written only when every step succeeded) ----
int TWMonitorGetSelfCalibrationResult(const std::string& serial, const std::string& product, unsigned colorMode,
                                      DxCtrlSelfCalibrationResultV4* result, DxCtrlSelfCalibrationClockTime* time,
                                      MonitorParameter* parameter, unsigned short* targetID);
int TWMonitorGetSelfCalibrationResultV2(const std::string& serial, const std::string& product, unsigned colorMode,
                                        DxCtrlPresetMode presetMode, int index, DxCtrlSelfCalibrationResultV4* result,
                                        DxCtrlSelfCalibrationClockTime* time, unsigned long* executionTime,
                                        DxCtrlSelfCalibrationResultSetting* setting,
                                        DxCtrlSelfCalibrationTargetV3* target);
// The three handles as the library returned them (each released by the caller); on a failure
// none is handed out and the outputs keep their values.
int TWMonitorGetSelfCalibrationResultV5(const std::string& serial, const std::string& product, unsigned colorMode,
                                        DxCtrlPresetMode presetMode, int index, DxCtrlSelfCalResultV5* result,
                                        DxCtrlSelfCalibrationClockTime* time, unsigned long* executionTime,
                                        DxCtrlSelfCalResultSettingV5* setting, DxCtrlSelfCalTargetV5* target);
int TWMonitorGetSelfCorrectionResult(const std::string& serial, const std::string& product, unsigned colorMode,
                                     DxCtrlPresetMode presetMode, int index, DxCtrlSelfCorrectionResult* result,
                                     DxCtrlSelfCalibrationResultSetting* setting, DxCtrlSelfCorrectionTarget* target);

// ---- Other monitor operations ----
// The monitor's own black patch over its whole panel; waits 500 ms; the library's result.
int TWMonitorGenerateFillBlackColorPatch(const std::string& serial, const std::string& product);
bool TWMonitor3DLUTIsChanged(const std::string& serial, const std::string& product);
int TWMonitorGetVGDDataString(const std::string& serial, const std::string& product, std::string& out);

// ---- CAL data in the monitor's file system ----
// Record 0: the whole CAL data behind a 16-bit length. An empty record leaves out as it was.
int TWMonitorGetCALData(const std::string& serial, const std::string& product, std::vector<unsigned char>& out);
// vora::kErrorTooSmall when the data and its length do not fit a record or the 16-bit length.
int TWMonitorSetCALData(const std::string& serial, const std::string& product, const std::vector<unsigned char>& data);
// Numbered records 0 to the highest index: a 41-byte header with a 32-byte hash, then the data.
int TWMonitorGetCALDatabyRecordIndex(const std::string& serial, const std::string& product, int record,
                                     std::vector<unsigned char>& out);
int TWMonitorGetCALDataHashbyRecordIndex(const std::string& serial, const std::string& product, int record,
                                         std::vector<unsigned char>& out);
int TWMonitorSetCALDatabyRecordIndex(const std::string& serial, const std::string& product, int record,
                                     const std::vector<unsigned char>& hash, const std::vector<unsigned char>& data);
