// A real ICC profile's bytes for the tests that send profile bytes.
#pragma once

#include <vector>

// An sRGB display profile as LittleCMS writes it.
std::vector<unsigned char> realProfileBytes();
