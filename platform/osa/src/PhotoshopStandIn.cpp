/*
 * Plays an image editor for scripts by keeping a list of documents, each with a window of one
 * colour. perform takes one parsed statement at a time, picks the branch by its op and reads the
 * values by their position in args. It returns false when the statement can't be carried out, and
 * fills returned only when the script is to get a value. Ops not handled here go on to the base
 * class.
 */
#include "PhotoshopStandIn.h"

#include <set>

namespace twqz::osa {

namespace {

// The adjacent literals join without line breaks or spaces, and softProof compares them character
// for character, so a script must use exactly this text. The head ends with the quote that opens
// the profile name, and the tail starts with the one that closes it.
const char* const kProofHead = "var proofDesc = new ActionDescriptor();"
                               "var profileID = stringIDToTypeID('profile');"
                               "proofDesc.putString(profileID, '";
const char* const kProofTail = "');"
                               "var inteID = charIDToTypeID('Inte');"
                               "var matchingID = charIDToTypeID('Img ');"
                               "proofDesc.putEnumerated(inteID, inteID, matchingID);"
                               "var blackPtID = charIDToTypeID('MpBl');"
                               "proofDesc.putBoolean(blackPtID, false);"
                               "var paperWhiteID = stringIDToTypeID('paperWhite');"
                               "proofDesc.putBoolean(paperWhiteID, true);"
                               "var proofID = stringIDToTypeID('proofSetup');"
                               "executeAction(proofID, proofDesc, DialogModes.NO);";

bool inRange(double v, double top) { return v >= 0 && v <= top; }

} // namespace

std::vector<std::string> PhotoshopStandIn::documents() const
{
    std::vector<std::string> out;
    for (const auto& d : docs_)
        out.push_back(d->name);
    return out;
}

PhotoshopStandIn::Document* PhotoshopStandIn::named(const std::string& name)
{
    // Names need not be unique; the earliest document still open with the name is taken.
    for (auto& d : docs_)
        if (d->name == name)
            return d.get();
    return nullptr;
}

// Destroying the document also destroys its DocumentWindow, which closes the window. Pointers to
// it from named dangle afterwards.
void PhotoshopStandIn::close(std::size_t index) { docs_.erase(docs_.begin() + static_cast<long>(index)); }

ScriptBounds PhotoshopStandIn::centred(long width, long height)
{
    long screenWidth = 0, screenHeight = 0;
    DocumentWindow::mainScreenSize(screenWidth, screenHeight);
    // On a 1440 x 900 screen an 800 x 600 document gets 320, 150, 1120, 750. One that is 100 wider
    // than the screen gets left -50.
    const long left = (screenWidth - width) / 2, top = (screenHeight - height) / 2;
    return {left, top, left + width, top + height};
}

// The soft proof's statements with one JavaScript string literal: the profile name.
bool PhotoshopStandIn::softProof(const std::string& js)
{
    const std::string head = kProofHead, tail = kProofTail;
    if (js.compare(0, head.size(), head) != 0)
        return false;
    std::string profile;
    std::size_t i = head.size();
    for (; i < js.size() && js[i] != '\''; ++i) {
        if (js[i] != '\\') {
            profile += js[i];
            continue;
        }
        if (++i >= js.size())
            return false;
        switch (js[i]) {
        case '\\': profile += '\\'; break;
        case '\'': profile += '\''; break;
        case '"': profile += '"'; break;
        case 'n': profile += '\n'; break;
        case 'r': profile += '\r'; break;
        case 't': profile += '\t'; break;
        default: return false;
        }
    }
    // Here i is at the closing quote, or at the end if there was none; the tail includes that
    // quote, so an unclosed literal fails. softProof_ is set only after the full match, so a
    // rejected script leaves the previous profile in place.
    if (js.compare(i, std::string::npos, tail) != 0)
        return false;
    softProof_ = profile;
    return true;
}

bool PhotoshopStandIn::perform(const ScriptStatement& s, const std::string& javaScript,
                               std::optional<Descriptor>& returned)
{
    const auto& a = s.args;
    if (s.op == "uniqueName") {
        std::string name = a[0].text;
        // With "Art" and "Artx" open, "Art" becomes "Artxx". The name is not reserved, as no
        // document is made here.
        while (named(name))
            name += "x";
        returned = Descriptor::text(name);
        return true;
    }
    if (s.op == "count") {
        returned = Descriptor::integer(static_cast<std::int32_t>(docs_.size()));
        return true;
    }
    if (s.op == "pixelUnits")
        return true;
    if (s.op == "makeDocument") {
        const long width = static_cast<long>(a[1].number), height = static_cast<long>(a[2].number);
        if (width < 1 || height < 1 || (a[3].text != "RGB" && a[3].text != "CMYK"))
            return false;
        auto d = std::make_unique<Document>();
        d->name = a[0].text;
        d->width = width;
        d->height = height;
        d->mode = a[3].text;
        d->window = std::make_unique<DocumentWindow>(centred(width, height), appkit::RGB{1, 1, 1});
        docs_.push_back(std::move(d));
        return true;
    }
    if (s.op == "closeIndex") {
        const long i = static_cast<long>(a[0].number);
        if (i < 1 || i > static_cast<long>(docs_.size()))
            return false;
        close(static_cast<std::size_t>(i - 1));
        return true;
    }
    if (s.op == "closeName" || s.op == "closeAllNamed") {
        bool any = false;
        // Goes backwards because close shifts the later documents down; the indexes still to visit
        // stay valid.
        for (std::size_t i = docs_.size(); i-- > 0;)
            if (docs_[i]->name == a[0].text) {
                close(i);
                any = true;
            }
        // Finding no such document is a failure for closeName but not for closeAllNamed.
        return any || s.op == "closeAllNamed";
    }
    if (s.op == "fillCMYK" || s.op == "fillRGB") {
        Document* d = named(a[0].text);
        if (!d)
            return false;
        appkit::RGB shown;
        if (s.op == "fillCMYK") {
            for (int k = 1; k <= 4; ++k)
                if (!inRange(a[k].number, 100))
                    return false;
            // Cyan 50, magenta 0, yellow 0 and black 20 give black = 0.8 and the colour 0.4, 0.8,
            // 0.8.
            const double black = 1 - a[4].number / 100;
            for (int k = 0; k < 3; ++k)
                shown[k] = (1 - a[k + 1].number / 100) * black;
        } else {
            for (int k = 1; k <= 3; ++k)
                if (!inRange(a[k].number, 255))
                    return false;
            for (int k = 0; k < 3; ++k)
                shown[k] = a[k + 1].number / 255;
        }
        d->window->setColour(shown);
        return true;
    }
    if (s.op == "resizeCanvas") {
        static const std::set<std::string> rows = {"top", "middle", "bottom"}, columns = {"left", "center", "right"};
        Document* d = named(a[0].text);
        // Fractions are dropped, so 640.9 becomes 640, and 0.5 becomes 0 and is refused. The
        // anchor words are only checked: the window is centred anew whatever they say.
        const long width = static_cast<long>(a[1].number), height = static_cast<long>(a[2].number);
        if (!d || width < 1 || height < 1 || !rows.count(a[3].text) || !columns.count(a[4].text))
            return false;
        d->width = width;
        d->height = height;
        d->window->setBounds(centred(width, height));
        return true;
    }
    if (s.op == "doJavaScript")
        return softProof(javaScript);
    return StandInApplication::perform(s, javaScript, returned);
}

} // namespace twqz::osa
