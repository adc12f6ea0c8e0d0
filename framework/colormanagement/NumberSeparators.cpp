#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <string>

#include "vora/ColorManagement.h"

namespace vora {

bool GetNumberSeparators(char decimal[10], char grouping[10])
{
    if (!decimal || !grouping)
        return false;
    // The user's locale, whatever the process's own numeric locale is set to.
    locale_t loc = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0))
        return false;
    const char* d = ::nl_langinfo_l(RADIXCHAR, loc);
    const char* g = ::nl_langinfo_l(THOUSEP, loc);
    std::string dec = d ? d : "", grp = g ? g : "";
    ::freelocale(loc);
    // A locale without grouping has an empty grouping separator; it is still an answer.
    if (!d || !g || dec.empty() || dec.size() > 9 || grp.size() > 9)
        return false;
    std::memcpy(decimal, dec.c_str(), dec.size() + 1);
    std::memcpy(grouping, grp.c_str(), grp.size() + 1);
    return true;
}

} // namespace vora
