// flexclient: sends one Flex command to a running server and prints every
// message that comes back until the reply arrives or the time limit runs out.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ArgumentSyntax.h"
#include "vora/Exception.h"
#include "vora/FlexFrame.h"
#include "vora/FlexFrameReader.h"
#include "vora/FlexHandshake.h"
#include "vora/FlexMediatorManager.h"
#include "vora/Socket.h"

namespace {

const char* const kUsage = "usage: flexclient [options] COMMAND [ARG...]\n"
                           "\n"
                           "Connects to a running Flex server, performs the handshake, sends COMMAND with\n"
                           "its arguments and prints every message received until the reply (\"Return\"\n"
                           "followed by COMMAND, or \"Return\" whose first value is COMMAND) or the time limit.\n"
                           "\n"
                           "options:\n"
                           "  -p, --port N          server port (default: read from the port file)\n"
                           "  -f, --port-file PATH  port file to read (default: ~/.org.twqz.<module>)\n"
                           "  -m, --module NAME     module whose port file is read (default: twqz_ovcore)\n"
                           "  -H, --host ADDRESS    server address (default: 127.0.0.1)\n"
                           "  -b, --bytes           send the bytes form; each ARG is TYPE:VALUE:\n"
                           "                          i:<int32> h:<int16> c:<byte> b:<0|1> d:<value>:<digits>\n"
                           "                          s:<text> x:<hex bytes>\n"
                           "  -r, --reply NAME      the reply to wait for instead\n"
                           "  -n, --no-reply        wait for no reply: print what arrives within the time limit\n"
                           "  -t, --timeout MS      time limit in milliseconds (default: 5000)\n"
                           "  -d, --decode TYPES    read bytes-form arguments as these types, e.g. i,s,d\n"
                           "      --no-auth         skip the handshake\n"
                           "\n"
                           "exit status: 0 reply received, 1 time limit reached, 2 usage or connection\n"
                           "error, 3 handshake refused\n";

struct Options {
    // Zero means not given, and main() then reads the port from a file; this is why --port refuses
    // 0.
    unsigned short port = 0;
    // When empty, the path is derived from the module; when set, the module has no influence.
    std::string portFile;
    std::string module = "twqz_ovcore";
    std::string host = "127.0.0.1";
    bool bytes = false;
    // When empty, main() recognizes the reply by the Return naming rule instead of by an exact
    // name.
    std::string reply;
    bool noReply = false;
    unsigned long timeoutMs = 5000;
    std::string decode;
    bool authorize = true;
    std::string command;
    std::vector<std::string> arguments;
};

typedef std::chrono::steady_clock Clock;

int usageError(const std::string& message)
{
    std::fprintf(stderr, "flexclient: %s\n\n%s", message.c_str(), kUsage);
    return 2;
}

// Accepts a complete decimal number up to high and leaves value unchanged on failure.
bool parseNumber(const char* text, unsigned long high, unsigned long& value)
{
    char* end = nullptr;
    errno = 0;
    unsigned long v = std::strtoul(text, &end, 10);
    // Empty text needs its own test, because strtoul then returns 0 with the end at the
    // terminator, just as for a finished number.
    if (errno || !*text || *end || v > high)
        return false;
    value = v;
    return true;
}

// 0 on success, else the exit status.
int parse(int argc, char** argv, Options& o)
{
    int i = 1;
    for (; i < argc; ++i) {
        std::string a = argv[i];
        // Fetches the word after the current option, or null when there is none. It advances the
        // loop's own index, so the value is not then parsed as an option, and it must be called at
        // most once per option.
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc)
                return nullptr;
            (void)what;
            return argv[++i];
        };
        unsigned long number = 0;
        if (a == "-h" || a == "--help") {
            std::printf("%s", kUsage);
            std::exit(0);
        } else if (a == "-p" || a == "--port") {
            const char* v = value("port");
            if (!v || !parseNumber(v, 65535, number) || number == 0)
                return usageError("--port needs a port number from 1 to 65535");
            o.port = static_cast<unsigned short>(number);
        } else if (a == "-f" || a == "--port-file") {
            const char* v = value("file");
            if (!v)
                return usageError("--port-file needs a path");
            o.portFile = v;
        } else if (a == "-m" || a == "--module") {
            const char* v = value("module");
            // The name goes into the port file's name, so an empty one or one with a slash is
            // refused.
            if (!v || !*v || std::strchr(v, '/'))
                return usageError("--module needs a module name");
            o.module = v;
        } else if (a == "-H" || a == "--host") {
            const char* v = value("host");
            if (!v)
                return usageError("--host needs an address");
            o.host = v;
        } else if (a == "-b" || a == "--bytes") {
            o.bytes = true;
        } else if (a == "-r" || a == "--reply") {
            const char* v = value("reply");
            if (!v)
                return usageError("--reply needs a message name");
            o.reply = v;
        } else if (a == "-n" || a == "--no-reply") {
            o.noReply = true;
        } else if (a == "-t" || a == "--timeout") {
            const char* v = value("timeout");
            // The limit is one day, 86400000 ms, which keeps the later conversions to long and the
            // deadline arithmetic well within range.
            if (!v || !parseNumber(v, 24ul * 3600 * 1000, number))
                return usageError("--timeout needs milliseconds");
            o.timeoutMs = number;
        } else if (a == "-d" || a == "--decode") {
            const char* v = value("decode");
            if (!v)
                return usageError("--decode needs a list of types");
            o.decode = v;
        } else if (a == "--no-auth") {
            o.authorize = false;
        } else if (a == "--") {
            // Steps past the double dash, so the next word is the command even if it starts with a
            // dash.
            ++i;
            break;
        } else if (!a.empty() && a[0] == '-') {
            return usageError("unknown option " + a);
        } else {
            break;
        }
    }
    if (i >= argc)
        return usageError("no command given");
    o.command = argv[i++];
    // No option parsing happens here: in "ping -n 3" both -n and 3 are sent as arguments.
    for (; i < argc; ++i)
        o.arguments.push_back(argv[i]);
    return 0;
}

// Takes the first whitespace-delimited word of the file, so a trailing newline does no harm. A
// missing or empty file, other text and port 0 all give false and leave port unchanged.
bool readPort(const std::string& path, unsigned short& port)
{
    std::ifstream in(path);
    std::string text;
    if (!(in >> text))
        return false;
    unsigned long number = 0;
    if (!parseNumber(text.c_str(), 65535, number) || number == 0)
        return false;
    port = static_cast<unsigned short>(number);
    return true;
}

// One connection to the server: sends frames, rebuilds incoming ones from the byte stream, and
// prints them. The handshake and the wait for the reply both run on next() followed by print(),
// and print() also answers requests that need it.
class Client {
public:
    // Only a reference is kept, so the options must outlive the client.
    explicit Client(const Options& options) : o_(options) {}

    bool connect(unsigned short port) { return socket_.connect(o_.host, port) == 0; }

    void sendStrings(const std::vector<std::string>& strings, std::uint32_t thread = 0, bool reply = false)
    {
        socket_.send(vora::FlexFrame::encodeStrings(strings, thread, reply));
    }
    void sendBytes(const vora::FlexByteArray& message, std::uint32_t thread = 0, bool reply = false)
    {
        socket_.send(vora::FlexFrame::encodeBytes(message.data(), message.size(), thread, reply));
    }

    // The next frame until the deadline; false at the deadline or when the server closed.
    bool next(vora::FlexFrame& frame, Clock::time_point deadline)
    {
        // One receive may bring part of a frame or several frames. The reader is asked first, so
        // frames already buffered are delivered without waiting, even once the deadline has
        // passed.
        while (!reader_.next(frame)) {
            // The remaining time is worked out again on each pass, so a server trickling bytes
            // cannot extend the limit. The cast truncates, so less than one millisecond left
            // counts as expired.
            long left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return false;
            try {
                reader_.append(socket_.receive(static_cast<unsigned long>(left)));
            } catch (const vora::timeout_error&) {
                return false;
            } catch (const vora::exception&) {
                std::printf("! the server closed the connection\n");
                // Any other receive error is treated as the end of the connection; main() then
                // skips the time limit message.
                closed_ = true;
                return false;
            }
        }
        return true;
    }
    bool closed() const { return closed_; }
    // The handshake's answer is read by its own rule, not by --decode.
    void decodeFromNowOn() { decode_ = true; }

    // Prints the frame; name and first value are handed back for the reply check.
    void print(const vora::FlexFrame& frame, std::string& name, std::string& first)
    {
        const char* request = frame.replyFlag ? " request" : "";
        if (!frame.isBytes()) {
            // The first string is the message name and the second, if present, the first value;
            // missing ones become empty so nothing stays over from an earlier frame.
            std::vector<std::string> strings = frame.strings();
            name = strings.empty() ? std::string() : strings[0];
            first = strings.size() > 1 ? strings[1] : std::string();
            std::string line = "< strings" + std::string(request) + " " + name;
            for (std::size_t i = 1; i < strings.size(); ++i)
                line += " " + flexclient::quoted(strings[i]);
            std::printf("%s\n", line.c_str());
        } else {
            vora::FlexByteArray message(frame.payload.data(), static_cast<unsigned int>(frame.payload.size()));
            name = message.readString();
            const unsigned long left = message.bytesAvailable();
            // Points just behind the name: with a 20-byte payload and 12 bytes left, the arguments
            // start at offset 8.
            const unsigned char* rest = frame.payload.data() + (frame.payload.size() - left);
            // A second reader looks at the first value, so rest and left still cover all the
            // arguments for the text below.
            vora::FlexByteArray peek(rest, static_cast<unsigned int>(left));
            first = peek.readString();
            // Without a type list, or before the handshake is over, the content is guessed as
            // strings or shown in hex.
            std::string text = o_.decode.empty() || !decode_ ? flexclient::guessedText(rest, left)
                                                             : flexclient::decodedText(rest, left, o_.decode);
            std::printf("< bytes%s %s (%lu bytes)%s%s\n", request, name.c_str(), left, text.empty() ? "" : ": ",
                        text.c_str());
        }
        // Flushing per frame makes messages appear at once when the output goes to a pipe or file.
        std::fflush(stdout);
        // A synchronous request would hold a worker of the server until answered.
        if (frame.replyFlag) {
            // The answer uses the same form as the request and carries its thread id, so that it
            // can be matched to the waiting request.
            if (frame.isBytes())
                sendBytes(vora::FlexByteArray(), frame.threadId, true);
            else
                sendStrings({"ok"}, frame.threadId, true);
            std::printf("> answered the request with \"ok\"\n");
        }
    }

private:
    const Options& o_;
    vora::Socket socket_;
    vora::FlexFrameReader reader_;
    bool closed_ = false;
    bool decode_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    Options o;
    // Any nonzero status has already been explained on stderr by parse().
    if (int status = parse(argc, argv, o))
        return status;

    // The message is built before connecting, so a malformed argument is reported without
    // contacting a server.
    vora::FlexByteArray bytesMessage;
    if (o.bytes) {
        // The command name is the first string of the payload and the typed arguments follow
        // directly, the same layout print() reads back.
        bytesMessage.writeString(o.command);
        for (const std::string& item : o.arguments) {
            std::string error;
            if (!flexclient::appendArgument(item, bytesMessage, error))
                return usageError(error);
        }
    } else {
        for (const std::string& s : o.arguments)
            if (s.size() > vora::FlexFrame::kMaxStringLength)
                return usageError("an argument is longer than 65535 bytes");
    }

    unsigned short port = o.port;
    // An explicit port wins, then an explicit port file, then the module's default file.
    if (!port) {
        std::string path = o.portFile.empty() ? vora::FlexMediatorManager::PortFilePath(o.module) : o.portFile;
        if (!readPort(path, port)) {
            std::fprintf(stderr, "flexclient: no port in %s (is the server running?)\n", path.c_str());
            return 2;
        }
    }
    Client client(o);
    if (!client.connect(port)) {
        std::fprintf(stderr, "flexclient: cannot connect to %s:%u\n", o.host.c_str(), static_cast<unsigned>(port));
        return 2;
    }

    auto deadline = Clock::now() + std::chrono::milliseconds(o.timeoutMs);
    vora::FlexFrame frame;
    std::string name, first;
    if (o.authorize) {
        client.sendStrings({"Authorize", vora::kFlexVendorWord, vora::kFlexClientIdentifier});
        std::printf("> strings Authorize\n");
        bool permitted = false;
        // Messages that arrive ahead of the permission are printed and passed over. The loop also
        // ends at the deadline or when the server closes, and both count as refused.
        while (!permitted && client.next(frame, deadline)) {
            client.print(frame, name, first);
            // Only a bytes-form Permit counts; a strings message of that name does not.
            permitted = frame.isBytes() && name == "Permit";
        }
        if (!permitted) {
            std::fprintf(stderr, "flexclient: the server did not permit the connection\n");
            return 3;
        }
    }

    // Must follow the handshake loop, so that --decode applies to the frames received from here
    // on.
    client.decodeFromNowOn();
    if (o.bytes) {
        client.sendBytes(bytesMessage);
        std::printf("> bytes %s (%lu bytes)\n", o.command.c_str(),
                    static_cast<unsigned long>(bytesMessage.size() - 4 - o.command.size()));
    } else {
        std::vector<std::string> strings{o.command};
        strings.insert(strings.end(), o.arguments.begin(), o.arguments.end());
        client.sendStrings(strings);
        std::string line = "> strings " + o.command;
        for (const std::string& s : o.arguments)
            line += " " + flexclient::quoted(s);
        std::printf("%s\n", line.c_str());
    }
    // Shows what was sent before the wait, which may last for the whole time limit.
    std::fflush(stdout);

    // The reply gets a full time limit of its own, however long the handshake took.
    deadline = Clock::now() + std::chrono::milliseconds(o.timeoutMs);
    while (client.next(frame, deadline)) {
        client.print(frame, name, first);
        // A request from the server has been answered by print() and is never taken as the reply,
        // even if its name fits. With --no-reply the loop just prints until the deadline or a
        // close.
        if (frame.replyFlag || o.noReply)
            continue;
        // For the command Ping, either a message named ReturnPing or one named Return with Ping as
        // its first value ends the wait. A name given with --reply replaces both forms and must
        // match exactly.
        bool isReply = o.reply.empty() ? (name == "Return" + o.command || (name == "Return" && first == o.command))
                                       : name == o.reply;
        if (isReply)
            return 0;
    }
    // With --no-reply, reaching the deadline is the expected end and counts as success, while a
    // connection closed earlier still gives status 1.
    if (o.noReply && !client.closed())
        return 0;
    if (!client.closed())
        std::printf("! no reply within %lu ms\n", o.timeoutMs);
    return 1;
}
