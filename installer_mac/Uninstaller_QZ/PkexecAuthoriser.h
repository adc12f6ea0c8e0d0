// Administrator rights through polkit: pkexec asks the user and runs the program in one step.
#pragma once

#include <sys/types.h>

#include "AuthoriserPort.h"

class PkexecAuthoriser : public AuthoriserPort {
public:
    // pkexec: the program that authorises and runs (kDefaultProgram when empty).
    explicit PkexecAuthoriser(std::string pkexec);

    bool create() override { return true; }
    // pkexec asks when the program is run.
    bool copyRights(const std::string&, const std::string&) override { return true; }
    int executeWithPrivileges(const std::string& program) override;
    int wait() override;
    void free() override;

    // By its full path: the user's PATH never chooses the program that asks for the password.
    static const char* const kDefaultProgram;

private:
    std::string pkexec_;
    pid_t child_ = -1;
    int status_ = -1;
};
