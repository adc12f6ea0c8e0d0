#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (fuzz/corpus/<target>/) from a few
valid messages, encoded as the wire carries them. Run it again after changing a
message below; the files are committed."""
import os
import struct
import sys

top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


# The Flex argument codec.
def i32(v):
    return struct.pack("<i", v)


def i16(v):
    return struct.pack("<h", v)


def byte(v):
    return bytes([v & 0xFF])


def string(text):
    b = text.encode() if isinstance(text, str) else text
    return i32(len(b)) + b


def double(x, digits):
    return i32(digits) + i32(int(x * 10**digits))


# Frames: u32 length, u16 protocol 1, u16 kind, u32 thread id, u8 reply flag, payload.
def strings_payload(items):
    out = b""
    for s in items:
        b = s.encode()
        out += struct.pack("<H", len(b)) + b
    return out


def frame(kind, payload, thread=7, reply=0):
    return struct.pack("<IHHIB", 13 + len(payload), 1, kind, thread, reply) + payload


def strings_frame(items, **kw):
    return frame(0, strings_payload(items), **kw)


def bytes_frame(name, args=b"", **kw):
    return frame(1, string(name) + args, **kw)


POLICY = b"<policy-file-request/>\0"
HANDSHAKE = ["Authorize", "TWQZ", "{84307703-3A63-4529-8665-2D5260622353}"]

# The frame reader: a plan byte (how many chunk sizes follow), the sizes, then the stream.
def cut(sizes, stream):
    return bytes([len(sizes)] + sizes) + stream


frame_seeds = {
    "handshake-version": cut([5], strings_frame(HANDSHAKE) + strings_frame(["Version"])),
    "echo-bytes": cut([1, 3, 30], bytes_frame("FlexEcho", string("hello") + i32(42))),
    "policy-then-frame": cut([4, 19], POLICY + strings_frame(["Version"])),
    "answer-and-empty": cut([], strings_frame(["ok"], reply=1) + strings_frame([]) + strings_frame(["a", "", "b"])),
    "bad-protocol": cut([2], struct.pack("<IHHIB", 13, 2, 0, 0, 0)),
}

# The dispatch: a form byte (bit 0: strings form), then the payload.
def strings_message(items):
    return b"\x01" + strings_payload(items)


def bytes_message(name, args=b""):
    return b"\x00" + string(name) + args


monitor = ["20000001", "RK111"]
dispatch_seeds = {
    "version": strings_message(["Version"]),
    "echo": bytes_message("FlexEcho", string("hello") + i32(42)),
    "echo-delay": bytes_message("FlexEchoDelay", i32(1) + string("after")),
    "get-brightness": strings_message(["FlexDxGetBrightness"] + monitor),
    "set-brightness": strings_message(["FlexDxSetBrightness"] + monitor + ["900"]),
    "sensor-open": strings_message(["FlexMDOpenWithIndividualID", "1"]),
    "device-notification": strings_message(["FlexRegisterDeviceNotification"]),
    "monitor-cap": bytes_message("FlexTWGetMonitorCapEx", string("20000001") + string("RK111")),
    "screen-info": bytes_message("FlexTWGetScreenInfo"),
    "icc-profiles": bytes_message("FlexTWGetICCProfiles", string("0x0")),
    "heartbeat": bytes_message("FlexTWHeartbeat", string("20000001") + string("RK111") + i32(1)),
    "cal-data": bytes_message("FlexTWGetCALData", string("10000001") + string("RK122") + i32(0)),
    "calibration": bytes_message(
        "FlexTWDoCalibration",
        string("1") + double(0.5, 2) + string("10000001") + string("RK122") + i32(2) + double(120, 1)
        + double(0.3127, 4) + double(0.329, 4) + i32(0) + i32(1) + double(2.2, 1) + i32(1) + double(2.2, 1)
        + i32(1) + double(2.2, 1) + byte(0) + i32(0) + i32(0)),
    # The numbered form: bit 1 set, a u16 picks the command, the rest are its arguments.
    "numbered": b"\x02" + struct.pack("<H", 3) + i32(1),
}

codec_seeds = {
    # Lengths and op choices are read from the end by the fuzzer's data provider; the
    # message bytes sit at the front.
    "message": string("FlexEcho") + string("hello") + i32(42) + double(0.57, 2) + byte(1) + i16(-3) + bytes([40, 7, 3, 5, 1]),
    "short-string": i32(5) + b"ab" + bytes([12, 6, 6, 5]),
    "negative-count": i32(-1) + b"\xff" * 8 + bytes([9, 5, 5]),
}


def write(target, seeds):
    folder = os.path.join(top, "fuzz", "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


write("frame", frame_seeds)
write("dispatch", dispatch_seeds)
write("codec", codec_seeds)
print("seeds written below", os.path.join(top, "fuzz", "corpus"), file=sys.stderr)
