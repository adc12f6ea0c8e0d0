/*
 * Lists the known releases of both applications and answers which one a code means and which one
 * is installed. Each table is built on first use and then shared, so references to it and entries
 * found in it stay valid while the program runs. The order, newest first, is part of the contract:
 * newestInstalled returns at the first folder it finds, so a new release has to go in at its
 * proper place.
 */
#include "ReleaseTables.h"

#include <filesystem>
#include <set>

#include "ypl/YPL.h"

namespace ypl {

// XI, X and 9 share one running name, so that name alone cannot tell them apart.
const std::vector<Release>& ReleaseTables::acrobat()
{
    static const std::vector<Release> table = {
        {YPL_ACROBAT_DC, "Adobe Acrobat DC", "Adobe Acrobat", "Adobe Acrobat"},
        {YPL_ACROBAT_XI_PRO, "Adobe Acrobat XI Pro", "Adobe Acrobat Pro", "Adobe Acrobat Pro"},
        {YPL_ACROBAT_X_PRO, "Adobe Acrobat X Pro", "Adobe Acrobat Pro", "Adobe Acrobat Pro"},
        {YPL_ACROBAT_9_PRO, "Adobe Acrobat 9 Pro", "Adobe Acrobat Pro", "Adobe Acrobat Pro"},
        {YPL_ACROBAT_8_PROFESSIONAL, "Adobe Acrobat 8 Professional", "Adobe Acrobat Professional",
         "Adobe Acrobat Professional"},
        {YPL_ACROBAT_7_PROFESSIONAL, "Adobe Acrobat 7.0 Professional", "Adobe Acrobat 7.0 Professional",
         "Adobe Acrobat 7.0 Professional"},
    };
    return table;
}

const std::vector<Release>& ReleaseTables::photoshop()
{
    // The lambda runs once, on the first call; the language guards this initialization against
    // concurrent callers.
    static const std::vector<Release> table = [] {
        const std::vector<std::pair<std::uint32_t, const char*>> names = {
            {YPL_PHOTOSHOP_CC_2018, "Adobe Photoshop CC 2018"},
            {YPL_PHOTOSHOP_CC_2017, "Adobe Photoshop CC 2017"},
            {YPL_PHOTOSHOP_CC_2015_5, "Adobe Photoshop CC 2015.5"},
            {YPL_PHOTOSHOP_CC_2015, "Adobe Photoshop CC 2015"},
            {YPL_PHOTOSHOP_CC_2014, "Adobe Photoshop CC 2014"},
            {YPL_PHOTOSHOP_CC, "Adobe Photoshop CC"},
            {YPL_PHOTOSHOP_CS6, "Adobe Photoshop CS6"},
            {YPL_PHOTOSHOP_CS5_1, "Adobe Photoshop CS5.1"},
            {YPL_PHOTOSHOP_CS5, "Adobe Photoshop CS5"},
            {YPL_PHOTOSHOP_CS4, "Adobe Photoshop CS4"},
            {YPL_PHOTOSHOP_CS3, "Adobe Photoshop CS3"},
            {YPL_PHOTOSHOP_CS2, "Adobe Photoshop CS2"},
            {YPL_PHOTOSHOP_CS, "Adobe Photoshop CS"},
        };
        // One name serves as folder, running name and name launched.
        std::vector<Release> out;
        // Only pointers are copied, and they outlive the local list because they point to string
        // literals.
        for (const auto& [code, name] : names)
            out.push_back({code, name, name, name});
        return out;
    }();
    return table;
}

// The result points into the given table, so it must not be used after that table is gone.
const Release* ReleaseTables::find(const std::vector<Release>& table, std::uint32_t code)
{
    for (const auto& r : table)
        if (r.code == code)
            return &r;
    return nullptr;
}

std::uint32_t ReleaseTables::newestInstalled(const std::vector<Release>& table, const std::string& folder)
{
    std::set<std::string> entries;
    std::error_code ec;
    // The error_code forms report a missing or unreadable folder without throwing. An error ends
    // the loop, and the names gathered so far are still used.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        entries.insert(it->path().filename().string());
    // The table's order decides, not the folder's: with both CC 2018 and CS6 present the result is
    // the code of CC 2018.
    for (const auto& r : table)
        if (entries.count(r.folder))
            return r.code;
    return 0;
}

} // namespace ypl
