// Runs a fuzz target over inputs without the fuzzer: each file named on the
// command line, and each file of each folder named (in name order; names
// beginning with a dot are passed over, and a missing folder counts as
// empty). A finding of the sanitizers ends the program as it would end the
// fuzzer; otherwise it reports how many inputs ran.

#include "FuzzSupport.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

void Collect(const fs::path& path, std::vector<fs::path>& inputs)
{
    if (fs::is_directory(path)) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(path)) {
            if (entry.path().filename().string().front() != '.' && fs::is_regular_file(entry.path()))
                files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        inputs.insert(inputs.end(), files.begin(), files.end());
    } else if (fs::is_regular_file(path)) {
        inputs.push_back(path);
    } else if (fs::exists(path)) {
        std::fprintf(stderr, "%s: neither a file nor a folder\n", path.c_str());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i)
        Collect(argv[i], inputs);
    ardofuzz::Init();
    for (const fs::path& input : inputs) {
        std::ifstream in(input.string(), std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (!in.eof() && in.fail()) {
            std::fprintf(stderr, "%s: cannot be read\n", input.c_str());
            return 1;
        }
        std::fprintf(stderr, "Running %s (%zu bytes)\n", input.c_str(), bytes.size());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::printf("%zu inputs ran without a finding\n", inputs.size());
    return 0;
}
