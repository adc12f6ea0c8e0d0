// One PR84 colorimeter on an FTDI USB-serial link: finding and opening it, framing, and one operation per command.
#pragma once

#include <cstdint>

#include "PR84Types.h"
#include "Win32Services.h"

struct PR84Port;

class CColorMouse {
public:
    // A PR84 frame: start, 0x00, 0xFE, command, checksum, N, then N payload bytes.
    static constexpr int kHeaderSize = 6;
    static constexpr int kFrameBufferSize = kHeaderSize + 255;
    static constexpr unsigned kReplyTimeoutMs = 3000;
    static constexpr unsigned kReadyTimeoutMs = 19999; // more than this since the start: never ready
    static constexpr std::uint32_t kBaudRate = 117647;

    CColorMouse();
    ~CColorMouse();
    CColorMouse(const CColorMouse&) = delete;
    CColorMouse& operator=(const CColorMouse&) = delete;

    // Port and life cycle.
    int iPR84GetNumberColorMouseUSB(int* count, char* description);
    int iPR84OpenUSBPort(char* description);
    int iOpenPort(char* description);
    int iInitCOMPort(OPENCOMPARAMS* params, char* description);
    void vClosePort();
    void vPR84CloseUSBPort();
    int iPurgeComm();
    // Frames and exchanges; a reply buffer holds at least kFrameBufferSize bytes.
    int iSend(std::uint8_t* frame);
    int iReceive(std::uint8_t* reply, unsigned timeoutMs);
    int iSendReceive(std::uint8_t* request, std::uint8_t* reply, unsigned timeoutMs);
    const char* iPR84GetIntSerialNumber() const { return serial_; }

    // Versions and identity.
    int iPR84GetVersionNumber(int* major);
    int iPR84GetExtenedVersionNumber(int* major, int* minor, int* patch);
    int iGetClassVersions(int* major, int* minor, int* patch);
    int iPR84GetFirmwareVersion(char* text);

    // Single commands.
    int iIsMeasurementReady(int* ready);
    int iGetAllResults(PR84_INTERNAL_STATE* state);
    int iGetActiveInternalCalibration(PR84_ACTIVE_CALIBRATION* cal);
    int iPR84ChangeActiveInternalCalibration(std::uint8_t index);
    int iPR84ResetZeroAdjust();
    int iStartMeasurement(PR84_MEASURE_PARAMS* params, int* started);
    int iStartZeroAdjustMeasurement(PR84_MEASURE_PARAMS* params, int* started);
    int iPR84ReadGainRelations(PR84_GAIN_RELATIONS* relations);
    int iGetCalibName(PR84_ACTIVE_CALIBRATION* cal, std::uint8_t type, std::uint8_t index);
    int iGetActiveUserCalibration(PR84_ACTIVE_CALIBRATION* cal);
    int iChangeUserCalibration(PR84_USER_CALIBRATION* cal, std::uint8_t slot, int read);
    int iPR84ChangeActiveUserCalibration(std::uint8_t index);
    int iChangeLaserState(PR84_CHANGE_LASERSTATE* state);
    int iPR84ChangeActiveCombiCal(PR84_CHANGE_ACTIVE_COMBICAL* combi);
    int iChangeExtendedUserCalibration(PR84_EXTENDED_USER_CALIBRATION* cal, std::uint8_t slot, int read);
    int iGetExtendedDeviceID(std::uint32_t* id, std::uint32_t* version);
    int iPR84GetSerialNumber(char* serial);
    int iGetDeviceID(std::uint32_t* id);

    // Composite operations, each command retried once.
    int iMeasure(PR84_MEASURE_PARAMS* params, PR84_INTERNAL_STATE* state);
    int iPR84ZeroAdjustSingleSetting(PR84_MEASURE_PARAMS* params);
    int iPR84StartOnlyZeroAdjustSingleSetting(PR84_MEASURE_PARAMS* params);
    int iPR84TestReadyZeroAdjustSingleSetting(int* ready);
    int iPR84TestLASERState(int* on);
    int iPR84TestLASERAvailable(int* available);
    int iPR84SetLASERState(unsigned* on);
    int iPR84GetActiveCalibration(PR84_ACTIVE_CALIBRATION* cal, int internal);
    int iPR84GetAllCalibrations(PR84_ALL_CALIBRATIONS_LIST* list);
    int iPR84LoadUserCalibration(PR84_USER_CALIBRATION* cal, std::uint8_t slot);
    int iPR84RetrieveUserCalibration(PR84_USER_CALIBRATION* cal, std::uint8_t slot);
    int iPR84LoadExtendedUserCalibration(PR84_EXTENDED_USER_CALIBRATION* cal, std::uint8_t slot);
    int iPR84ManualMeasurement(PR84_MEASURE_PARAMS* params, PR84_MEASURE_RESULTS* results);

    // The smallest and largest of values 7, 8 and 9 of the last manual measurement (-1 before one).
    float smallestLevel() const { return smallest_; }
    float largestLevel() const { return largest_; }
    int majorVersion() const { return major_; }
    int minorVersion() const { return minor_; }
    int patchVersion() const { return patch_; }

private:
    // One command under the lock: the request payload out, the reply payload (exactly replyLength bytes) in.
    int command(std::uint8_t code, const void* payload, std::uint8_t length, std::uint8_t replyLength, void* reply);
    // Runs f once more when its first attempt gave a negative code.
    template <typename F>
    static int retried(F f)
    {
        int r = f();
        return r < 0 ? f() : r;
    }
    int startAndWait(std::uint8_t code, PR84_MEASURE_PARAMS* params);
    int changeUserCalibration(std::uint8_t code, const PR84_EXTENDED_USER_CALIBRATION& in,
                              PR84_EXTENDED_USER_CALIBRATION* out, std::uint8_t slot, int read);
    int startFlag(std::uint8_t code, PR84_MEASURE_PARAMS* params, int* started);
    // A bit of the results record's status word as a flag: -1 set, 0 clear.
    int statusFlag(std::uint32_t bit, int* flag);
    int calibration(std::uint8_t code, const void* payload, std::uint8_t length, PR84_ACTIVE_CALIBRATION* cal);
    bool expired(DWORD start, unsigned timeoutMs) const;

    float smallest_ = -1.0f;
    float largest_ = -1.0f;
    HANDLE lock_ = nullptr;
    PR84Port* port_ = nullptr;
    int major_ = -1, minor_ = -1, patch_ = -1;
    char serial_[20] = {};
};
