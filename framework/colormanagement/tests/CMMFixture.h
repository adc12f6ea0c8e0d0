// A private world, assignment file, profile folders and temporary folder for one test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "testworld/TestWorld.h"
#include "twqz_test/TempDir.h"

class CMMFixture : public ::testing::Test {
protected:
    CMMFixture();

    std::string userFolder() const { return dir_.file("user-icc"); }
    std::string systemFolder() const { return dir_.file("system-icc"); }
    // An sRGB (or linear-light sRGB) profile at dir/name; returns its path.
    std::string srgb(const std::string& name);
    std::string linear(const std::string& name);
    // Replaces the default world with displays of the given gamma capacities (1 main, 2 right of it).
    void installWorld(int capacity1, int capacity2);

    twqz_test::TempDir dir_;
    twqz_test::TestWorld sim_{dir_.path()};
};
