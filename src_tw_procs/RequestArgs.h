// Reading a request's arguments without stalling on bad ones, and the answer to a request that came up short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vora/FlexByteArray.h"

// More monitors than any front end lists in one request: a longer list is refused.
constexpr std::size_t kMaxListedRecords = 64;

// Reads records with `readOne` (reads one record from `args`, returns it) while bytes remain.
// A record that consumes nothing or comes up short ends the list and is not kept. True when the
// list was whole: every record complete, no byte left over, at most `maxRecords` of them.
template <class Record, class ReadOne>
bool readRecords(vora::FlexByteArray& args, std::size_t maxRecords, ReadOne readOne, std::vector<Record>& out)
{
    out.clear();
    while (args.bytesAvailable() > 0) {
        if (out.size() >= maxRecords)
            return false;
        const unsigned long before = args.bytesAvailable();
        Record record = readOne();
        if (args.shortRead() || args.bytesAvailable() >= before)
            return false;
        out.push_back(record);
    }
    return !args.shortRead();
}

// True when `count` items of at least `itemBytes` bytes each can still be in `args`, and there
// are no more than `maxCount` of them: a count the peer gives is checked before it is looped over.
bool countFits(const vora::FlexByteArray& args, int32_t count, std::size_t itemBytes, std::size_t maxCount);

// Answers a refused request with the reply `name` carrying only `code`.
void SendRefusal(void* mediator, const std::string& name, uint32_t code);
