// Monitor state saved by the preparation step and put back by the restore step.
#pragma once

class MCRestorable {
public:
    virtual ~MCRestorable() = default;
};
