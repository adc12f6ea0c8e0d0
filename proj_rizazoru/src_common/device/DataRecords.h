// The agent's data records built from values measured or read from the monitor.
#pragma once

#include <string>

#include <huecalc/ColourRecords.h>

#include "tw/BasicData.h"
#include "tw/MeasurementDataObject.h"
#include "tw/ProfileData.h"
#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru::device {

// A measurement of the levels r, g, b (0 to 255, kept as they are) with its XYZ, or its PQR.
tw::MeasurementDataObject MeasurementsWithXYZ(unsigned r, unsigned g, unsigned b, double X, double Y, double Z);
tw::MeasurementDataObject MeasurementsWithPQR(unsigned r, unsigned g, unsigned b, double P, double Q, double R);

// The chromaticity of source at the luminance Y of reference.
colour GetClippingGamutColour(const colour& reference, const colour& source);

// The basic data of a self-calibration with the built-in sensor (301), or the IFS v3 one (304).
tw::BasicData BasicDataWithColour(unsigned hours, const colour& correlationWhite, const colour& calibratedWhite);
tw::BasicData BasicDataWithColourIFSv3(unsigned hours, const colour& correlationWhite, const colour& calibratedWhite);

// One curve copied into the red, green and blue target curves of the profile data.
void SetAllCurveWithFormulaToProfileData(double gamma, tw::ProfileData& data);
void SetAllCurveWithLutToProfileData(const double* values, tw::ProfileData& data);
void SetAllCurveWith10bitLutToProfileData(const double* values, tw::ProfileData& data, std::string type);

} // namespace tw::rizazoru::device
