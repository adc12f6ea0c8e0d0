/*
 * Asks the platform layer to open the accessibility settings and answers 1 or 0 as it reports. The
 * request's bytes are not looked at.
 */
#include "utility/FlexTWOpenUniversalAccessPreferencePanel.h"

#include "utility/TWUtilityFunctions.h"
#include "vora/OSUtilities.h"

bool FlexTWOpenUniversalAccessPreferencePanel::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    (void)data;
    (void)len;
    vora::FlexByteArray reply;
    reply.writeInt(vora::OpenUniversalAccessPreferencesPanel() ? 1 : 0);
    SendUtilityReply(mediator, "ReturnFlexTWOpenUniversalAccessPreferencePanel", reply);
    return false;
}
