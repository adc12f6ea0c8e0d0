/*
 * Checks the byte images of the monitor-settings records in both directions. Expected images are
 * put together by hand with Wire, compared with what writeToBytes produces, and fed to
 * readFromBytes through a reader. Writing and reading are not mirror images here: some items
 * travel one way only, and others depend on a flag or on the monitor's serial and product. The
 * sample setting and its image are shared by the tests, so a new field has to be added to both and
 * to the comparison.
 */
#include <climits>
#include <string>
#include <vector>

#include "MonitorParameter.h"
#include "TintwiseDI/CalibrationModeResult.h"
#include "TintwiseDI/ColorModeSetting.h"
#include "TintwiseDI/CorrelationInfo.h"
#include "TintwiseDI/MonitorConfiguration.h"
#include "TintwiseDI/ParameterSetting.h"
#include "TintwiseDI/tests/RecordsWorld.h"

namespace {

using MonitorSettingsRecordsTest = RecordsWorld;

// A setting whose every field differs from its default.
ParameterSetting sampleSetting()
{
    // The integers all differ, so two items in swapped order change the image. 273 does not fit in
    // one byte, which also catches an item sent too narrow.
    ParameterSetting p;
    p.brightnessIsCandela = false;
    p.brightness = 120;
    p.whitePoint = 7;
    p.reserved1 = 11;
    p.reserved2 = 12;
    p.reserved3 = 13;
    p.gamma = 273;
    p.hlgClipping = true;
    p.hlgSystemGamma = 4;
    p.gamut = 9;
    p.clipping = true;
    return p;
}

// The sample's image for a monitor with (hlg) or without HLG support.
Wire sampleSettingWire(bool hlg)
{
    Wire w;
    w.b(false).i(120).i(7).i(11).i(12).i(13).i(273);
    // The HLG items sit between gamma and gamut, not at the end. A reader that assumed the wrong
    // kind of monitor would take the gamut bytes for them, or the other way round.
    if (hlg)
        w.b(true).i(4);
    return w.i(9).b(true);
}

void expectSameSetting(const ParameterSetting& a, const ParameterSetting& b, bool hlg)
{
    EXPECT_EQ(a.brightnessIsCandela, b.brightnessIsCandela);
    EXPECT_EQ(a.brightness, b.brightness);
    EXPECT_EQ(a.whitePoint, b.whitePoint);
    EXPECT_EQ(a.reserved1, b.reserved1);
    EXPECT_EQ(a.reserved2, b.reserved2);
    EXPECT_EQ(a.reserved3, b.reserved3);
    EXPECT_EQ(a.gamma, b.gamma);
    EXPECT_EQ(a.gamut, b.gamut);
    EXPECT_EQ(a.clipping, b.clipping);
    // Without HLG support these two never travel, so the read side keeps its defaults and a
    // comparison with the sample would fail.
    if (hlg) {
        EXPECT_EQ(a.hlgClipping, b.hlgClipping);
        EXPECT_EQ(a.hlgSystemGamma, b.hlgSystemGamma);
    }
}

} // namespace

TEST_F(MonitorSettingsRecordsTest, ParameterSettingCarriesTheHlgItemsOnlyForAMonitorThatHasThem)
{
    struct Case {
        const char* serial;
        const char* product;
        bool hlg;
        std::size_t size;
    };
    // A flag takes 1 byte and an integer 4. Without HLG that is two flags and seven integers, 2 +
    // 28 = 30; the HLG flag and integer add 5, which gives 35.
    for (const Case& c : {Case{kPlainS, kPlainP, false, 30}, Case{kHlgS, kHlgP, true, 35}}) {
        SCOPED_TRACE(c.product);
        vora::FlexByteArray out;
        sampleSetting().writeToBytes(&out, c.serial, c.product);
        EXPECT_EQ(out.size(), c.size);
        EXPECT_EQ(bytesOf(out), sampleSettingWire(c.hlg).bytes());

        // Reading starts from the hand-made image and not from the bytes just written, so a
        // mistake shared by writer and reader cannot cancel out.
        vora::FlexByteArray in = sampleSettingWire(c.hlg).reader();
        ParameterSetting read;
        read.readFromBytes(in, c.serial, c.product);
        // Together these two checks show that the reader took exactly the image: nothing left over
        // and nothing asked for past the end.
        EXPECT_EQ(in.bytesAvailable(), 0u);
        EXPECT_FALSE(in.shortRead());
        expectSameSetting(read, sampleSetting(), c.hlg);
        // Reading leaves the HLG members alone on such a monitor, so they still hold the defaults,
        // -1 for the system gamma and not 0.
        if (!c.hlg) {
            EXPECT_FALSE(read.hlgClipping);
            EXPECT_EQ(read.hlgSystemGamma, -1);
        }
    }
}

TEST_F(MonitorSettingsRecordsTest, ColorModeSettingIsWrittenWithValidFirstAndReadWithoutIt)
{
    for (bool calibrationMode : {false, true}) {
        SCOPED_TRACE(calibrationMode ? "calibration mode" : "standard mode");
        ColorModeSetting mode;
        // False is the opposite of a new object's value, so the written first byte must come from
        // this member, and the read object below shows that reading does not touch it.
        mode.valid = false;
        mode.calibrationMode = calibrationMode;
        mode.reservedText = "never sent";
        mode.index = 3;
        mode.name = "Mode 3";
        mode.available = false;
        mode.parameterSetting = sampleSetting();

        // The image without the leading valid byte, which serves both directions: the writer must
        // produce one byte more, and the reader takes it as it is.
        Wire body;
        body.b(calibrationMode).i(3).s("Mode 3").b(false);
        // Only a standard mode carries its parameters. With a 4-byte length before the name, a
        // calibration mode's body is 1 + 4 + 10 + 1 = 16 bytes and a standard mode's 16 + 35 = 51.
        if (!calibrationMode)
            body.append(sampleSettingWire(true));
        vora::FlexByteArray out;
        mode.writeToBytes(&out, kHlgS, kHlgP);
        EXPECT_EQ(bytesOf(out), Wire().b(false).append(body).bytes());
        EXPECT_EQ(out.size(), body.size() + 1);

        vora::FlexByteArray in = body.reader();
        ColorModeSetting read;
        read.readFromBytes(in, kHlgS, kHlgP);
        EXPECT_EQ(in.bytesAvailable(), 0u);
        EXPECT_TRUE(read.valid); // not on the wire: keeps its value
        EXPECT_EQ(read.calibrationMode, calibrationMode);
        EXPECT_EQ(read.index, 3);
        EXPECT_EQ(read.name, "Mode 3");
        EXPECT_FALSE(read.available);
        EXPECT_TRUE(read.reservedText.empty());
        // The calibration mode was given the sample parameters too, but they are not sent, so the
        // read object must still hold the defaults.
        if (calibrationMode)
            expectSameSetting(read.parameterSetting, ParameterSetting(), true);
        else
            expectSameSetting(read.parameterSetting, sampleSetting(), true);
    }
}

TEST_F(MonitorSettingsRecordsTest, CorrelationInfoWritesTheDateAndReadsOnlyTheSensor)
{
    vora::FlexByteArray out;
    // A new record already has a valid date, 1 January 2000 at 00:00:00, with sensor 0 and an
    // empty serial.
    CorrelationInfo().writeToBytes(&out);
    EXPECT_EQ(bytesOf(out), Wire().i(0).s("").h(2000).h(1).h(1).h(0).h(0).h(0).bytes());

    CorrelationInfo info;
    info.year = 2024;
    info.month = 12;
    info.day = 31;
    info.hour = 23;
    info.minute = 59;
    info.second = 58;
    // The input carries 1999 and 2 after the serial, values unlike the date set above, so a reader
    // that took them would show up in the image written back.
    vora::FlexByteArray in = Wire().i(158).s("SN-0042").h(1999).h(2).reader();
    info.readFromBytes(in);
    EXPECT_EQ(info.referenceSensorID, 158);
    EXPECT_EQ(info.referenceSensorSerial, "SN-0042");
    EXPECT_EQ(in.bytesAvailable(), 4u); // the date items the front end might add stay unread
    vora::FlexByteArray back;
    info.writeToBytes(&back);
    // The sensor comes from the input and the date from before the read, so a caller that reuses a
    // record keeps its old date.
    EXPECT_EQ(bytesOf(back), Wire().i(158).s("SN-0042").h(2024).h(12).h(31).h(23).h(59).h(58).bytes());
}

TEST_F(MonitorSettingsRecordsTest, CalibrationModeResultReadsTheParameterOnlyWhenValidAndPresent)
{
    // The parameter is turned into bytes by its own writer, so this test does not depend on that
    // record's layout.
    MonitorParameter parameter;
    parameter.brightness = 42;
    parameter.redLUT = {0.25, 0.5};
    parameter.greenLUT = {0.3, 0.6};
    parameter.blueLUT = {0.35, 0.7};
    parameter.redGain = 0.97;
    vora::FlexByteArray parameterBytes;
    parameter.writeToBytes(&parameterBytes);

    struct Case {
        bool valid, hasParameter, readsParameter;
    };
    for (const Case& c :
         {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}, Case{false, false, false}}) {
        SCOPED_TRACE(std::to_string(c.valid) + std::to_string(c.hasParameter));
        // The parameter bytes follow in all four cases, even where they must not be read. What
        // remains afterwards then tells exactly where the reader stopped.
        vora::FlexByteArray in =
            Wire().b(c.valid).i(5).s("CAL1").b(true).b(c.hasParameter).append(parameterBytes).reader();
        CalibrationModeResult result;
        EXPECT_TRUE(result.readFromBytes(in));
        EXPECT_EQ(result.valid, c.valid);
        EXPECT_EQ(result.index, 5);
        EXPECT_EQ(result.name, "CAL1");
        EXPECT_TRUE(result.emulationLUT);
        // The flag is stored as sent even when the result is not valid. For false and true it
        // reads true while the parameter is still empty, so users of the record must check both
        // flags.
        EXPECT_EQ(result.hasMonitorParameter, c.hasParameter);
        if (c.readsParameter) {
            EXPECT_EQ(in.bytesAvailable(), 0u);
            EXPECT_EQ(result.monitorParameter.brightness, 42);
            EXPECT_EQ(result.monitorParameter.blueLUT, parameter.blueLUT);
        } else {
            // Exactly the five leading items were read.
            EXPECT_EQ(in.bytesAvailable(), parameterBytes.size());
            EXPECT_EQ(result.monitorParameter.brightness, 0);
            EXPECT_TRUE(result.monitorParameter.redLUT.empty());
        }
    }
}

TEST_F(MonitorSettingsRecordsTest, MonitorConfigurationWritesTheListAndTheScheduleByItsFlag)
{
    MonitorConfiguration config;
    // The image takes the product from this member but the serial from the argument of
    // writeToBytes, so the text in the serial member must not appear.
    config.product = "RK202";
    config.serial = "NOT-SENT";
    config.colorModeCount = 5; // the list size travels, not this
    ColorModeSetting standard;
    standard.index = 0;
    standard.name = "sRGB";
    standard.parameterSetting = sampleSetting();
    ColorModeSetting calibration;
    calibration.calibrationMode = true;
    calibration.index = 1;
    calibration.name = "CAL1";
    config.colorModeSettings = {standard, calibration};
    config.schedule.type = 32;
    config.schedule.timing = 2;
    config.schedule.hour = 6;
    config.schedule.minute = 45;
    config.standardModeCalibration = 1;
    config.keyLockState = 2;

    Wire modes;
    modes.b(true).b(false).i(0).s("sRGB").b(true).append(sampleSettingWire(true));
    modes.b(true).b(true).i(1).s("CAL1").b(true);
    for (bool flag : {false, true}) {
        SCOPED_TRACE(flag ? "flag true" : "flag false");
        config.scheduleFlag = flag;
        Wire expected;
        expected.s("RK202").s(kHlgS).i(2).append(modes).b(flag);
        // The flag works the other way round when writing: false is followed by the four schedule
        // items, here type, timing, hour and minute, and true by none. When reading, a true flag
        // announces the schedule.
        if (!flag)
            expected.i(32).i(2).i(6).i(45);
        expected.i(1); // no key lock
        vora::FlexByteArray out;
        config.writeToBytes(&out, kHlgS, kHlgP);
        EXPECT_EQ(bytesOf(out), expected.bytes());
    }
}

TEST_F(MonitorSettingsRecordsTest, MonitorConfigurationReadsWhatItsCountAndFlagAnnounce)
{
    const Wire standardMode = Wire().b(false).i(2).s("Paper").b(true).append(sampleSettingWire(false));
    const Wire calibrationMode = Wire().b(true).i(1).s("CAL1").b(false);
    const Wire schedule = Wire().i(2).i(1).i(3).i(4).i(5).i(6); // every 3 weeks, weekday 4, 05:06
    const Wire tail = Wire().i(1).i(2);                         // standard-mode value, key lock

    // The count as kept and the list size are separate because they can differ: a count of -4 is
    // kept as it is with an empty list.
    struct Case {
        const char* name;
        Wire image;
        int32_t count;
        std::size_t modes;
        bool scheduleRead;
        bool tailRead;
    };
    // The last case announces three modes and sends two of 45 bytes each. At a minimum of 10 bytes
    // a mode, three need 30 and 90 are there, so the count is accepted and the third mode is read
    // past the end.
    const Case cases[] = {
        {"schedule sent",
         Wire().i(2).append(standardMode).append(calibrationMode).b(true).append(schedule).append(tail), 2, 2, true,
         true},
        {"no schedule", Wire().i(2).append(standardMode).append(calibrationMode).b(false).append(tail), 2, 2, false,
         true},
        {"negative count", Wire().i(-4).b(false).append(tail), -4, 0, false, true},
        {"count beyond the modes", Wire().i(3).append(standardMode).append(standardMode), 3, 3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vora::FlexByteArray in = c.image.reader();
        MonitorConfiguration config;
        // Running out of bytes is not a failure: the call still returns true, and only shortRead
        // on the input tells that zeros were filled in.
        EXPECT_TRUE(config.readFromBytes(in, kPlainS, kPlainP));
        EXPECT_EQ(in.bytesAvailable(), 0u);
        EXPECT_EQ(config.colorModeCount, c.count);
        ASSERT_EQ(config.colorModeSettings.size(), c.modes);
        // This holds even where the input flag was true: it only decides whether the schedule is
        // read and is not kept in the record.
        EXPECT_FALSE(config.scheduleFlag);
        if (c.modes >= 2) {
            EXPECT_EQ(config.colorModeSettings[0].name, "Paper");
            expectSameSetting(config.colorModeSettings[0].parameterSetting, sampleSetting(), false);
        }
        if (c.modes == 3) {
            // Read from zeros: a standard mode, index 0, no name, not available.
            const ColorModeSetting& third = config.colorModeSettings[2];
            EXPECT_FALSE(third.calibrationMode);
            EXPECT_EQ(third.index, 0);
            EXPECT_EQ(third.name, "");
            EXPECT_FALSE(third.available);
            EXPECT_TRUE(in.shortRead());
        }
        EXPECT_EQ(config.schedule.type, c.scheduleRead ? 2 : 0);
        EXPECT_EQ(config.schedule.minute, c.scheduleRead ? 6 : 0);
        EXPECT_EQ(config.standardModeCalibration, c.tailRead ? 1u : 0u);
        EXPECT_EQ(config.keyLockState, c.tailRead ? 2 : 0);
    }

    // Read back and written again, the flag is false, so the schedule follows it.
    vora::FlexByteArray in = cases[0].image.reader();
    MonitorConfiguration config;
    ASSERT_TRUE(config.readFromBytes(in, kPlainS, kPlainP));
    // The input image has no product, but the written one starts with it, so it has to be set
    // here.
    config.product = kPlainP;
    vora::FlexByteArray out;
    config.writeToBytes(&out, kPlainS, kPlainP);
    Wire expected = Wire().s(kPlainP).s(kPlainS).i(2);
    // Each mode gains the valid byte that its input lacked, the flag turns from true to false, and
    // the key lock of 2 is gone from the end.
    expected.b(true).append(standardMode).b(true).append(calibrationMode).b(false).append(schedule).i(1);
    EXPECT_EQ(bytesOf(out), expected.bytes());
}

TEST_F(MonitorSettingsRecordsTest, AModeCountTheBytesCannotHoldIsRefusedWithNothingMade)
{
    // The largest count would overflow 32 bits when multiplied by a mode's size, and 2 is the
    // smallest count that these ten bytes cannot hold.
    for (int32_t count : {INT32_MAX, 2}) {
        SCOPED_TRACE(count);
        // Two modes would need twenty bytes at least; one calibration mode is ten.
        vora::FlexByteArray in = Wire().i(count).b(true).i(1).s("").b(true).reader();
        MonitorConfiguration config;
        EXPECT_FALSE(config.readFromBytes(in, kPlainS, kPlainP));
        EXPECT_TRUE(config.colorModeSettings.empty());
        // A refused count is not stored, unlike the negative one above, which is accepted and
        // kept.
        EXPECT_EQ(config.colorModeCount, 0);
    }
}

TEST_F(MonitorSettingsRecordsTest, ShortInputReadsZerosAndStopsAtTheEnd)
{
    // The candela flag alone: the rest reads as zeros.
    const unsigned char bytes[] = {1};
    vora::FlexByteArray in(bytes, sizeof bytes);
    // Starting from the sample shows that missing items are overwritten with zeros and not
    // skipped: the system gamma goes from 4 to 0, which is not its default of -1 either.
    ParameterSetting p = sampleSetting();
    p.readFromBytes(in, kHlgS, kHlgP);
    EXPECT_TRUE(p.brightnessIsCandela);
    EXPECT_EQ(p.brightness, 0);
    EXPECT_EQ(p.gamma, 0);
    EXPECT_FALSE(p.hlgClipping);
    EXPECT_EQ(p.hlgSystemGamma, 0);
    EXPECT_FALSE(p.clipping);
    EXPECT_EQ(p.gamut, 0);
    EXPECT_TRUE(in.shortRead());
    EXPECT_EQ(in.bytesAvailable(), 0u);

    // A name count with its bytes missing reads as nothing.
    vora::FlexByteArray cut = Wire().b(true).i(4).i(20).reader();
    ColorModeSetting mode;
    mode.readFromBytes(cut, kPlainS, kPlainP);
    EXPECT_TRUE(mode.calibrationMode);
    EXPECT_EQ(mode.index, 4);
    EXPECT_EQ(mode.name, "");
    EXPECT_TRUE(cut.shortRead());
}
