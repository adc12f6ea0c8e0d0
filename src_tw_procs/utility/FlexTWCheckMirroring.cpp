#include "utility/FlexTWCheckMirroring.h"

#include <string>
#include <vector>

#include "RequestArgs.h"
#include "ovframe/OVFrame.h"
#include "utility/TWUtilityFunctions.h"

bool FlexTWCheckMirroring::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    const int n = args.readInt();
    // The peer's count is judged against the ids actually sent (each at least its length) before
    // any is tested; a list that does not read whole tests none and answers 0.
    std::vector<std::string> screens;
    if (n > 0 && countFits(args, n, 4, kMaxListedRecords)) {
        for (int i = 0; i < n && !args.shortRead(); ++i)
            screens.push_back(args.readString());
    }
    if (args.shortRead())
        screens.clear();
    int mirrored = 0;
    for (std::size_t i = 0; i < screens.size() && !mirrored; ++i)
        mirrored = OVFrameScreenIsMirroringSet(screens[i].c_str()) == 1 ? 1 : 0;
    vora::FlexByteArray reply;
    reply.writeInt(mirrored);
    SendUtilityReply(mediator, "ReturnFlexTWCheckMirroring", reply);
    return false;
}
