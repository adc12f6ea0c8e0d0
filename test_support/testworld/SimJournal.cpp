/*
 * Turns the journal of a simulated world into lists that a test can compare. start() switches
 * recording on and drops earlier entries; calls() then fetches the whole journal afresh and splits
 * its lines, and the other queries filter or join what it returns. Nothing is cached, so a query
 * sees the calls made up to that moment.
 */
#include "testworld/SimJournal.h"

#include <sstream>

#include "sim/Hooks.h"
#include "sim/World.h"

namespace twqz_test {

std::vector<std::string> SimJournal::fields(const std::string& line)
{
    // An empty field between tabs is kept, but one after the last tab is not, which is why calls()
    // checks the length before it takes arguments and result.
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string f;
    while (std::getline(in, f, '\t'))
        out.push_back(f);
    return out;
}

// Without a world of its own it asks for the current one each time, and so follows a later
// install.
std::shared_ptr<twqz::sim::World> SimJournal::world() const { return world_ ? world_ : twqz::sim::World::current(); }

void SimJournal::start()
{
    auto w = world();
    w->setJournal(true);
    w->hooks().clearJournal();
}

// Adds up waits that follow each other: waits of 100 and 50, another call, then 200 give 150 and
// 200. A wait of 0 neither starts nor ends a run.
std::vector<double> SimJournal::settles() const
{
    std::vector<double> out;
    bool open = false;
    for (const Call& call : calls()) {
        if (call.function != "wait") {
            open = false;
            continue;
        }
        const double ms = std::stod(call.args);
        if (ms == 0)
            continue;
        if (open)
            out.back() += ms;
        else
            out.push_back(ms);
        open = true;
    }
    return out;
}

std::vector<SimJournal::Call> SimJournal::calls() const
{
    std::vector<Call> out;
    for (const std::string& line : world()->hooks().journal()) {
        auto f = fields(line);
        // Lines too short to name a function are passed over.
        if (f.size() < 3)
            continue;
        Call c;
        c.function = f[2];
        if (f.size() > 3)
            c.args = f[3];
        if (f.size() > 4)
            c.result = f[4];
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<std::string> SimJournal::functions(const std::string& prefix) const
{
    std::vector<std::string> out;
    for (const Call& c : calls())
        if (c.function.compare(0, prefix.size(), prefix) == 0)
            out.push_back(c.function);
    return out;
}

std::vector<std::string> SimJournal::withArgs(const std::string& prefix) const
{
    std::vector<std::string> out;
    for (const Call& c : calls())
        if (c.function.compare(0, prefix.size(), prefix) == 0)
            out.push_back(c.function + "\t" + c.args);
    return out;
}

std::vector<std::string> SimJournal::withResults() const
{
    std::vector<std::string> out;
    for (const Call& c : calls())
        out.push_back(c.function + "\t" + c.args + "\t" + c.result);
    return out;
}

std::vector<std::string> SimJournal::callsOf(const std::string& function) const
{
    std::vector<std::string> out;
    for (const Call& c : calls())
        if (c.function == function)
            out.push_back(c.args + "\t" + c.result);
    return out;
}

std::vector<std::string> SimJournal::argsOf(const std::string& function, int skipWords) const
{
    std::vector<std::string> out;
    for (const Call& c : calls()) {
        if (c.function != function)
            continue;
        std::string a = c.args;
        // Drops leading words: "0 1 255" without one word is "1 255". With too few words the entry
        // stays, as an empty string, so the list still has one entry per call.
        for (int i = 0; i < skipWords; ++i) {
            const std::size_t space = a.find(' ');
            a = space == std::string::npos ? std::string() : a.substr(space + 1);
        }
        out.push_back(std::move(a));
    }
    return out;
}

int SimJournal::count(const std::string& function, const std::string& args) const
{
    int n = 0;
    // Empty args stand for any arguments.
    for (const Call& c : calls())
        n += c.function == function && (args.empty() || c.args == args) ? 1 : 0;
    return n;
}

::testing::AssertionResult SimJournal::inOrder(const std::vector<std::string>& expected, std::size_t from) const
{
    const std::vector<Call> all = calls();
    std::size_t at = from;
    for (const std::string& e : expected) {
        const std::size_t space = e.find(' ');
        const std::string function = e.substr(0, space);
        const std::string tail = space == std::string::npos ? "" : e.substr(space + 1);
        // The leading space makes the tail match whole words: "2" fits the arguments "1 2" but not
        // "1 12".
        const std::string end = " " + tail;
        bool found = false;
        // The position moves on past a match too, so the same entry listed twice needs two calls;
        // unlisted calls in between are skipped.
        for (; at < all.size() && !found; ++at) {
            const std::string& a = all[at].args;
            found = all[at].function == function &&
                    (tail.empty() || a == tail ||
                     (a.size() > end.size() && a.compare(a.size() - end.size(), end.size(), end) == 0));
        }
        if (!found)
            return ::testing::AssertionFailure() << "\"" << e << "\" missing or out of order";
    }
    return ::testing::AssertionSuccess();
}

} // namespace twqz_test
