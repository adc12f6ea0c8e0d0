// Result codes of the colorimeter's device class: 0 is success, every other value negative.
#pragma once

// Gives each way a device-class call can end its own number, so that a caller can tell how far an
// exchange got: a silent device, a stalled header and a stalled payload have separate codes. The
// numbers have gaps.
enum PR84Result : int {
    kPR84Ok = 0,
    kPR84LockCreateFailed = -2,
    kPR84NoMemory = -3,
    kPR84OpenFailed = -4,
    kPR84NoPort = -7,
    kPR84LockFailed = -8,
    kPR84ShortWrite = -11,
    kPR84WriteFailed = -12,
    kPR84NoStartByte = -13,
    kPR84ReadFailed = -16,
    kPR84HeaderTimeout = -17,
    kPR84PayloadTimeout = -19,
    kPR84RefusedF8 = -23,
    kPR84BadReply = -24,
    kPR84RefusedF6 = -26,
    kPR84RefusedF7 = -27,
    kPR84ChecksumError = -28,
    kPR84ListFailed = -47,
    kPR84DetailFailed = -50,
    kPR84NotStarted = -52,
    kPR84NotReady = -53,
    kPR84WrongDevice = -59,
    kPR84ShortHeader = -62,
    kPR84ShortPayload = -63,
};
