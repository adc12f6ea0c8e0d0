// What a profile-emulation creation reports as it goes: one step for each finished grid row.
#pragma once

class ProfEmu3DDelegateInterface {
public:
    virtual ~ProfEmu3DDelegateInterface() = default;
    // Rows finished so far out of all N x N rows of the grid.
    virtual void progress(unsigned step, unsigned total) = 0;
};
