// Administrator rights through polkit: pkexec asks the user and runs the program in one step.
#pragma once

#include <sys/types.h>

#include "AuthoriserPort.h"

class PkexecAuthoriser : public AuthoriserPort {
public:
    // pkexec: the program that authorises and runs ("pkexec" when empty).
    explicit PkexecAuthoriser(std::string pkexec);

    bool create() override { return true; }
    // pkexec asks when the program is run.
    bool copyRights(const std::string&, const std::string&) override { return true; }
    int executeWithPrivileges(const std::string& program) override;
    void free() override;

private:
    std::string pkexec_;
    pid_t child_ = -1;
};
