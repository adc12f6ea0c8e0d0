/*
 * Drives the document viewer by building AppleScript lines and running them in a tell block
 * addressed to the application. openDoc keeps the alias text of the opened file in alias_, and
 * docIndex searches the open documents for that alias before each document operation, because
 * positions shift as documents open and close. The index found is then formatted into the line
 * that does the work. Index 0 stands for no match, and since AppleScript counts from 1 it names no
 * document.
 */
#include "ypl/AcrobatController.h"

#include "ScriptText.h"
#include "ypl/ScriptExecution.h"

using ypl::ScriptText;

namespace {

// left, top, right, bottom as the viewer takes a document's bounds.
std::string boundsLine(long index, const YPLRect& r)
{
    // The origin is truncated before the size is added, and the sum is truncated again: x 10.7
    // with width 100.5 gives left 10 and right 110.
    const long left = static_cast<long>(r.x);
    const long top = static_cast<long>(r.y);
    const long right = static_cast<long>(static_cast<float>(left) + r.width);
    const long bottom = static_cast<long>(static_cast<float>(top) + r.height);
    return ScriptText::format("\t\tset bounds of document %ld to {%ld, %ld, %ld, %ld}\n", index, left, top, right,
                              bottom);
}

} // namespace

// Gives the 1-based position of the document whose file alias equals alias_, or 0 when nothing was
// opened, the script failed or no document matches. Once an alias is set, each call runs a script
// of its own, so a caller needing the index twice should keep it.
long AcrobatController::docIndex()
{
    if (!alias_)
        return 0;
    twqz::osa::Descriptor result;
    // The last return stands after the tell block and is reached only when the loop has found no
    // match.
    const std::string source = "tell application \"" + quotedName() +
                               "\"\n"
                               "\t\trepeat with docIndex from 1 to count of documents\n"
                               "\t\t\tif file alias of document docIndex as string is \"" +
                               ScriptText::literal(*alias_) +
                               "\" then return docIndex\n"
                               "\t\tend repeat\n"
                               "end tell\n"
                               "return 0\n";
    return ExecuteAppleScriptWithSource(source, &result) ? result.int32Value() : 0;
}

// The line is a printf pattern that must hold exactly one %ld, filled with the index; a literal
// percent sign would have to be doubled.
bool AcrobatController::runOnDocument(const char* line) { return runInTell(ScriptText::format(line, docIndex())); }

bool AcrobatController::openDoc(const std::string& path)
{
    twqz::osa::Descriptor result;
    // The slash path is turned into colon form before it is escaped. The script answers with the
    // alias of the last document in the list, which is taken as the one just opened.
    const bool ok = runInTell("\t\topen \"" + ScriptText::literal(ChangePathSeparatorForAppleScript(path)) +
                                  "\"\n"
                                  "\t\tset docIndex to count of documents\n"
                                  "\t\treturn file alias of document docIndex as string\n",
                              &result);
    // The old alias is dropped even when opening failed, so later operations do not act on the
    // document opened before.
    alias_.reset();
    if (ok)
        alias_ = result.stringValue();
    return ok;
}

bool AcrobatController::closeDoc() { return runOnDocument("\t\tclose document %ld saving no\n"); }

// A failed script also gives 0, so the result cannot tell a failure from a viewer with no
// documents.
long AcrobatController::docsCount()
{
    twqz::osa::Descriptor result;
    return runInTell("\t\treturn count of documents\n", &result) ? result.int32Value() : 0;
}

bool AcrobatController::zoomFitPage()
{
    return runOnDocument("\t\tset zoom type of PDF Window of document %ld to fit page\n");
}

bool AcrobatController::maximizeDoc(bool withMaxSize)
{
    return runInTell(
        ScriptText::format("\t\tmaximize document %ld %s max size\n", docIndex(), withMaxSize ? "with" : "without"));
}

bool AcrobatController::bringToFront() { return runOnDocument("\t\tbring to front document %ld\n"); }

bool AcrobatController::gotoNextPage() { return runOnDocument("\t\tgoto next PDF Window of document %ld\n"); }

bool AcrobatController::gotoPreviousPage() { return runOnDocument("\t\tgoto previous PDF Window of document %ld\n"); }

bool AcrobatController::gotoPage(long page)
{
    return runInTell(ScriptText::format("\t\tgoto PDF Window of document %ld page %ld\n", docIndex(), page));
}

bool AcrobatController::setFrameDoc(const YPLRect& frame) { return runInTell(boundsLine(docIndex(), frame)); }

// Keeps the size by reading the bounds and writing them back with the new origin.
bool AcrobatController::setPositionDoc(const YPLPoint& origin)
{
    YPLRect present{};
    if (!getFrameDoc(present))
        return false;
    return setFrameDoc({origin.x, origin.y, present.width, present.height});
}

// On failure the caller's frame is left as it was.
bool AcrobatController::getFrameDoc(YPLRect& frame)
{
    twqz::osa::Descriptor result;
    if (!runInTell(ScriptText::format("\t\treturn bounds of document %ld\n", docIndex()), &result))
        return false;
    // The bounds come back as a list of left, top, right and bottom, counted from 1. {10, 20, 110,
    // 220} becomes x 10, y 20, width 100 and height 200.
    const long l = result.descriptorAtIndex(1).int32Value(), t = result.descriptorAtIndex(2).int32Value();
    const long r = result.descriptorAtIndex(3).int32Value(), b = result.descriptorAtIndex(4).int32Value();
    frame = {static_cast<float>(l), static_cast<float>(t), static_cast<float>(r - l), static_cast<float>(b - t)};
    return true;
}

// Takes y as the upper edge and subtracts the height, since page coordinates grow upward. With 72
// points to the inch, x 1, y 10, width 6 and height 8 give {72, 720, 504, 144}.
bool AcrobatController::cropPage(const YPLRect& inches)
{
    const float points = 72.0f;
    const float left = inches.x * points, top = inches.y * points;
    const float right = (inches.x + inches.width) * points, bottom = (inches.y - inches.height) * points;
    const long index = docIndex();
    return runInTell(
        ScriptText::format("\t\tset currentPageNum to page number of PDF Window of document %ld\n", index) +
        ScriptText::format("\t\tset bounds of page currentPageNum of document %ld to {%f, %f, %f, %f}\n", index,
                           static_cast<double>(left), static_cast<double>(top), static_cast<double>(right),
                           static_cast<double>(bottom)));
}
