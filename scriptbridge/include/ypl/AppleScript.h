// A script object: its source text, compiled once by the platform's script host before it runs.
#pragma once

#include <string>

class AppleScript {
public:
    explicit AppleScript(std::string source);

    const std::string& source() const { return source_; }
    bool isCompiled() const { return compiled_; }
    // False when the host does not understand the text.
    bool compile();

private:
    std::string source_;
    bool compiled_ = false;
};
