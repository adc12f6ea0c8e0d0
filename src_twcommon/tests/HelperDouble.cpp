// Stands in for the profile helper tool: writes its arguments to a file, prints a path in pieces, exits as told.
//
//   TWCOMMON_DOUBLE_ARGS    file that receives argv[1..], one a line
//   TWCOMMON_DOUBLE_OUTPUT  text written to standard output
//   TWCOMMON_DOUBLE_CHUNK   bytes per piece (each flushed, with a pause between)
//   TWCOMMON_DOUBLE_STATUS  exit status
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

} // namespace

int main(int argc, char** argv)
{
    if (const std::string path = env("TWCOMMON_DOUBLE_ARGS"); !path.empty()) {
        if (FILE* f = std::fopen(path.c_str(), "w")) {
            for (int i = 1; i < argc; ++i)
                std::fprintf(f, "%s\n", argv[i]);
            std::fclose(f);
        }
    }
    const std::string output = env("TWCOMMON_DOUBLE_OUTPUT");
    const std::string chunkText = env("TWCOMMON_DOUBLE_CHUNK");
    const std::size_t chunk = chunkText.empty() ? output.size() : std::strtoul(chunkText.c_str(), nullptr, 10);
    for (std::size_t at = 0; at < output.size(); at += chunk ? chunk : output.size()) {
        std::fwrite(output.data() + at, 1, std::min(chunk ? chunk : output.size(), output.size() - at), stdout);
        std::fflush(stdout);
        ::usleep(2000);
    }
    return std::atoi(env("TWCOMMON_DOUBLE_STATUS").c_str());
}
