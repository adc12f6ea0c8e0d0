/*
 * Carries a request from raw bytes to a reply: the constructor takes the monitor's identity off
 * the arguments, the handler reads the rest, run() guards the work and send() ships what reply()
 * gathered. Arguments must be read before run(), whose short-read check happens once, ahead of the
 * work.
 */
#include "TintwiseDI/DIRequest.h"

#include <stdexcept>
#include <utility>

#include "ovframe/OVFrame.h"
#include "twbase/dxerror_exception.h"
#include "vora/ErrorCode.h"

DIRequest::DIRequest(std::string command, const unsigned char* data, unsigned long length)
    : command_(std::move(command)), args_(data, static_cast<unsigned int>(length))
{
    // Serial first, then product; args() is then left at the command's own arguments.
    serial_ = args_.readString();
    product_ = args_.readString();
}

int32_t DIRequest::run(const std::function<int32_t()>& work) const
{
    if (shortRead())
        return static_cast<int32_t>(vora::kErrorInvalidArgument);
    try {
        return work();
    } catch (const dxerror_exception& e) {
        return static_cast<int32_t>(e.code);
    } catch (const std::logic_error&) {
        // out_of_range, length_error, invalid_argument: an index or a list that does not fit.
        return static_cast<int32_t>(vora::kErrorInvalidArgument);
    }
}

void DIRequest::replyList(int32_t code, const std::vector<int32_t>& list)
{
    reply_.writeInt(code);
    if (dxIsFailure(code)) {
        reply_.writeInt(0);
        return;
    }
    // A list of 3 and 5 goes out as the code, 2, 3, 5; a failure as the code and 0.
    reply_.writeInt(static_cast<int32_t>(list.size()));
    for (const int32_t entry : list)
        reply_.writeInt(entry);
}

void DIRequest::send(void* mediator) const { sendAs(mediator, "Return" + command_ + serial_ + product_); }

void DIRequest::sendAs(void* mediator, const std::string& name) const
{
    OVFrameFlexMediatorSendBytesAsync(mediator, name.c_str(), reply_.data(), static_cast<unsigned>(reply_.size()));
}
