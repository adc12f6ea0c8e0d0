// The frame the per-self-index detail replies share: the request, the header and one block an index.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "caldata/SelfCalDetail.h"
#include "dxc/DxCtrl.h"
#include "vora/FlexByteArray.h"

namespace selfcaldetail {

// Answers a request of serial, product and correlation entries under replyBase + serial + product.
// The whole request is read before the monitor is touched: a truncated one, or a failed preparation,
// answers the empty payload. Then serial, product, the entry count and, for each self index,
// `read(serial, product, mode, presetMode, index, index's Block)` gives the index's target ID
// (0 leaves the index out); an index whose target has an entry gets the block that
// `write(serial, product, block, entry, out)` writes. A value the byte form cannot carry
// (std::exception from write) leaves the index out, like an index that cannot be read.
template <class Block, class Read, class Write>
void answerByIndex(void* mediator, const unsigned char* data, unsigned long len, const char* replyBase, Read read,
                   Write write)
{
    vora::FlexByteArray args(data, data ? static_cast<unsigned>(len) : 0);
    const std::string serial = args.readString();
    const std::string product = args.readString();
    const std::string replyName = replyBase + serial + product;

    unsigned mode = 0;
    DxCtrlPresetMode presetMode;
    presetMode.number = 0;
    std::vector<CorrelationEntry> entries;
    if (!readEntries(args, entries) || prepare(serial, product, mode, presetMode) != 0) {
        send(mediator, replyName, vora::FlexByteArray());
        return;
    }

    vora::FlexByteArray reply;
    reply.writeString(serial);
    reply.writeString(product);
    reply.writeInt(static_cast<int32_t>(entries.size()));
    const int count = DxCtrlGetSelfIndexCount(serial.c_str(), product.c_str());
    for (int j = 0; j < count; ++j) {
        Block b;
        const uint16_t targetID = read(serial, product, mode, presetMode, j, b);
        if (targetID == 0)
            continue;
        const CorrelationEntry* entry = findEntry(entries, targetID);
        if (!entry)
            continue;
        vora::FlexByteArray block;
        try {
            write(serial, product, b, *entry, block);
        } catch (const std::exception&) {
            continue;
        }
        reply.writeBytes(block.data(), block.size());
    }
    send(mediator, replyName, reply);
}

} // namespace selfcaldetail
