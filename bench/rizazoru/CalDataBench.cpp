// CAL data of a 10-mode MonitorInfo (three 1024-entry LUTs per mode) read and written through the agent against
// the simulator, with bytes moved to and from the monitor and the peak memory; zlib and OpenSSL doing the same
// compression and ciphering directly are the floor.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <openssl/evp.h>
#include <zlib.h>

#include "device/CalDataLocations.h"
#include "device/CalDataRecords.h"
#include "device/MonitorControlUnsupportSelf.h"
#include "sim/Hooks.h"
#include "sim/World.h"
#include "tests/AdjustmentDataOption.h"
#include "tests/SampleMonitorInfo.h"
#include "utils/HexText.h"
#include "utils/InstallationKey.h"

namespace {

namespace dev = tw::netagent::device;

// Serial and product must match the monitor and model elements in kWorld, as the control object is
// made for this pair.
const char* kSerial = "40000001";
const char* kProduct = "RK119";

// The journal is off here so that the timed loops run without it; countBytes turns it on for a
// single call.
const char* kWorld = R"(<world version="1">
  <time scale="0" measurementMs="0"/>
  <noise seed="1"/>
  <hooks journal="0"/>
  <models>
    <model product="RK119" modes="preset" presets="7 28" calRecordSize="65536" calRecords="11">
      <features>CalData KeyLockSetting</features>
    </model>
  </models>
  <displays><display id="1" x="0" y="0" width="1920" height="1200" gammaSize="1024" main="1"/></displays>
  <monitors><monitor serial="40000001" product="RK119" display="1" plugged="1"/></monitors>
</world>
)";

// A private world, data folder and record folder for the whole run, removed after.
struct BenchWorld {
    // The process id in the name keeps two benches running at the same time out of each other's
    // files.
    std::string folder = "/tmp/twqz-caldata-bench-" + std::to_string(::getpid());
    dev::MonitorControlUnsupportSelf control{kSerial, kProduct};
    std::string text = device_test::SampleMonitorInfo(10, 10, 1024);
    // Built with the same sizes as text and one further argument, so that BM_WriteChanged has two
    // different contents to alternate between.
    std::string changed = device_test::SampleMonitorInfo(10, 10, 1024, "u-2");

    BenchWorld()
    {
        // Creates the parent folder along with records. The environment is set next, ahead of the
        // world's installation, so that code reading the variables from then on finds the private
        // folders.
        std::filesystem::create_directories(folder + "/records");
        ::setenv("TWQZ_SIM_DIR", (folder + "/sim").c_str(), 1);
        ::setenv("TWQZ_COMMON_DATA_DIR", (folder + "/common").c_str(), 1);
        twqz::sim::World::install(folder + "/sim", kWorld);
        device_test::UseAdjustmentDataPath(folder + "/records");
    }
    ~BenchWorld()
    {
        std::error_code ec;
        // The overload with an error code reports a failed removal there instead of throwing,
        // which in a destructor would end the process.
        std::filesystem::remove_all(folder, ec);
    }

    // Bytes the library moved to and from the monitor's file store during one call of work.
    template <typename Work>
    void countBytes(benchmark::State& state, Work&& work)
    {
        // Runs work once more, outside the timed loop, with a freshly cleared journal, so the
        // counters are bytes per call and the journal's cost stays out of the times.
        auto world = twqz::sim::World::current();
        world->setJournal(true);
        world->hooks().clearJournal();
        work();
        double read = 0, written = 0;
        // Journal lines are tab-separated: time, process, function, arguments, result; the length
        // is the last argument.
        for (const std::string& line : world->hooks().journal()) {
            std::vector<std::string> fields;
            std::istringstream in(line);
            for (std::string field; std::getline(in, field, '\t');)
                fields.push_back(field);
            // A line without an arguments field is passed over, as fields[3] is read below.
            if (fields.size() < 4)
                continue;
            const bool get = fields[2] == "DxCtrlFSGetCalDataData";
            // Other functions' lines are dropped. The length is what follows the last space:
            // arguments ending in " 65536" add 65536. With no space at all, rfind gives npos, npos
            // + 1 wraps to 0 and the whole field is parsed.
            if (!get && fields[2] != "DxCtrlFSSetCalDataData")
                continue;
            (get ? read : written) += std::atof(fields[3].substr(fields[3].rfind(' ') + 1).c_str());
        }
        world->setJournal(false);
        state.counters["bytes_from_monitor"] = read;
        state.counters["bytes_to_monitor"] = written;
    }
};

// Built on first use and shared by the benchmarks until the process exits. What one benchmark
// leaves in the monitor and the files is there for the next, so those that need a known state
// write text first.
BenchWorld& world()
{
    static BenchWorld w;
    return w;
}

// The figure is the highest the whole process has reached, in kilobytes on Linux. It cannot fall,
// so a later benchmark also shows the peaks of earlier ones; run one alone to see its own.
void peakMemory(benchmark::State& state)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_kb"] = static_cast<double>(usage.ru_maxrss);
}

void BM_WriteChanged(benchmark::State& state)
{
    BenchWorld& w = world();
    bool flip = false;
    for (auto _ : state) {
        // Flipping before the write makes the first iteration write changed, the second text, and
        // so on, so consecutive writes differ.
        flip = !flip;
        benchmark::DoNotOptimize(w.control.setCALDataString(flip ? w.changed : w.text));
    }
    // Picks the text the loop did not write last: if flip ended true, changed is in place and text
    // is written. The counted call is thus a real change too.
    w.countBytes(state, [&] { w.control.setCALDataString(flip ? w.text : w.changed); });
    peakMemory(state);
}
BENCHMARK(BM_WriteChanged)->Unit(benchmark::kMillisecond);

void BM_WriteSame(benchmark::State& state)
{
    BenchWorld& w = world();
    // This untimed write puts text in place, so that each timed write repeats what is already
    // there.
    w.control.setCALDataString(w.text);
    for (auto _ : state)
        benchmark::DoNotOptimize(w.control.setCALDataString(w.text));
    w.countBytes(state, [&] { w.control.setCALDataString(w.text); });
    peakMemory(state);
}
BENCHMARK(BM_WriteSame)->Unit(benchmark::kMillisecond);

void BM_ReadFilesMatch(benchmark::State& state)
{
    BenchWorld& w = world();
    w.control.setCALDataString(w.text);
    std::string xml;
    for (auto _ : state) {
        benchmark::DoNotOptimize(w.control.getCALDataString(xml));
        // Comparing sizes is enough to notice an empty or cut-off result and costs next to nothing
        // inside the timed loop.
        if (xml.size() != w.text.size())
            state.SkipWithError("read back another text");
    }
    w.countBytes(state, [&] { w.control.getCALDataString(xml); });
    peakMemory(state);
}
BENCHMARK(BM_ReadFilesMatch)->Unit(benchmark::kMillisecond);

void BM_ReadFromMonitor(benchmark::State& state)
{
    BenchWorld& w = world();
    w.control.setCALDataString(w.text);
    // The record files are removed after the write, so that files left by that write are gone as
    // well before the first read.
    for (int i = 0; i < dev::GetRecordCount(); ++i)
        std::remove(dev::CreateExternalFilePath(kSerial, kProduct, i).c_str());
    std::string xml;
    for (auto _ : state)
        benchmark::DoNotOptimize(w.control.getCALDataString(xml));
    w.countBytes(state, [&] { w.control.getCALDataString(xml); });
    peakMemory(state);
}
BENCHMARK(BM_ReadFromMonitor)->Unit(benchmark::kMillisecond);

// ---- The floor: the same records deflated, digested and ciphered by zlib and OpenSSL alone ----------------

std::vector<unsigned char> deflate(const std::string& text)
{
    // compressBound gives the worst-case size, so the buffer is large enough even for text that
    // does not shrink. compress2 takes size as the capacity and sets it to the length used, to
    // which the vector is then cut.
    uLongf size = compressBound(text.size());
    std::vector<unsigned char> out(size);
    compress2(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()), text.size(), Z_DEFAULT_COMPRESSION);
    out.resize(size);
    return out;
}

// The zlib stream does not tell its unpacked length, so the caller has to supply it; too small a
// size makes uncompress fail.
std::string inflate(const std::vector<unsigned char>& bytes, std::size_t size)
{
    std::string out(size, '\0');
    uLongf length = size;
    uncompress(reinterpret_cast<Bytef*>(&out[0]), &length, bytes.data(), bytes.size());
    out.resize(length);
    return out;
}

// Runs AES-256 in either direction. OpenSSL reads 32 bytes from key.data() without seeing the
// string's length, so the key must hold at least that many.
std::string cipher(const std::string& key, const std::string& in, bool encipher)
{
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(context, EVP_aes_256_ecb(), nullptr, reinterpret_cast<const unsigned char*>(key.data()), nullptr,
                      encipher ? 1 : 0);
    // Padding adds 1 to 16 bytes when enciphering: 100 bytes become 112, and 96 also become 112.
    // The 32 spare bytes cover that, and the string is cut to n + last at the end.
    std::string out(in.size() + 32, '\0');
    int n = 0, last = 0;
    EVP_CipherUpdate(context, reinterpret_cast<unsigned char*>(&out[0]), &n,
                     reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size()));
    EVP_CipherFinal_ex(context, reinterpret_cast<unsigned char*>(&out[n]), &last);
    EVP_CIPHER_CTX_free(context);
    out.resize(static_cast<std::size_t>(n + last));
    return out;
}

std::string toHex(const std::string& bytes) { return tw::netagent::ToHex(bytes); }

std::string fromHex(const std::string& hex)
{
    std::string bytes;
    tw::netagent::FromHex(hex, bytes);
    return bytes;
}

// Holds the input of the floor benchmarks: the text split into records by the agent's own
// function, and the agent's own key, so the floor handles the same pieces as the agent.
struct FloorRecords {
    std::vector<std::string> texts;
    std::string key;
    FloorRecords()
    {
        // Calling world() first makes sure the environment points at the private folders before
        // the key is looked up in the agent's data folder.
        BenchWorld& w = world();
        for (int i = 0; i < dev::GetRecordCount(); ++i)
            texts.push_back(dev::CreateRecordsXMLStringByCALDataXMLString(w.text, static_cast<unsigned>(i)));
        key = tw::netagent::InstallationKey::get(dev::AgentDataFolder());
    }
};

void BM_FloorWrite(benchmark::State& state)
{
    // Static, so splitting the text and fetching the key happen once, before the loop, and are not
    // timed.
    static FloorRecords r;
    for (auto _ : state) {
        for (const std::string& text : r.texts) {
            unsigned char digest[32];
            EVP_Digest(text.data(), text.size(), digest, nullptr, EVP_sha256(), nullptr);
            benchmark::DoNotOptimize(deflate(text));                             // the monitor's payload
            // Hex doubles the ciphertext before it is compressed: a 1000-byte record is padded to
            // 1008 bytes and becomes 2016 characters.
            benchmark::DoNotOptimize(deflate(toHex(cipher(r.key, text, true)))); // the file's payload
        }
    }
    peakMemory(state);
}
BENCHMARK(BM_FloorWrite)->Unit(benchmark::kMillisecond);

void BM_FloorRead(benchmark::State& state)
{
    static FloorRecords r;
    std::vector<std::vector<unsigned char>> files;
    // The hex length of each record is kept beside its compressed bytes because inflate needs it.
    std::vector<std::size_t> hexSizes;
    for (const std::string& text : r.texts) {
        const std::string hex = toHex(cipher(r.key, text, true));
        files.push_back(deflate(hex));
        hexSizes.push_back(hex.size());
    }
    for (auto _ : state) {
        for (std::size_t i = 0; i < files.size(); ++i) {
            // Undoes BM_FloorWrite's file payload in reverse order: inflate, hex to bytes,
            // decipher. The digest is then taken over the plain text, as it is when writing.
            const std::string plain = cipher(r.key, fromHex(inflate(files[i], hexSizes[i])), false);
            unsigned char digest[32];
            EVP_Digest(plain.data(), plain.size(), digest, nullptr, EVP_sha256(), nullptr);
            benchmark::DoNotOptimize(digest);
        }
    }
    peakMemory(state);
}
BENCHMARK(BM_FloorRead)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
