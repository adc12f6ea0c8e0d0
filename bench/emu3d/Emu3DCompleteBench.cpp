// "FlexTWEmu3DComplete" for a 17- and a 33-point grid (about 35 KB and 222 KB): building it in the Flex codec,
// and the time from the worker's send to the client's last byte on loopback. bytes_per_second of the encoding
// stays the same at both sizes when every append is amortised O(1).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "emu3d/Emu3DCompleteMessage.h"
#include "vora/FlexConnection.h"
#include "vora/FlexFrameReader.h"
#include "vora/Socket.h"

namespace {

typedef std::chrono::steady_clock Clock;

struct Table {
    EmulationData data{};
    std::vector<EmulationEntry> entries;

    explicit Table(int n)
    {
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 256; ++i)
                data.tables[c][i] = i / 255.0;
        data.gridPoints = static_cast<uint16_t>(n);
        for (int i = 0; i < n * n * n; ++i)
            entries.push_back(
                EmulationEntry{static_cast<uint16_t>(i), static_cast<uint16_t>(2 * i), static_cast<uint16_t>(3 * i)});
    }
};

// The message as the worker hands it over: the name, then the body.
vora::FlexByteArray message(const Table& t)
{
    const vora::FlexByteArray body = Emu3DCompleteMessage::build(0, t.data, t.entries);
    vora::FlexByteArray m;
    m.writeString(Emu3DCompleteMessage::kName);
    m.writeBytes(body.data(), body.size());
    return m;
}

void BM_EncodeComplete(benchmark::State& state)
{
    const Table t(static_cast<int>(state.range(0)));
    unsigned long size = 0;
    for (auto _ : state) {
        vora::FlexByteArray body = Emu3DCompleteMessage::build(0, t.data, t.entries);
        size = body.size();
        benchmark::DoNotOptimize(body.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(size));
    state.counters["body_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_EncodeComplete)->Arg(17)->Arg(33);

// Receives nothing; the bench only sends through the server side.
class Quiet : public vora::FlexConnectionDelegateInterface {
public:
    void didReceive(const std::vector<std::string>&) override {}
    void didReceive(vora::FlexByteArray) override {}
    void didDisconnect() override {}
};

void BM_CompleteSendToLastByte(benchmark::State& state)
{
    Quiet quiet;
    vora::FlexConnection listener;
    const unsigned short port = listener.bind(0);
    vora::Socket client;
    if (!port || client.connect("127.0.0.1", port) != 0) {
        state.SkipWithError("no loopback connection");
        return;
    }
    std::unique_ptr<vora::FlexConnection> server = listener.accept();
    server->begin(&quiet);
    const vora::FlexByteArray m = message(Table(static_cast<int>(state.range(0))));
    vora::FlexFrameReader reader;
    vora::FlexFrame frame;
    for (auto _ : state) {
        Clock::time_point sent;
        // A worker of its own sends, as the job's does; the time runs from its send.
        std::thread worker([&] {
            sent = Clock::now();
            server->sendAsync(m);
        });
        while (!reader.next(frame))
            reader.append(client.receive(vora::Socket::kInfinite));
        const Clock::time_point last = Clock::now();
        worker.join();
        state.SetIterationTime(std::chrono::duration<double>(last - sent).count());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(m.size()));
    client.close();
    server.reset();
}
BENCHMARK(BM_CompleteSendToLastByte)->Arg(17)->Arg(33)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
