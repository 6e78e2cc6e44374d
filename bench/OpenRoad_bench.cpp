// The main form's open road before the model is touched: refusing a file too
// large for any configuration, and recognising a configuration file (its
// bytes deciphered once for the check and the reading together, where the
// check used to decipher a copy of its own first).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "Application/Files/Template.h"
#include "CaCordane/Files/Files.h"
#include "CaCordane/Files/FilesSample.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Native/Cordane/Application/Cordane.h"
#include "Presentation/MainForm.h"
#include "Testing/DeviceModelStore.h"

namespace {

using namespace Vek;

// A sparse file of 100 MB: nothing to read from the disk, all to copy.
void BM_OpenRoadRefusesAFileOverTheCap(benchmark::State& state)
{
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "vek-open-road-100mb.dlc";
    {
        std::ofstream out(file, std::ios::binary);
        out.seekp(100 << 20);
        out.put('\0');
    }
    TVfcByteDynArray bytes;
    for (auto _ : state) {
        try {
            TVfhDelmaroMainForm::ReadWholeFile(file.string(), bytes);
            state.SkipWithError("the file was read");
        } catch (const Exception&) {
        }
        benchmark::DoNotOptimize(bytes.data());
    }
    std::filesystem::remove(file);
}
BENCHMARK(BM_OpenRoadRefusesAFileOverTheCap)->Unit(benchmark::kMicrosecond);

TVfhCaFileBytes PopulatedCordaneFile()
{
    RegisterCordaneModel();
    RegisterCordaneFileBlocks();
    Testing::TDeviceModelStore model{true, &RegisterCordaneMetadata};
    TVfhCordane* panel = model.InTransaction([&] { return TVfhCordane::Create(&model.Client); });
    model.InTransaction([&] { CordaneFileSample::Fill(model.Client, panel); });
    TVfhCaFileModelContext context{model.Client, *panel};
    TVfhCaFileBytes file;
    TVfhCaFileWriter::WriteToBytes(context, file);
    return file;
}

// The road as it was: a checked copy, then the reader's own.
void BM_OpenRoadConfigurationCheckedThenRead(benchmark::State& state)
{
    const TVfhCaFileBytes file = PopulatedCordaneFile();
    for (auto _ : state) {
        if (!TVfhCaFileReader::IsConfigurationFile(file)) state.SkipWithError("no configuration");
        TVfhCaFileReader reader(file);
        benchmark::DoNotOptimize(reader.GetDeviceType());
    }
    state.counters["bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_OpenRoadConfigurationCheckedThenRead)->Unit(benchmark::kMicrosecond);

// The road as it is.
void BM_OpenRoadConfigurationReadOnce(benchmark::State& state)
{
    const TVfhCaFileBytes file = PopulatedCordaneFile();
    for (auto _ : state) {
        std::unique_ptr<TVfhCaFileReader> reader = TVfhCaFileReader::TryCreate(file);
        if (!reader) state.SkipWithError("no configuration");
        benchmark::DoNotOptimize(reader->GetDeviceType());
    }
    state.counters["bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_OpenRoadConfigurationReadOnce)->Unit(benchmark::kMicrosecond);

} // namespace
