// Administrator rights for one program, and running it with them.
#pragma once

#include <string>

class AuthoriserPort {
public:
    virtual ~AuthoriserPort() = default;
    // An authorisation with no rights yet; false when none could be made.
    virtual bool create() = 0;
    // Asks the user for the right, whose value names the program; false when refused, cancelled or failed.
    virtual bool copyRights(const std::string& right, const std::string& value) = 0;
    // Starts the program with the rights: a descriptor to read its output from (the caller closes it), or -1
    // when it did not start or the user refused it there.
    virtual int executeWithPrivileges(const std::string& program) = 0;
    // Waits for the program started last to end: its exit status, 128 + the signal that ended it, or -1 when
    // it cannot be known.
    virtual int wait() = 0;
    virtual void free() = 0;
};
