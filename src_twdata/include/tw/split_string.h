// Splits list text on a separator; the pieces of the list values of every record.
#pragma once

#include <string>
#include <vector>

namespace tw {

// Always at least one piece; empty pieces are kept ("1||2|" gives "1", "", "2", "").
std::vector<std::string> split_string(const std::string& text, const std::string& separator);

} // namespace tw
