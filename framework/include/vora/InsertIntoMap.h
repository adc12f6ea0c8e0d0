// Registers one handler under a command name without replacing an earlier one.
#pragma once
#include <map>
#include <string>
#include <utility>

namespace vora {

// The map's insertion result: when the name is taken, the first handler stays
// and the caller still owns the one it passed.
template <typename Map, typename Handler>
std::pair<typename Map::iterator, bool> insert_into_map(Map* map, const char* name, Handler* handler)
{
    return map->insert(std::make_pair(std::string(name), static_cast<typename Map::mapped_type>(handler)));
}

} // namespace vora
