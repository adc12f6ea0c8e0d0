/*
 * Builds the byte images that tests feed to readers or compare with written output, and sets up
 * the simulated monitors those tests run against. The item writers return the same object, so a
 * call chain spells out an image in wire order. A calibration target is written from its fields in
 * a fixed order, with a tail that depends on the monitor generation. The fixture installs its
 * default world on construction and checks on destruction that no self-calibration object is still
 * alive.
 */
#include "TintwiseDI/tests/RecordsWorld.h"

#include "dxc/DxCtrl.h"

Wire& Wire::b(bool v)
{
    a_.writeBool(v);
    return *this;
}

Wire& Wire::i(int32_t v)
{
    a_.writeInt(v);
    return *this;
}

Wire& Wire::h(int16_t v)
{
    a_.writeShort(v);
    return *this;
}

Wire& Wire::d(double v, unsigned digits)
{
    a_.writeDouble(v, digits);
    return *this;
}

Wire& Wire::s(const std::string& v)
{
    a_.writeString(v);
    return *this;
}

Wire& Wire::append(const Wire& other) { return append(other.a_); }

Wire& Wire::append(const vora::FlexByteArray& other)
{
    a_.writeBytes(other.data(), other.size());
    return *this;
}

std::vector<unsigned char> Wire::bytes() const { return bytesOf(a_); }

vora::FlexByteArray Wire::reader() const { return vora::FlexByteArray(a_.data(), static_cast<unsigned>(a_.size())); }

std::vector<unsigned char> bytesOf(const vora::FlexByteArray& a) { return {a.data(), a.data() + a.size()}; }

Wire TargetWire::wire(bool v5) const
{
    Wire w;
    w.i(id).i(active).i(clipping).i(correction).i(correlationId).b(useMatrix).i(matrixId).i(deviceId);
    w.s(luminanceKind).d(luminance).d(white[0]).d(white[1]);
    for (double p : primaries)
        w.d(p);
    for (int32_t t : time)
        w.i(t);
    w.i(executionTime).b(enabled).i(brightness).i(contrast);
    for (double g : gains)
        w.d(g);
    for (double e : emulation)
        w.d(e);
    w.b(resultValid);
    if (!v5)
        return w;
    // The count is written as it stands while the table comes from the vector, so a test can make
    // the two disagree on purpose.
    if (resultValid) {
        w.i(hlgSystemGamma).b(hlgClipping).i(lutCount);
        for (double entry : lut)
            w.d(entry, 9);
    }
    w.d(black).s(gammaType).append(gammaItems).i(priority);
    return w;
}

RecordsWorld::RecordsWorld() { installWorld(worldBuilder()); }

// The body runs before sim_ is destroyed, so the count is still taken in the installed world.
RecordsWorld::~RecordsWorld() { EXPECT_EQ(twqz::dxc::liveSelfCalObjects(), 0u) << "a V5 object was left unreleased"; }

twqz_test::WorldBuilder RecordsWorld::worldBuilder()
{
    using twqz_test::ModelSpec;
    twqz_test::WorldBuilder b;
    b.journal();
    const char* const colourModes = R"(modes="colour" modeCount="4" width="1920" height="1080" lut8="256")";
    b.model(ModelSpec(kPlainP, colourModes).features("Brightness"));
    b.model(ModelSpec(kHlgP, colourModes).features("Brightness HLGSystemGamma HLGSystemGammaClipping"));
    const char* const selfCal = R"(modes="preset" presets="7 10 28 29 30" width="1920" height="1080" lut8="256" )"
                                R"(selfTargets="10" selfIndexCount="5" selfCalLUT="1024")";
    // This model differs from the kV3P one by the two extra features, SelfCalibrationV5 and
    // SelfTargetEnable.
    b.model(ModelSpec(kV5P, selfCal)
                .luminance("0 100", "30 400")
                .features("Brightness SelfCalibration SelfCalibrationV5 SelfTargetEnable"));
    b.model(ModelSpec(kV3P, selfCal).luminance("0 100", "30 400").features("Brightness SelfCalibration"));
    b.display(1, 0, 1920, 1080, true);
    for (const auto& [serial, product] : {std::pair{kPlainS, kPlainP}, {kHlgS, kHlgP}, {kV5S, kV5P}, {kV3S, kV3P}})
        b.monitor(serial, product, 0);
    return b;
}

void RecordsWorld::installWorld(const twqz_test::WorldBuilder& world) { sim_.install(world); }
