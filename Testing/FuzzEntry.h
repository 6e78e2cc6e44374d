#pragma once
// The entry of a fuzz target: libFuzzer's own name where the target is a
// fuzzer of its own, and a name of the target's own where one program replays
// every target (VEK_FUZZ_REPLAY), so that the targets' files can be compiled
// together. The file gives the parameters:
//   VEK_FUZZ_ENTRY(Parsing_fuzz)(const uint8_t* data, size_t size) { ... }
#include <cstddef>
#include <cstdint>

#ifdef VEK_FUZZ_REPLAY
#define VEK_FUZZ_ENTRY(target) extern "C" int VekFuzzTarget_##target
#else
#define VEK_FUZZ_ENTRY(target) extern "C" int LLVMFuzzerTestOneInput
#endif
