/*
 * Turns the agent's events into named messages for one connection. An event about a monitor starts
 * its payload with the serial and product, appends its own values in parameter order and hands the
 * bytes to the connection's asynchronous send. The fields carry no names, so the reader has to
 * take them in the order written here.
 */
#include "netagent/RizAzoruObserver.h"

#include <cstdint>
#include <string>

#include "caljob/ConnectionRegistry.h"
#include "vora/FlexByteArray.h"

namespace {

// The texts are the agent's only during the call: copied into the payload at once.
void writeText(vora::FlexByteArray& out, const char* text) { out.writeString(std::string(text ? text : "")); }

// The common start of the five monitor events' payloads; the caller appends its own values to the
// returned array.
vora::FlexByteArray monitorPayload(const char* serial, const char* product)
{
    vora::FlexByteArray out;
    writeText(out, serial);
    writeText(out, product);
    return out;
}

void send(const ConnectionHandle& connection, const char* name, const vora::FlexByteArray& out)
{
    connection.sendBytesAsync(name, out.data(), static_cast<unsigned>(out.size()));
}

} // namespace

// The mediator is looked up once, here; the events use the handle and never the pointer.
RizAzoruObserver::RizAzoruObserver(void* mediator) : connection_(ConnectionRegistry::handleFor(mediator)) {}

RizAzoruObserver::~RizAzoruObserver() = default;

void RizAzoruObserver::applicationDidChangeMonitorInfoXML(const char* serial, const char* product)
{
    const vora::FlexByteArray out = monitorPayload(serial, product);
    send(connection_, "FlexTWApplicationDidChangeMonitorInfoXML", out);
}

void RizAzoruObserver::monitorDidChangeColorMode(const char* serial, const char* product, unsigned int colorModeIndex)
{
    vora::FlexByteArray out = monitorPayload(serial, product);
    // Sent as a signed 32-bit number: an index of 0xFFFFFFFF would arrive as -1.
    out.writeInt(static_cast<int32_t>(colorModeIndex));
    send(connection_, "FlexTWMonitorDidChangeColorMode", out);
}

void RizAzoruObserver::applicationDidChangeICCProfile(const char* serial, const char* product,
                                                      const char* iccProfilePath, tw::netagent::ErrorCode errorCode)
{
    vora::FlexByteArray out = monitorPayload(serial, product);
    writeText(out, iccProfilePath);
    out.writeInt(static_cast<int32_t>(errorCode));
    send(connection_, "FlexTWApplicationDidChangeICCProfile", out);
}

void RizAzoruObserver::applicationDidCheckICCProfileMatching(const char* serial, const char* product, bool matches)
{
    vora::FlexByteArray out = monitorPayload(serial, product);
    out.writeBool(matches);
    send(connection_, "FlexTWApplicationDidCheckICCProfileMatching", out);
}

void RizAzoruObserver::applicationDidCheckSignalMatching(const char* serial, const char* product, bool rangeMatches,
                                                         bool depthMatches, bool eotfMatches)
{
    vora::FlexByteArray out = monitorPayload(serial, product);
    // Three separate flags, so the front end can tell which part of the signal differs.
    out.writeBool(rangeMatches);
    out.writeBool(depthMatches);
    out.writeBool(eotfMatches);
    send(connection_, "FlexTWApplicationDidCheckSignalMatching", out);
}

void RizAzoruObserver::applicationDidFinishInitialProcess()
{
    // This event concerns no single monitor, so its name is the whole message and the payload is
    // empty.
    connection_.sendBytesAsync("FlexTWApplicationDidFinishInitialProcess", nullptr, 0);
}
