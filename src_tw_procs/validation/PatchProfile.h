// The screen's colour-management profile prepared for measuring patches, put back on every way out.
#pragma once

#include <string>

class PatchProfile {
public:
    explicit PatchProfile(const std::string& screenId);
    ~PatchProfile();
    PatchProfile(const PatchProfile&) = delete;
    PatchProfile& operator=(const PatchProfile&) = delete;
};
