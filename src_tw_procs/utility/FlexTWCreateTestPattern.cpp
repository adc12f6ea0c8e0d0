/*
 * Opens the test pattern and answers 1 if it was made, else 0. The serial and product are tried
 * first as a picture-by-picture monitor, and the pattern then covers the bounds found. When that
 * lookup returns anything but 1, the screen id decides which single display gets it.
 */
#include "utility/FlexTWCreateTestPattern.h"

#include <string>

#include "ovframe/OVFrame.h"
#include "patch/TWPatchWindows.h"
#include "utility/TWUtilityFunctions.h"
#include "vora/LexicalCast.h"

bool FlexTWCreateTestPattern::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    const std::string screenId = args.readString();
    const std::string serial = args.readString();
    const std::string product = args.readString();
    const int option = args.readInt();
    // Option 0: above every other window, closed by a click.
    const bool topmost = option == 0;

    bool made = false;
    OVFrameScreenBounds bounds{0, 0, 0, 0};
    // A truncated request shows no pattern: answered as one that could not be made.
    if (args.shortRead())
        made = false;
    else if (GetPbyPScreenBounds(serial.c_str(), product.c_str(), &bounds) == 1) {
        made = TW_CreateTestPatternPbyP(bounds, topmost);
    } else {
        char name[256] = {};
        OVFrameScreenGetDeviceName(screenId.c_str(), name);
        // The device name is text that holds the display's number, hence the cast to an unsigned
        // before the window call.
        made = TW_CreateTestPattern(vora::lexical_cast<unsigned int>(std::string(name)), topmost);
    }
    vora::FlexByteArray reply;
    reply.writeInt(made ? 1 : 0);
    SendUtilityReply(mediator, "ReturnFlexTWCreateTestPattern", reply);
    return false;
}
