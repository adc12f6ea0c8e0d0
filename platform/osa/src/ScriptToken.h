// One token of a script line: a word, a string literal (unescaped), a number or a mark.
#pragma once

#include <string>

namespace twqz::osa {

struct ScriptToken {
    enum class Kind { Word, String, Number, Mark, NewLine, Slot };
    Kind kind = Kind::Word;
    std::string text; // the word, the string's value, the number as written, the mark, the slot letter
    double number = 0;
    bool integer = false;
};

} // namespace twqz::osa
