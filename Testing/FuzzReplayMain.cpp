// Replays a fuzz target's seed corpus, then a bounded number of random mutations
// of it, so the normal test run exercises every parser of untrusted bytes.
// Usage: vek_fuzz_replay <target> <corpus dir> [mutations]
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "Testing/FuzzReplay.h"

namespace {

// Applies one to four random edits to its own copy, so the corpus entry it was called with stays
// as it is for later rounds. Insertion also works on an empty input; the other edits leave an
// empty input alone.
std::vector<uint8_t> Mutate(std::vector<uint8_t> in, std::mt19937& rng)
{
    std::uniform_int_distribution<int> kind(0, 5);
    std::uniform_int_distribution<int> byte(0, 255);
    int steps = 1 + static_cast<int>(rng() % 4);
    for (int s = 0; s < steps; ++s) {
        // Read anew in each step, because cutting, inserting and erasing change the size that
        // bounds the next position.
        size_t n = in.size();
        switch (kind(rng)) {
        case 0: if (n) in[rng() % n] = static_cast<uint8_t>(byte(rng)); break;
        case 1: if (n) in[rng() % n] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
        // The remainder is at most n - 1, so this can only shorten the input, down to nothing.
        case 2: if (n) in.resize(rng() % n); break;
        // There are n + 1 places for a new byte, the one behind the last byte included.
        case 3: in.insert(in.begin() + (n ? rng() % (n + 1) : 0), static_cast<uint8_t>(byte(rng))); break;
        case 4: if (n) in.erase(in.begin() + rng() % n); break;
        case 5: {
            // Interesting length-like values overwrite a 16- or 32-bit field.
            static const uint32_t values[] = {0, 1, 0x7F, 0x80, 0xFF, 0xFFFF, 0x7FFFFFFF, 0xFFFFFFFF};
            if (n >= 4) {
                // The last start that leaves room for four bytes is n - 4; with n = 4 the
                // remainder is 0.
                size_t at = rng() % (n - 3);
                uint32_t v = values[rng() % 8];
                // Low byte first: 0x7FFFFFFF is stored as FF FF FF 7F. A 16-bit field at the same
                // place reads FFFF.
                for (int i = 0; i < 4; ++i) in[at + i] = static_cast<uint8_t>(v >> (8 * i));
            }
            break;
        }
        }
    }
    return in;
}

} // namespace

int main(int argc, char** argv)
{
    const Vek::Testing::TFuzzTarget* target = nullptr;
    // The test of argc keeps argv[1] from being read when no target was named; the target then
    // stays null and the usage text lists the names.
    for (std::size_t i = 0; argc > 1 && i < Vek::Testing::FuzzTargetCount; ++i) {
        if (std::strcmp(Vek::Testing::FuzzTargets[i].Name, argv[1]) == 0) target = &Vek::Testing::FuzzTargets[i];
    }
    if (!target) {
        std::fprintf(stderr, "usage: %s <target> <corpus dir> [mutations]\ntargets:\n", argv[0]);
        for (std::size_t i = 0; i < Vek::Testing::FuzzTargetCount; ++i) {
            std::fprintf(stderr, "  %s\n", Vek::Testing::FuzzTargets[i].Name);
        }
        return 2;
    }
    std::vector<std::vector<uint8_t>> corpus;
    if (argc > 2 && std::filesystem::is_directory(argv[2])) {
        for (const auto& e : std::filesystem::directory_iterator(argv[2])) {
            if (!e.is_regular_file()) continue;
            std::ifstream f(e.path(), std::ios::binary);
            corpus.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        }
    }
    // Without seeds one empty input stands in, so the target still runs on zero bytes and the
    // remainder by corpus.size() below never divides by zero.
    if (corpus.empty()) corpus.emplace_back();
    long mutations = argc > 3 ? std::atol(argv[3]) : 4000;

    for (const auto& input : corpus) target->Run(input.data(), input.size());

    // The fixed seed repeats the same sequence of numbers in each run, so with the same corpus
    // order and count a failing input comes up again.
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> byte(0, 255);
    for (long i = 0; i < mutations; ++i) {
        std::vector<uint8_t> input;
        // Every eighth input is random bytes, 0 to 511 of them, independent of the corpus: of the
        // default 4000 inputs 500 are made so and 3500 are mutated seeds.
        if (i % 8 == 7) {
            input.resize(rng() % 512);
            for (auto& b : input) b = static_cast<uint8_t>(byte(rng));
        } else {
            input = Mutate(corpus[rng() % corpus.size()], rng);
        }
        target->Run(input.data(), input.size());
    }
    std::printf("%zu seeds and %ld mutations replayed\n", corpus.size(), mutations);
    return 0;
}
