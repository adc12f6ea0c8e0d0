// Flex codec and transport: building and reading a 1,000-item message, and
// frame round trips over loopback from 16 bytes to 1 MB.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "vora/FlexByteArray.h"
#include "vora/FlexConnection.h"
#include "vora/FlexFrame.h"
#include "vora/FlexFrameReader.h"
#include "vora/Socket.h"

namespace {

// Writes a name and then 1000 items, cycling through int, double, string and bool, 250 of each.
// BM_CodecRead1000Items repeats the same switch, so a change to the order or types here must be
// made there too.
vora::FlexByteArray thousandItems()
{
    vora::FlexByteArray a;
    a.writeString("FlexTWMeasureData");
    for (int i = 0; i < 1000; ++i) {
        switch (i % 4) {
        case 0: a.writeInt(i); break;
        case 1: a.writeDouble(i * 0.001, 4); break;
        case 2: a.writeString("patch value"); break;
        // This case sees only i % 4 == 3, which is odd, so the value written is true each time.
        default: a.writeBool(i & 1); break;
        }
    }
    return a;
}

void BM_CodecWrite1000Items(benchmark::State& state)
{
    for (auto _ : state) {
        vora::FlexByteArray a = thousandItems();
        benchmark::DoNotOptimize(a.data());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_CodecWrite1000Items);

void BM_CodecRead1000Items(benchmark::State& state)
{
    const vora::FlexByteArray source = thousandItems();
    for (auto _ : state) {
        // Every pass reads a fresh copy from the beginning; the copying is part of the measured
        // time.
        vora::FlexByteArray a = source;
        // The name comes first in the message and has to be read to reach the items, though its
        // value is not used.
        std::string name = a.readString();
        // The sum takes in every value read, so that the compiler cannot drop the reads as unused.
        long sum = 0;
        for (int i = 0; i < 1000; ++i) {
            switch (i % 4) {
            case 0: sum += a.readInt(); break;
            case 1: sum += static_cast<long>(a.readDouble()); break;
            case 2: sum += static_cast<long>(a.readString().size()); break;
            default: sum += a.readBool(); break;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_CodecRead1000Items);

// Sends every bytes-form message straight back.
class Echo : public vora::FlexConnectionDelegateInterface {
public:
    vora::FlexConnection* connection = nullptr;
    // Strings-form messages go back as well, though the benchmark below sends only the bytes form.
    void didReceive(const std::vector<std::string>& message) override { connection->sendAsync(message); }
    void didReceive(vora::FlexByteArray message) override { connection->sendAsync(message); }
    void didDisconnect() override {}
};

void BM_FrameRoundTrip(benchmark::State& state)
{
    Echo echo;
    vora::FlexConnection listener;
    // Port 0 lets the system pick a free port; the returned number is the one to connect to.
    unsigned short port = listener.bind(0);
    vora::Socket client;
    if (!port || client.connect("127.0.0.1", port) != 0) {
        state.SkipWithError("no loopback connection");
        return;
    }
    std::unique_ptr<vora::FlexConnection> server = listener.accept();
    // Set before begin(), since the callbacks use this pointer as soon as a message arrives.
    echo.connection = server.get();
    server->begin(&echo);

    std::vector<unsigned char> payload(static_cast<std::size_t>(state.range(0)), 0x5A);
    // Encoded once outside the loop, so the client's encoding is not timed.
    std::vector<unsigned char> frame = vora::FlexFrame::encodeBytes(payload.data(), payload.size(), 1, false);
    vora::FlexFrameReader reader;
    vora::FlexFrame answer;
    for (auto _ : state) {
        client.send(frame);
        // TCP keeps no message boundaries, so a large frame can arrive in several pieces; they are
        // appended until the reader has a whole one.
        while (!reader.next(answer))
            reader.append(client.receive(vora::Socket::kInfinite));
        benchmark::DoNotOptimize(answer.payload.data());
    }
    // The payload is counted once each way, without framing: 16 bytes make 32 per round trip.
    state.SetBytesProcessed(state.iterations() * static_cast<long>(payload.size()) * 2);
    client.close();
    // The connection is destroyed while echo, which it was given as its delegate, still exists.
    server.reset();
}
// The sizes are 16, then the powers of 8 from 64 to 262144, then 1048576.
BENCHMARK(BM_FrameRoundTrip)->RangeMultiplier(8)->Range(16, 1 << 20)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
