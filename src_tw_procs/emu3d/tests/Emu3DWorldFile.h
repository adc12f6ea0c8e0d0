// The world file of the emulation tests: the default world with RK119, an RK122 without emulation slots, on a third
// display; journal on.
#pragma once

#include "testworld/WorldBuilder.h"

inline twqz_test::WorldBuilder Emu3DWorldFile()
{
    twqz_test::WorldBuilder b = twqz_test::WorldBuilder::standard();
    b.journal();
    b.model(b.modelOf("RK122").renamed("RK119").removeFeatures("MediaEmu"));
    b.display(3, 5760, 1920, 1200).monitor("12345678", "RK119", 3);
    return b;
}
