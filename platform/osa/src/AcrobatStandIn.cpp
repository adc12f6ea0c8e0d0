/*
 * Plays a document viewer for scripts: perform() takes one parsed statement, changes the open
 * documents and their windows, and puts an answer, if there is one, into returned. Documents sit
 * in docs_ with the newest last, and their position counted from 1 is the index scripts use.
 * Opening a file again or closing one therefore shifts other indexes, and indexOfAlias finds the
 * present one for an alias. A false result means that the statement could not be carried out.
 */
#include "AcrobatStandIn.h"

#include <algorithm>
#include <filesystem>

namespace twqz::osa {

namespace {

// The volume name the stand-in's file aliases start with.
const char* const kVolume = "Sim Disk";

// ":a:b" (the bridge's form of "/a/b") back to a POSIX path; a colon is a separator.
std::string posixPath(const std::string& colonPath)
{
    std::string out = colonPath;
    std::replace(out.begin(), out.end(), ':', '/');
    return out;
}

} // namespace

AcrobatStandIn::AcrobatStandIn(std::string name, std::string bundlePath, std::string version,
                               const std::map<std::string, std::vector<appkit::RGB>>& pageColours)
    : StandInApplication(std::move(name), std::move(bundlePath), std::move(version)), pageColours_(pageColours)
{
}

std::vector<std::string> AcrobatStandIn::documents() const
{
    std::vector<std::string> out;
    for (const auto& d : docs_)
        out.push_back(d->path);
    return out;
}

// With two documents open, 1 and 2 find one while 0 and 3 give null. The document stays owned by
// docs_, so the pointer is good only until its entry is erased.
AcrobatStandIn::Document* AcrobatStandIn::at(const ScriptToken& index)
{
    const long i = static_cast<long>(index.number);
    if (i < 1 || i > static_cast<long>(docs_.size()))
        return nullptr;
    return docs_[static_cast<std::size_t>(i - 1)].get();
}

// Pages count from 1 but the colours from 0, so page 1 shows pages[0]. The caller must have
// checked that page lies within the document.
void AcrobatStandIn::showPage(Document& d)
{
    if (d.window)
        d.window->setColour(d.pages[static_cast<std::size_t>(d.page - 1)]);
}

bool AcrobatStandIn::open(const std::string& colonPath, std::optional<Descriptor>& returned)
{
    const std::string path = posixPath(colonPath);
    // With an error code the file check answers false instead of throwing, so a path that is
    // absent or cannot be examined just makes the open fail.
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec))
        return false;
    // A file already open comes to the end (the newest), as a second open of it shows it again.
    auto same = std::find_if(docs_.begin(), docs_.end(), [&](const auto& d) { return d->path == path; });
    if (same != docs_.end()) {
        // Moved out first, because erasing destroys the slot and makes same invalid. With A, B and
        // C open, opening A again gives B, C, A, so its index goes from 1 to 3; its page and
        // bounds stay as they were.
        auto d = std::move(*same);
        docs_.erase(same);
        d->window->toFront();
        docs_.push_back(std::move(d));
    } else {
        auto d = std::make_unique<Document>();
        d->path = path;
        // The alias keeps the colon form: ":a:b" becomes "Sim Disk:a:b".
        d->alias = kVolume + colonPath;
        // A file listed without pages is treated like one not listed, so pages has at least one
        // entry and pages[0] below exists.
        const auto listed = pageColours_.find(path);
        d->pages = listed != pageColours_.end() && !listed->second.empty() ? listed->second
                                                                           : std::vector<appkit::RGB>{{1, 1, 1}};
        // Each document already open moves the new window by 40 both ways. With two open, the
        // third gets left 80, top 120, right 720 and bottom 600, which keeps the size at 640 by
        // 480.
        const long offset = 40 * static_cast<long>(docs_.size());
        d->bounds = {offset, 40 + offset, 640 + offset, 520 + offset};
        d->window = std::make_unique<DocumentWindow>(d->bounds, d->pages[0]);
        docs_.push_back(std::move(d));
    }
    // Both branches leave the document at the end, so back() is the one just opened.
    returned = Descriptor::text(docs_.back()->alias);
    return true;
}

// Statements that need no document come first. The rest take a document index as their first
// argument and fail when it names none. The number of arguments must already fit the statement, as
// they are read by position.
bool AcrobatStandIn::perform(const ScriptStatement& s, const std::string& javaScript,
                             std::optional<Descriptor>& returned)
{
    const auto& a = s.args;
    if (s.op == "open")
        return open(a[0].text, returned);
    if (s.op == "indexOfAlias") {
        for (std::size_t i = 0; i < docs_.size(); ++i)
            if (docs_[i]->alias == a[0].text) {
                returned = Descriptor::integer(static_cast<std::int32_t>(i + 1));
                break;
            }
        // An alias that is not open is no failure: the statement succeeds and returned stays as it
        // was.
        return true;
    }
    if (s.op == "count") {
        returned = Descriptor::integer(static_cast<std::int32_t>(docs_.size()));
        return true;
    }
    if (s.op == "activate" || s.op == "version")
        return StandInApplication::perform(s, javaScript, returned);

    Document* d = a.empty() ? nullptr : at(a[0]);
    if (!d)
        return false;
    if (s.op == "closeIndex") {
        // Erasing destroys the document that d points to, so d must not be used afterwards. Later
        // documents move down by one index.
        docs_.erase(docs_.begin() + (static_cast<long>(a[0].number) - 1));
        return true;
    }
    if (s.op == "zoomFitPage") {
        d->fitPage = true;
        return true;
    }
    if (s.op == "maximize") {
        // Either word leads to the same full-screen bounds; any other is refused before the window
        // changes.
        if (a[1].text != "with" && a[1].text != "without")
            return false;
        long width = 0, height = 0;
        DocumentWindow::mainScreenSize(width, height);
        d->bounds = {0, 0, width, height};
        d->window->setBounds(d->bounds);
        return true;
    }
    if (s.op == "bringToFront") {
        d->window->toFront();
        return true;
    }
    // Next and previous stop at the ends and still succeed, so next on page 3 of 3 stays there. A
    // page number given directly is not clamped: outside the document it fails and the shown page
    // stays.
    if (s.op == "nextPage" || s.op == "previousPage" || s.op == "gotoPage") {
        long page = d->page;
        if (s.op == "nextPage")
            page = std::min<long>(page + 1, static_cast<long>(d->pages.size()));
        else if (s.op == "previousPage")
            page = std::max<long>(page - 1, 1);
        else
            page = static_cast<long>(a[1].number);
        if (page < 1 || page > static_cast<long>(d->pages.size()))
            return false;
        d->page = page;
        showPage(*d);
        return true;
    }
    if (s.op == "setBounds") {
        d->bounds = {static_cast<long>(a[1].number), static_cast<long>(a[2].number), static_cast<long>(a[3].number),
                     static_cast<long>(a[4].number)};
        d->window->setBounds(d->bounds);
        return true;
    }
    // Left, top, right, bottom: the same order in which setBounds takes them after the index.
    if (s.op == "bounds") {
        returned = Descriptor::list({Descriptor::integer(static_cast<std::int32_t>(d->bounds.left)),
                                     Descriptor::integer(static_cast<std::int32_t>(d->bounds.top)),
                                     Descriptor::integer(static_cast<std::int32_t>(d->bounds.right)),
                                     Descriptor::integer(static_cast<std::int32_t>(d->bounds.bottom))});
        return true;
    }
    if (s.op == "cropPage") {
        // The statement names its document twice, and both indexes must lead to the same one.
        if (at(a[1]) != d)
            return false;
        // Kept under the page now shown, so cropping another page needs a page change first, and a
        // second crop of a page replaces the first.
        d->crops[d->page] = {a[2].number, a[3].number, a[4].number, a[5].number};
        return true;
    }
    return false;
}

} // namespace twqz::osa
