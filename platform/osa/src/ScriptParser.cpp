/*
 * Turns script text into a flat list of statements by matching it against fixed line patterns.
 * tokenize cuts both the script and the patterns into tokens, so the two compare token by token
 * and spacing between tokens doesn't count. parse drops blank lines, follows the tell blocks and
 * lets matchAny consume one or more lines per statement, with one pattern table inside a tell
 * block and another outside. The slot values of a match become the statement's args, in the order
 * they appear. A line that fits nothing fails the whole script, so no partial list is returned.
 */
#include "ScriptParser.h"

#include <cctype>
#include <cstdlib>

namespace twqz::osa {

namespace {

using Tokens = std::vector<ScriptToken>;

// The statements, by op. Slots: %s a string literal, %i an integer, %f any number, %w a word.
struct Pattern {
    // The code that carries out statements compares this name as text, so a change here must be
    // made there too.
    const char* op;
    std::vector<const char*> lines;
};

// Statements outside a tell block. The two jsSource lines differ in token count, so neither
// pattern can match the other's text.
const std::vector<Pattern>& topLevelPatterns()
{
    static const std::vector<Pattern> patterns = {
        {"quitApplication", {"quit application %s"}},
        {"activateApplication", {"activate application %s"}},
        {"return", {"return %i"}},
        {"appendJavaScript", {"set jsSource to jsSource & %s"}},
        {"setJavaScript", {"set jsSource to %s"}},
    };
    return patterns;
}

// Loops first: their first lines are no statements of their own.
const std::vector<Pattern>& tellPatterns()
{
    // A loop counts as one statement: its lines must all be present in this order. The args follow
    // the slots across all the lines, so cropPage yields the document twice, in args[0] and
    // args[1], and its four numbers in args[2] to args[5]; matching does not compare the two
    // document indexes.
    static const std::vector<Pattern> patterns = {
        {"indexOfAlias",
         {"repeat with docIndex from 1 to count of documents",
          "if file alias of document docIndex as string is %s then return docIndex", "end repeat"}},
        {"uniqueName",
         {"set docName to %s", "repeat with docIndex from 1 to count of documents",
          "if name of document docIndex is docName then", "set docName to docName & \"x\"", "set docIndex to 1",
          "end if", "end repeat", "return docName"}},
        {"closeAllNamed",
         {"set docName to %s", "set docCount to 0", "repeat with docIndex from 1 to count of documents",
          "if name of document docIndex is docName then", "set docCount to docCount + 1", "end if", "end repeat",
          "repeat with i from 1 to docCount", "close document docName saving no", "end repeat"}},
        {"open", {"open %s", "set docIndex to count of documents", "return file alias of document docIndex as string"}},
        {"cropPage",
         {"set currentPageNum to page number of PDF Window of document %i",
          "set bounds of page currentPageNum of document %i to { %f , %f , %f , %f }"}},
        {"activate", {"activate"}},
        {"version", {"return version"}},
        {"processExists", {"if exists application process %s then return 1"}},
        {"closeIndex", {"close document %i saving no"}},
        {"closeName", {"close document %s saving no"}},
        {"count", {"return count of documents"}},
        {"zoomFitPage", {"set zoom type of PDF Window of document %i to fit page"}},
        {"maximize", {"maximize document %i %w max size"}},
        {"bringToFront", {"bring to front document %i"}},
        {"nextPage", {"goto next PDF Window of document %i"}},
        {"previousPage", {"goto previous PDF Window of document %i"}},
        {"gotoPage", {"goto PDF Window of document %i page %i"}},
        {"setBounds", {"set bounds of document %i to { %i , %i , %i , %i }"}},
        {"bounds", {"return bounds of document %i"}},
        {"pixelUnits", {"set ruler units of settings to pixel units"}},
        {"makeDocument", {"make new document with properties { name : %s , width : %i , height : %i , mode : %w }"}},
        {"fillCMYK",
         {"fill selection of document %s with contents { class : CMYK color , cyan : %f , magenta : %f , yellow : %f "
          ", black : %f }"}},
        {"fillRGB",
         {"fill selection of document %s with contents { class : RGB color , red : %f , green : %f , blue : %f }"}},
        {"resizeCanvas", {"resize canvas document %s width %f height %f anchor position %w %w"}},
        {"doJavaScript", {"do javascript jsSource"}},
    };
    return patterns;
}

struct CompiledPattern {
    const char* op;
    std::vector<Tokens> lines;
};

std::vector<CompiledPattern> compile(const std::vector<Pattern>& patterns)
{
    std::vector<CompiledPattern> out;
    for (const auto& p : patterns) {
        CompiledPattern c{p.op, {}};
        // The result is dereferenced unchecked, so every pattern line must tokenize: a character
        // that tokenize refuses, such as a parenthesis outside a string, must not appear in the
        // tables.
        for (const char* line : p.lines)
            c.lines.push_back(*ScriptParser::tokenize(line, true));
        out.push_back(std::move(c));
    }
    return out;
}

bool matchLine(const Tokens& line, const Tokens& pattern, Tokens& args)
{
    if (line.size() != pattern.size())
        return false;
    Tokens found;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const ScriptToken& t = line[i];
        const ScriptToken& p = pattern[i];
        if (p.kind == ScriptToken::Kind::Slot) {
            // A slot takes one token: %i takes 3 but not 3.0, %f takes both, and %s needs quotes
            // in the script.
            const char slot = p.text[0];
            const bool fits = (slot == 's' && t.kind == ScriptToken::Kind::String) ||
                              (slot == 'i' && t.kind == ScriptToken::Kind::Number && t.integer) ||
                              (slot == 'f' && t.kind == ScriptToken::Kind::Number) ||
                              (slot == 'w' && t.kind == ScriptToken::Kind::Word);
            if (!fits)
                return false;
            found.push_back(t);
        } else if (p.kind != t.kind || p.text != t.text) {
            return false;
        }
    }
    // Added only after the whole line has matched, so a failed line leaves args as it was.
    args.insert(args.end(), found.begin(), found.end());
    return true;
}

// The pattern that the lines from `at` start with; advances past it.
bool matchAny(const std::vector<Tokens>& lines, std::size_t& at, const std::vector<CompiledPattern>& patterns,
              const std::string& application, std::vector<ScriptStatement>& out)
{
    // The first pattern whose lines all match wins. Only then does at move, by the number of lines
    // used, so after a failed try the next pattern starts from the same line.
    for (const auto& p : patterns) {
        if (at + p.lines.size() > lines.size())
            continue;
        // Fresh for each pattern, since one can match some lines and then fail. The text of
        // closeAllNamed first matches the opening line of uniqueName, and the name taken there
        // must not be left in args.
        Tokens args;
        bool all = true;
        for (std::size_t k = 0; k < p.lines.size() && all; ++k)
            all = matchLine(lines[at + k], p.lines[k], args);
        if (all) {
            out.push_back({application, p.op, std::move(args)});
            at += p.lines.size();
            return true;
        }
    }
    return false;
}

// The cast is needed because the ctype functions are undefined for negative char values.
bool isWordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

} // namespace

std::optional<std::vector<ScriptToken>> ScriptParser::tokenize(const std::string& text, bool slots)
{
    Tokens out;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '\n') {
            // Kept as a token because parse splits lines on it. A line break inside quotes goes
            // into the string's value instead and splits nothing.
            out.push_back({ScriptToken::Kind::NewLine, "\n"});
            ++i;
        } else if (c == '"') {
            std::string value;
            ++i;
            bool closed = false;
            while (i < n) {
                const char d = text[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d != '\\') {
                    value += d;
                    continue;
                }
                if (i >= n)
                    return std::nullopt;
                const char e = text[i++];
                switch (e) {
                case '"': value += '"'; break;
                case '\\': value += '\\'; break;
                case 'n': value += '\n'; break;
                case 'r': value += '\r'; break;
                case 't': value += '\t'; break;
                default: return std::nullopt;
                }
            }
            if (!closed)
                return std::nullopt;
            out.push_back({ScriptToken::Kind::String, value});
        } else if (isDigit(c) || (c == '-' && i + 1 < n && isDigit(text[i + 1]))) {
            // A minus counts only when a digit follows directly: -5 is one number, and a lone
            // minus is an error.
            std::size_t j = i + 1;
            while (j < n && isDigit(text[j]))
                ++j;
            bool integer = true;
            // A point needs a digit after it: 12.5 is one number, while "12." leaves the point for
            // the next turn, which refuses it.
            if (j + 1 < n && text[j] == '.' && isDigit(text[j + 1])) {
                integer = false;
                ++j;
                while (j < n && isDigit(text[j]))
                    ++j;
            }
            ScriptToken t{ScriptToken::Kind::Number, text.substr(i, j - i)};
            t.number = std::strtod(t.text.c_str(), nullptr);
            t.integer = integer;
            out.push_back(t);
            i = j;
        } else if (isWordStart(c)) {
            std::size_t j = i + 1;
            while (j < n && isWordChar(text[j]))
                ++j;
            out.push_back({ScriptToken::Kind::Word, text.substr(i, j - i)});
            i = j;
        } else if (c == '{' || c == '}' || c == ',' || c == ':' || c == '&' || c == '+') {
            out.push_back({ScriptToken::Kind::Mark, std::string(1, c)});
            ++i;
        } else if (slots && c == '%' && i + 1 < n) {
            // "%s" becomes a slot with the text "s". With slots off, a % outside a string is an
            // error.
            out.push_back({ScriptToken::Kind::Slot, std::string(1, text[i + 1])});
            i += 2;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

std::optional<std::vector<ScriptStatement>> ScriptParser::parse(const std::string& source)
{
    // Built on the first call and then kept. Initialisation of a local static runs once even when
    // threads arrive together, which matters because SimScriptHost::run parses before it takes its
    // lock.
    static const std::vector<CompiledPattern> top = compile(topLevelPatterns());
    static const std::vector<CompiledPattern> tell = compile(tellPatterns());
    static const Tokens tellLine = *tokenize("tell application %s", true);
    static const Tokens endTell = *tokenize("end tell", true);

    const auto tokens = tokenize(source);
    if (!tokens)
        return std::nullopt;
    // Starts with one line so that back() exists before the first newline. Blank lines are dropped
    // below, so a pattern of several lines matches across them. An empty source gives an empty
    // list, not an error.
    std::vector<Tokens> lines(1);
    for (const auto& t : *tokens) {
        if (t.kind == ScriptToken::Kind::NewLine)
            lines.emplace_back();
        else
            lines.back().push_back(t);
    }
    std::vector<Tokens> nonEmpty;
    for (auto& l : lines)
        if (!l.empty())
            nonEmpty.push_back(std::move(l));

    std::vector<ScriptStatement> out;
    std::string application;
    bool inTell = false;
    std::size_t at = 0;
    while (at < nonEmpty.size()) {
        Tokens args;
        // Tell blocks don't nest: inside one, another tell line goes to matchAny and fails, as
        // does an end tell outside a block.
        if (!inTell && matchLine(nonEmpty[at], tellLine, args)) {
            inTell = true;
            application = args[0].text;
            ++at;
        } else if (inTell && matchLine(nonEmpty[at], endTell, args)) {
            inTell = false;
            application.clear();
            ++at;
        } else if (!matchAny(nonEmpty, at, inTell ? tell : top, application, out)) {
            return std::nullopt;
        }
    }
    if (inTell)
        return std::nullopt;
    return out;
}

} // namespace twqz::osa
