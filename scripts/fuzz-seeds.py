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

# The management server's answers: a kind byte (bit 0: "ClientReport"), then the body, form-encoded.
def form(text, keep=""):
    return "".join(c if c.isalnum() or c in keep else "%%%02X" % ord(c) for c in text).encode()


def report(command, inner, root="Report", attrs=' Version="1"'):
    return ('<?xml version="1.0"?><%s%s><Command>%s</Command><Result>0</Result>'
            "<Updated>2026-05-06 07:08:09</Updated>%s</%s>" % (root, attrs, command, inner, root))


def remote(records):
    return ("<RemoteCommand><MonitorSerial>20000001</MonitorSerial><MonitorProduct>RK111</MonitorProduct>"
            + records + "</RemoteCommand>")


def record(command, extra=""):
    return "<Record><Command>%d</Command><RemoteIDCode>R%d</RemoteIDCode>%s</Record>" % (command, command, extra)


# The stored records, each written once and nested where a record holds another.
SCHEDULE = ('<SelfCalibrationSchedule Version="1" MinorVersion="0"><Type Type="Monthly"><IntervalMonth>2</IntervalMonth>'
            "<ThWeek>3</ThWeek><Weekday>4</Weekday><Hour>5</Hour><Minute>6</Minute><Timing>PowerSave</Timing></Type>"
            "</SelfCalibrationSchedule>")
PARAMETERS = ('<ParameterSetting Version="2" MinorVersion="1"><Brightness Type="Candela"><Value>120</Value></Brightness>'
              '<WhitePoint Type="Temperature"><Temperature>6500</Temperature></WhitePoint><Gamma Type="Fixed">'
              "<Fixed>HLG</Fixed><PQHLGClipping>HLG_On</PQHLGClipping><HLGSystemGamma>120</HLGSystemGamma></Gamma>"
              '<Gamut Type="Fixed"><Fixed>Rec.2020</Fixed><Clipping>1</Clipping></Gamut></ParameterSetting>')
TARGET = ('<TargetSetting Version="2" MinorVersion="1"><TintwiseVersion>3.1.0</TintwiseVersion><PresetMode>Custom'
          '</PresetMode><Brightness Type="Value"><Value>120</Value></Brightness><BlackLevel Type="Value"><Value>5'
          '</Value></BlackLevel><WhitePoint Type="Coordinate"><x>3127</x><y>3290</y></WhitePoint><Gamma>'
          '<Red Type="Formula"><Formula>220</Formula></Red><Green Type="Lut"><Lut>0|32768|65535</Lut></Green>'
          '<Blue Type="Lut24"><Lut24>0|8388608|16777215</Lut24></Blue><HLGSystemGamma>120</HLGSystemGamma></Gamma>'
          '<Gamut><Red Type="Coordinate"><x>6400</x><y>3300</y></Red><Green Type="Coordinate"><x>3000</x><y>6000</y>'
          '</Green><Blue Type="Coordinate"><x>1500</x><y>600</y></Blue><ProfileName>sRGB IEC61966-2.1</ProfileName>'
          "<GamutClipping><Value>1</Value></GamutClipping></Gamut><GrayBalance><Type>2</Type></GrayBalance>"
          "<CreationType>Manual</CreationType></TargetSetting>")
POLICY = ('<ProfilePolicy Version="2" MinorVersion="0"><UpdateRule Type="Always"/><ProfileDescription>Mode 1'
          "</ProfileDescription><ProfileName>mode1.icc</ProfileName><Content>Default</Content><ProfileVersion>4.2"
          "</ProfileVersion><ToneCurve>LUT</ToneCurve><ReflectBlackLevels>1</ReflectBlackLevels><Create3DLut>0"
          "</Create3DLut><CreateLuminanceTag>1</CreateLuminanceTag></ProfilePolicy>")
MODES = ('<ColorModeSettings Version="2" MinorVersion="0"><ColorMode Type="Standard"><Index>0</Index><Name>sRGB</Name>'
         "<Availability>1</Availability>" + PARAMETERS + POLICY + '</ColorMode><ColorMode Type="Calibration">'
         '<Index>1</Index><Name>Cal1</Name><Availability>1</Availability><Target Type="Tintwise">' + TARGET
         + "</Target>" + POLICY + "</ColorMode></ColorModeSettings>")
CONFIGURATION = ('<MonitorConfiguration Version="2" MinorVersion="0"><Name>Desk</Name><Model>RK111</Model>'
                 "<Serial>20000001</Serial>" + MODES + SCHEDULE
                 + "<StandardModeCalibration>1</StandardModeCalibration><KeyLock>0</KeyLock></MonitorConfiguration>")
BASIC = ('<BasicData Version="2" MinorVersion="0"><UsageHours>1200</UsageHours><UsageMinutes>30</UsageMinutes>'
         "<ColorSensorID>301</ColorSensorID><ColorSensorName>Built-In</ColorSensorName><ColorSensorSerial>S1"
         "</ColorSensorSerial><CorrelationTargetWhite>95047000|100000000|108883000</CorrelationTargetWhite>"
         "<BackLightLightingTime>4000</BackLightLightingTime><Software>3.1.0</Software></BasicData>")
MEASUREMENTS = ('<MeasurementData Version="2" MinorVersion="0"><Measurements><RGB>255|128|7</RGB><CMYK>0|10|20|30'
                "</CMYK><XYZ>95047000|-1|7</XYZ><CIELAB>100000000|-2400|3</CIELAB><PQR>1|2|-3</PQR></Measurements>"
                "</MeasurementData>")
PARAMETER = ('<MonitorParameter Version="2" MinorVersion="0"><Brightness>120</Brightness><Contrast>50</Contrast>'
             "<isHDRLUT>0</isHDRLUT><RedGain>1000000</RedGain><GreenGain>950000</GreenGain><BlueGain>1020000</BlueGain>"
             "<RedLUT>0|512|1023</RedLUT><EmulationMatrix>1000000|0|0|0|1000000|0|-1|2|999999</EmulationMatrix>"
             "</MonitorParameter>")
PROFILE = ('<ProfileData Version="2" MinorVersion="0"><Description>Display &amp; mode 1</Description>'
           '<MeasuredXYZ Color="Red">41240000|21260000|1930000</MeasuredXYZ><MeasuredXYZ Color="White">'
           '95050000|100000000|108900000</MeasuredXYZ><RedTargetCurve Type="Formula">2200000</RedTargetCurve>'
           '<GreenTargetCurve Type="Lut">0|500000|1000000</GreenTargetCurve><BlueTargetCurve Type="LStar"/>'
           "</ProfileData>")
RESULTS = ('<CalibrationModeResult Version="2" MinorVersion="0"><ColorMode Type="Calibration"><Index>1</Index>'
           "<Name>Cal1</Name><Availability>1</Availability><CalibratedTime>2026-05-06 07:08:09</CalibratedTime>"
           + BASIC + MEASUREMENTS + PARAMETER + PROFILE + "<EmulationLUT><Name>x</Name></EmulationLUT></ColorMode>"
           "</CalibrationModeResult>")
ASSET = '<AssetInfo Version="1" MinorVersion="0"><Asset1>desk 4</Asset1><Asset8>floor 2</Asset8></AssetInfo>'
CORRELATION = ('<CorrelationInfo Version="1" MinorVersion="0"><CorrelationDate>2026-05-06 07:08:09</CorrelationDate>'
               "<ReferenceSensorID>17</ReferenceSensorID><ReferenceSensorSerial>R9</ReferenceSensorSerial>"
               "</CorrelationInfo>")
MONITOR_INFO = ('<?xml version="1.0" encoding="UTF-8" standalone="no"?>\n<MonitorInfo Version="2" MinorVersion="2">'
                "<UUID>6f1c</UUID>" + CONFIGURATION + RESULTS + '<StandardModeResult Version="1" MinorVersion="0">'
                + MEASUREMENTS + "</StandardModeResult>" + ASSET + CORRELATION + "</MonitorInfo>")

agent_seeds = {
    "register-pc": b"\x00" + form(report("RegisterPC", "<Value><PCCode>PC-1</PCCode></Value>")),
    "register-pc-plain": b"\x00" + report("RegisterPC", "<Message>Welcome</Message><Value><PCCode/></Value>").encode(),
    "pc-info": b"\x01" + form(report("ClientReport", "<Value><PCInfo><PollingInterval>60</PollingInterval></PCInfo>"
                                     "</Value>", attrs=' Version="1" Type="PCInfo"'), "<>/"),
    "command-set": b"\x01" + form(report("ClientReport", "<Value>" + remote(
        record(6) + record(1) + record(4, "<ReflectTiming>2</ReflectTiming><ForceExecutionDate>2026-05-06 07:08:09"
                                "</ForceExecutionDate>") + record(2, ASSET) + record(5, CONFIGURATION)) + "</Value>",
        attrs=' Version="1" Type="CommandSetA"')),
    "codes": b"\x01" + form(report("ClientReport", "<PCCode>secret</PCCode><Value><ConnectionCode>c</ConnectionCode>"
                                   "</Value>", attrs=' Type="CommandSetB"'), "<>"),
    "bad-percent": b"\x00" + b"%3CReport%3E%G1",
}

# The stored records: a flag byte (bit 0: HDR parts written), then the text.
records_seeds = {
    "monitor-info": b"\x01" + MONITOR_INFO.encode(),
    "configuration": b"\x00" + CONFIGURATION.encode(),
    "colour-modes": b"\x01" + MODES.encode(),
    "target": b"\x03" + TARGET.encode(),
    "parameters": b"\x05" + PARAMETERS.encode(),
    "results": b"\x00" + RESULTS.encode(),
    "schedule": b"\x00" + SCHEDULE.encode(),
    "fresh": b"\x00" + b'<MonitorInfo Version="2" MinorVersion="2"><MonitorConfiguration/></MonitorInfo>',
}


# The devices' answers under the D2XX calls: a control byte, a length byte and the bytes, one answer a write
# (control bits 0-1 when it arrives, bit 2 the write fails, bit 3 a short write, bit 4 the touch-up).
def answer(data, control=0):
    return bytes([control, len(data)]) + data


def pr84(code, payload=b""):
    head = bytes([0x02, 0x00, 0xFE, code, 0, len(payload)])
    total = sum(head) + sum(payload)
    return head[:4] + bytes([(0x100 - total % 256) % 256]) + head[5:] + payload


def u32(v):
    return struct.pack("<I", v)


IDENTITY = (answer(pr84(0xFF, u32(0x500545))) + answer(pr84(0xF1, u32(0x500545) + u32(9)))
            + answer(pr84(0xFD, b"ORB00001" + b"\0" * 6)))
RESULTS_RECORD = u32(0x400) + bytes(5) + b"".join(struct.pack("<f", 0.5 * i) for i in range(21))
USER_CAL = bytes([0, 3]) + b"ABCDEFGHIJKLMNOPQRS\0" + u32(7) + b"".join(u32(i) for i in range(9))

# An operation byte (bit 7: the identity exchange at the open; bits 0-1: one to four commands), their numbers, answers.
pr84_seeds = {
    "identity-open": bytes([0x80, 0]) + IDENTITY + answer(pr84(0xFF, u32(0x500545))),
    "measure": bytes([0x00, 16]) + answer(pr84(0x0D, b"\x01")) + answer(pr84(0x06, b"\x00"))
    + answer(pr84(0x06, b"\x01")) + answer(pr84(0x07, RESULTS_RECORD)),
    "junk-slow-retry": bytes([0x01, 2, 0]) + answer(b"\x55\xAA" + pr84(0xFD, b"ORB0000100001X"), 2)
    + answer(pr84(0xF8), 0) + answer(pr84(0xFF, u32(0x500545)), 1),
    "calibrations": bytes([0x02, 10, 5, 13]) + answer(pr84(0x18, USER_CAL))
    + answer(pr84(0x08, bytes([2]) + b"Internal 2".ljust(20, b"\0"))) + answer(pr84(0x24, bytes([1, 3, 1]))),
    "laser-gain": bytes([0x03, 14, 15, 9, 20]) + answer(pr84(0x20, b"\x01\x01")) + answer(pr84(0x07, RESULTS_RECORD))
    + answer(pr84(0x14, bytes(range(144)))) + answer(pr84(0x15, bytes(21)), 3),
    "touch-up": bytes([0x00, 0]) + answer(bytes([0x02, 0x00, 0xFE, 0x00, 0x00, 0x04]) + u32(0x500545), 0x10),
    "short-write": bytes([0x00, 7]) + answer(pr84(0x0A), 0x08) + answer(pr84(0x0A), 0x04),
}

# The light box: an operation byte (bits 0-1: one to four operations), their numbers, answers; the open's
# connection test is answered "<!>".
CONNECTED = answer(b"<!>")
STATUS = b"<S" + b"040" + b"007" + b"000" + b"00123" + b"04567" + b">"
lightbox_seeds = {
    "brightness": bytes([0x01, 2, 3]) + CONNECTED + answer(STATUS) + answer(STATUS) + answer(STATUS),
    "set-brightness": bytes([0x02, 5, 8, 6]) + CONNECTED + answer(STATUS) + answer(b"") + answer(b"")
    + answer(STATUS, 2),
    "counters": bytes([0x01, 4, 10]) + CONNECTED + answer(b"<S04000700x0012304567>", 1) + answer(b"<?>", 0x10),
    "refused": bytes([0x00, 0]) + answer(b"<?>"),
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
write("agent", agent_seeds)
write("records", records_seeds)
write("pr84", pr84_seeds)
write("lightbox", lightbox_seeds)
print("seeds written below", os.path.join(top, "fuzz", "corpus"), file=sys.stderr)
