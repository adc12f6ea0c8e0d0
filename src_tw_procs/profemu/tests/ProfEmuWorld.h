// The emulation tests' world with two more monitors for the profile-emulation tests, and the front end's side.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dxc/DxCtrl.h"
#include "emu3d/tests/Emu3DWorld.h"
#include "vora/FlexByteArray.h"

// Emu3DWorld's monitors, and RK118, an RK122 without a 3D LUT, on display 4; RK117, an RK122 with a linear panel
// and no black, on display 5.
class ProfEmuWorld : public Emu3DWorld {
protected:
    static const Monitor kNoGrid, kLinear;

    ProfEmuWorld();
    ~ProfEmuWorld() override;

    // The world described above, to change before installing it.
    static twqz_test::WorldBuilder builder();
    void install(const twqz_test::WorldBuilder& world) { world_ = sim_.install(world); }

    // BeginCreation's arguments are the text kinds' of the emulation jobs.
    static vora::FlexByteArray creationArgs(const Monitor& m, const std::string& source, const std::string& destination,
                                            int32_t intent = 0, int32_t flags = 0)
    {
        return textArgs(m, source, destination, intent, flags);
    }
    static vora::FlexByteArray handleArgs(int32_t handle);
    // The Apply arguments: the value count, then the entries' values.
    static vora::FlexByteArray applyArgs(const Monitor& m, int32_t values,
                                         const std::vector<DXC_3DLUT_VALUE_DIRECT>& entries);

    // BeginCreation; the handle it answered.
    int32_t begin(const vora::FlexByteArray& args, void* mediator = kMediator);
    void cancel(int32_t handle, void* mediator = kMediator);
    void cleanup(int32_t handle, void* mediator = kMediator);

    struct Complete {
        int32_t result = 0;
        int32_t count = 0;
        std::vector<DXC_3DLUT_VALUE_DIRECT> entries;
        std::size_t bodySize = 0;
    };
    // The completions and the progress steps (step, total) sent to the connection, oldest first.
    std::vector<Complete> completions(void* mediator = kMediator) const;
    std::vector<std::pair<int32_t, int32_t>> progress(void* mediator = kMediator) const;

    // A matrix-shaper profile in the test's folder of chromaticities (x, y of red, green, blue, white) and
    // per-channel gammas.
    std::string matrixShaper(const std::string& name, const std::array<double, 8>& xy,
                             const std::array<double, 3>& gammas);

    // The monitor's grid levels (as reported) and its present table.
    static std::vector<uint16_t> levels(const Monitor& m);
    static std::vector<DXC_3DLUT_VALUE_DIRECT> table(const Monitor& m);
};
