/*
 * Drives the image editor by script and addresses the document it created by name. createDoc
 * obtains a name from uniqueName and keeps it in docName_; closeDoc, the fills and resizeCanvas
 * place that name in their script through runOnDocument and fail at once when there is none.
 * Closing by index or by a given name, counting and soft proofing do not depend on docName_. Soft
 * proofing goes a step further and has the editor run JavaScript carried inside the AppleScript.
 */
#include "ypl/PhotoshopController.h"

#include "ScriptText.h"
#include "ypl/ScriptExecution.h"

using ypl::ScriptText;

// Lets the editor compare the wanted name with its open documents and add an "x" on a clash: with
// one document "Cover" open, "Cover" comes back as "Coverx". A failed script gives nullopt, which
// keeps it apart from any name.
std::optional<std::string> PhotoshopController::uniqueName(const std::string& wanted)
{
    twqz::osa::Descriptor result;
    const bool ok = runInTell("\t\tset docName to \"" + ScriptText::literal(wanted) +
                                  "\"\n"
                                  "\t\trepeat with docIndex from 1 to count of documents\n"
                                  "\t\t\tif name of document docIndex is docName then\n"
                                  "\t\t\t\tset docName to docName & \"x\"\n"
                                  "\t\t\t\tset docIndex to 1\n"
                                  "\t\t\tend if\n"
                                  "\t\tend repeat\n"
                                  "\t\treturn docName\n",
                              &result);
    if (!ok)
        return std::nullopt;
    return result.stringValue();
}

bool PhotoshopController::createDoc(long width, long height, double, const std::string& name, int mode, int, double,
                                    double, const char*)
{
    docName_.reset();
    // If the naming script fails, docName_ stays empty, so later operations cannot reach the
    // document created earlier.
    docName_ = uniqueName(name);
    if (!docName_ || (mode != 2 && mode != 3))
        return false;
    // The ruler units are set first because the editor reads plain numbers in those units, and
    // width and height are meant as pixels. docName_ holds plain text and is escaped here; as an
    // argument of %s it may contain percent signs.
    return runInTell(ScriptText::format("\t\tset ruler units of settings to pixel units\n"
                                        "\t\tmake new document with properties {name:\"%s\", width:%ld, height:%ld, "
                                        "mode:%s}\n",
                                        ScriptText::literal(*docName_).c_str(), width, height,
                                        mode == 2 ? "RGB" : "CMYK"));
}

// Joins the two parts around the escaped name, so before must end with the opening quote and after
// must begin with the closing one: close document "Cover" saving no. The parts are concatenated
// and not used as printf patterns.
bool PhotoshopController::runOnDocument(const std::string& before, const std::string& after)
{
    if (!docName_)
        return false;
    return runInTell(before + ScriptText::literal(*docName_) + after);
}

bool PhotoshopController::closeDoc() { return runOnDocument("\t\tclose document \"", "\" saving no\n"); }

// The index counts from 0 and AppleScript from 1, so index 0 closes document 1.
bool PhotoshopController::closeDocWithIndex(int index)
{
    return runInTell(ScriptText::format("\t\tclose document %d saving no\n", index + 1));
}

// Counts the matches first and then closes by name that many times, because closing inside the
// first loop would shift the positions it walks over. Two documents named "Draft" give docCount 2
// and two closes; with no match the second loop does not run.
bool PhotoshopController::closeDocsWithName(const std::string& name)
{
    return runInTell("\t\tset docName to \"" + ScriptText::literal(name) +
                     "\"\n"
                     "\t\tset docCount to 0\n"
                     "\t\trepeat with docIndex from 1 to count of documents\n"
                     "\t\t\tif name of document docIndex is docName then\n"
                     "\t\t\t\tset docCount to docCount + 1\n"
                     "\t\t\tend if\n"
                     "\t\tend repeat\n"
                     "\t\trepeat with i from 1 to docCount\n"
                     "\t\t\tclose document docName saving no\n"
                     "\t\tend repeat\n");
}

// Gives 0 both for no open documents and for a failed script.
long PhotoshopController::docsCount()
{
    twqz::osa::Descriptor result;
    return runInTell("\t\treturn count of documents\n", &result) ? result.int32Value() : 0;
}

// Takes percentages and passes them on as given; the fill covers the current selection of the
// document named by docName_.
bool PhotoshopController::fillColorWithCMYK(double c, double m, double y, double k)
{
    return runOnDocument("\t\tfill selection of document \"",
                         ScriptText::format("\" with contents {class:CMYK color, cyan:%f, magenta:%f, yellow:%f, "
                                            "black:%f}\n",
                                            c, m, y, k));
}

bool PhotoshopController::fillColorWithRGB(double r, double g, double b)
{
    return runOnDocument(
        "\t\tfill selection of document \"",
        ScriptText::format("\" with contents {class:RGB color, red:%f, green:%f, blue:%f}\n", r, g, b));
}

// Scales the record's fractions to the units of the two fills: cyan 0.5 becomes 50 percent and red
// 0.5 becomes 127.5. Modes other than 2 and 3 give false without running a script.
bool PhotoshopController::fillColorWithColour(const colour& c, int mode)
{
    if (mode == 3)
        return fillColorWithCMYK(c.cyan * 100.0, c.magenta * 100.0, c.yellow * 100.0, c.black * 100.0);
    if (mode == 2)
        return fillColorWithRGB(c.red * 255.0, c.green * 255.0, c.blue * 255.0);
    return false;
}

bool PhotoshopController::resizeCanvas(const YPLSize& size, int anchor)
{
    // Anchors run row by row from the top left, counted from 1, so 5 picks entry 4, "middle
    // center".
    static const char* const anchors[] = {"top left",    "top center",    "top right",
                                          "middle left", "middle center", "middle right",
                                          "bottom left", "bottom center", "bottom right"};
    // Keeps anchor - 1 within the nine entries of the table.
    if (anchor < 1 || anchor > 9)
        return false;
    return runOnDocument("\t\tresize canvas document \"",
                         ScriptText::format("\" width %f height %f anchor position %s\n",
                                            static_cast<double>(size.width), static_cast<double>(size.height),
                                            anchors[anchor - 1]));
}

bool PhotoshopController::enableSoftProof(const std::string& profileName)
{
    // The name passes through two languages, so the inner one is escaped first. For Press'A the
    // JavaScript step gives Press\'A and the AppleScript step Press\\'A; AppleScript reads that
    // back as Press\'A and JavaScript as Press'A. Swapping the steps would break names with quotes
    // or backslashes.
    const std::string profile = ScriptText::literal(ScriptText::javaScriptLiteral(profileName));
    // The JavaScript is collected in jsSource before the tell block, and only the command that
    // runs it is sent to the editor. Each piece ends with its own semicolon because the pieces are
    // joined without line breaks.
    const std::string source = "set jsSource to \"\"\n"
                               "set jsSource to jsSource & \"var proofDesc = new ActionDescriptor();\"\n"
                               "set jsSource to jsSource & \"var profileID = stringIDToTypeID('profile');\"\n"
                               "set jsSource to jsSource & \"proofDesc.putString(profileID, '" +
                               profile +
                               "');\"\n"
                               "set jsSource to jsSource & \"var inteID = charIDToTypeID('Inte');\"\n"
                               "set jsSource to jsSource & \"var matchingID = charIDToTypeID('Img ');\"\n"
                               "set jsSource to jsSource & \"proofDesc.putEnumerated(inteID, inteID, matchingID);\"\n"
                               "set jsSource to jsSource & \"var blackPtID = charIDToTypeID('MpBl');\"\n"
                               "set jsSource to jsSource & \"proofDesc.putBoolean(blackPtID, false);\"\n"
                               "set jsSource to jsSource & \"var paperWhiteID = stringIDToTypeID('paperWhite');\"\n"
                               "set jsSource to jsSource & \"proofDesc.putBoolean(paperWhiteID, true);\"\n"
                               "set jsSource to jsSource & \"var proofID = stringIDToTypeID('proofSetup');\"\n"
                               "set jsSource to jsSource & \"executeAction(proofID, proofDesc, DialogModes.NO);\"\n" +
                               ScriptText::tell(appName(), "\t\tdo javascript jsSource\n");
    return ExecuteAppleScriptWithSource(source);
}
