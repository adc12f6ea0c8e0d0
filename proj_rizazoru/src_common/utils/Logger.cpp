#include "utils/Logger.h"

#include <Poco/AsyncChannel.h>
#include <Poco/ConsoleChannel.h>
#include <Poco/FileChannel.h>
#include <Poco/FormattingChannel.h>
#include <Poco/Logger.h>
#include <Poco/SplitterChannel.h>

#include <exception>
#include <mutex>

#include "utils/LogChannelSlot.h"
#include "utils/LogLineFormatter.h"

namespace tw {
namespace rizazoru {

namespace {

// The root logger gets the slot once and keeps it; set-up and release only swap what is behind it.
LogChannelSlot& slot()
{
    static LogChannelSlot::Ptr instance = [] {
        LogChannelSlot::Ptr made(new LogChannelSlot);
        Poco::Logger::root().setChannel(made);
        return made;
    }();
    return *instance;
}

Poco::Channel::Ptr maybeAsynchronous(Poco::Channel::Ptr channel, bool asynchronous)
{
    if (!asynchronous)
        return channel;
    Poco::AutoPtr<Poco::AsyncChannel> wrapper(new Poco::AsyncChannel(channel));
    wrapper->setProperty("priority", "normal");
    return wrapper;
}

// A level name comes from outside (a file, the host); control characters would split the line.
std::string printable(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return out;
}

} // namespace

void SetupLogger(const std::string& logFilePath, bool asynchronous, bool console)
{
    Poco::AutoPtr<Poco::SplitterChannel> splitter(new Poco::SplitterChannel);
    if (console)
        splitter->addChannel(maybeAsynchronous(new Poco::ConsoleChannel, asynchronous));
    if (!logFilePath.empty()) {
        Poco::AutoPtr<Poco::FileChannel> file(new Poco::FileChannel(logFilePath));
        file->setProperty("rotation", "10 M");
        file->setProperty("archive", "number");
        file->setProperty("purgeCount", "5");
        file->setProperty("times", "local");
        file->setProperty("compress", "false");
        splitter->addChannel(maybeAsynchronous(file, asynchronous));
    }
    Poco::AutoPtr<LogLineFormatter> formatter(new LogLineFormatter);
    Poco::Channel::Ptr chain(new Poco::FormattingChannel(formatter, splitter));
    // The old chain is dropped outside the slot's lock: an asynchronous one drains its queue first.
    Poco::Channel::Ptr old = slot().install(chain);
    Poco::Logger::root().setLevel(Poco::Message::PRIO_INFORMATION);
}

Poco::LogStream& GetLogStream()
{
    slot();
    thread_local Poco::LogStream stream(Poco::Logger::root());
    // A failed write elsewhere must not silence this thread for good.
    stream.clear();
    return stream;
}

bool IsLogLevelName(const std::string& levelName)
{
    try {
        Poco::Logger::parseLevel(levelName);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool SetLogLevel(const std::string& levelName)
{
    if (!IsLogLevelName(levelName)) {
        GetLogStream().warning() << "<Logger> Unknown log level \"" << printable(levelName)
                                 << "\"; the level stays as it was." << std::endl;
        return false;
    }
    Poco::Logger::root().setLevel(Poco::Logger::parseLevel(levelName));
    return true;
}

void ReleaseLogger() { Poco::Channel::Ptr old = slot().install(nullptr); }

} // namespace rizazoru
} // namespace tw
