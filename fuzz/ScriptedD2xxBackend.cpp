/*
 * Plays a fuzz input as the device behind a USB converter. Each write takes the next answer from
 * the script; what is not delivered at once waits in pending_, and receive hands it out at the
 * pace the last write set. The script is not copied, so its bytes must outlive the writes that
 * read it. Handle counts carry on across resets.
 */
#include "ScriptedD2xxBackend.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "VirtualClock.h"

namespace twqz_fuzz {

ScriptedD2xxBackend::ScriptedD2xxBackend(twqz::ftd2xx::D2xxDevice device, TouchUp touchUp)
    : device_(std::move(device)), touchUp_(std::move(touchUp))
{
}

std::shared_ptr<ScriptedD2xxBackend> ScriptedD2xxBackend::install(const std::string& serial,
                                                                  const std::string& description, TouchUp touchUp)
{
    twqz::ftd2xx::D2xxDevice device;
    device.serial = serial;
    device.description = description;
    device.type = 5; // FT232R
    device.id = 0x04036001;
    auto backend = std::make_shared<ScriptedD2xxBackend>(device, std::move(touchUp));
    twqz::ftd2xx::D2xxBackend::install(backend);
    ScriptedD2xxBackend* quiet = backend.get();
    // The clock holds a bare pointer, so the backend must live as long as waits can still ask it.
    twqz::clock::ClockBackend::install(std::make_shared<VirtualClock>([quiet] { return quiet->quiet(); }));
    return backend;
}

void ScriptedD2xxBackend::reset(const std::uint8_t* script, std::size_t size)
{
    script_ = script;
    size_ = size;
    at_ = 0;
    pending_.clear();
    sent_.clear();
    delivery_ = looks_ = 0;
}

std::string ScriptedD2xxBackend::send(const std::string& serial, const std::string& bytes)
{
    std::string reply;
    write(serial, bytes, &reply);
    return reply;
}

bool ScriptedD2xxBackend::open(const std::string&)
{
    ++opens_;
    return true;
}

void ScriptedD2xxBackend::close(const std::string&) { ++closes_; }

std::size_t ScriptedD2xxBackend::write(const std::string&, const std::string& bytes, std::string* reply)
{
    reply->clear();
    if (at_ + 2 > size_) {
        at_ = size_;
        return bytes.size();
    }
    const std::uint8_t control = script_[at_];
    // A length byte of 200 with 4 bytes left gives 4, so at_ never passes size_.
    const std::size_t length = std::min<std::size_t>(script_[at_ + 1], size_ - at_ - 2);
    std::string answer(reinterpret_cast<const char*>(script_ + at_ + 2), length);
    // Moved on before the throw, so a failed write uses up its answer, which never enters sent_.
    at_ += 2 + length;
    if (control & 0x04)
        throw std::runtime_error("the converter is gone");
    if ((control & 0x10) && touchUp_)
        touchUp_(answer, bytes);
    sent_ += answer;
    // An answer still on its way when the next request goes out comes after this one's.
    delivery_ = control & 0x03;
    looks_ = 0;
    switch (delivery_) {
    case 0:
        *reply = pending_ + answer;
        pending_.clear();
        break;
    case 1:
        *reply = pending_ + answer.substr(0, answer.size() / 2);
        pending_ = answer.substr(answer.size() / 2);
        break;
    default: pending_ += answer; break;
    }
    // Only the reported count is halved, 9 becoming 4; the answer still arrives.
    return (control & 0x08) ? bytes.size() / 2 : bytes.size();
}

std::string ScriptedD2xxBackend::receive(const std::string&)
{
    if (pending_.empty())
        return {};
    // Counts only looks made while bytes are waiting, and each answered write starts it again.
    ++looks_;
    std::string out;
    switch (delivery_) {
    case 2: out = pending_.substr(0, 1); break;
    case 3:
        if (looks_ < 2)
            return {};
        out = pending_;
        break;
    default: out = pending_; break;
    }
    pending_.erase(0, out.size());
    return out;
}

void ScriptedD2xxBackend::purge(const std::string&) { pending_.clear(); }

} // namespace twqz_fuzz
