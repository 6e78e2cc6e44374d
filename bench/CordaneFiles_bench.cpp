// Saving and opening a fully populated Cordane configuration file: every
// expansion module, all 64 zones, 65 users, radio sensors and remote controls
// with their keys, reaction and control links, phone numbers and holidays.
// Besides the reader alone, the pane's own open road (the presentation store,
// the pane's caching client with its validation); then hostile files: a zones
// block of N records and a megabyte of zones blocks.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "CaCordane/Files/Files.h"
#include "CaCordane/Files/FilesSample.h"
#include "CaCordane/IO.h"
#include "CaCordane/Presentation/Pane.h"
#include "Frameworks/Core/Rtl/ByteOrder.h"
#include "Frameworks/Presentation/Catalogue.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Objects.h"
#include "Native/Cordane/Application/Cordane.h"
#include "Testing/DeviceModelStore.h"
#include "Testing/FileTemplateModel.h"
#include "Testing/MainThreadPump.h"

namespace {

using namespace Vek;

struct TCordaneFilePane {
    TCordaneFilePane() { RegisterCordaneFileBlocks(); }
    Testing::TDeviceModelStore Model{true, &RegisterCordaneMetadata};
    TVfhCordane* Panel = Model.InTransaction([&] { return TVfhCordane::Create(&Model.Client); });
    TVfhCaFileModelContext Context{Model.Client, *Panel};
};

std::unique_ptr<TCordaneFilePane> PopulatedCordane()
{
    RegisterCordaneModel();
    auto pane = std::make_unique<TCordaneFilePane>();
    pane->Model.InTransaction([&] { CordaneFileSample::Fill(pane->Model.Client, pane->Panel); });
    return pane;
}

const TVfhCaFileBytes& PopulatedFile()
{
    static const TVfhCaFileBytes file = [] {
        TVfhCaFileBytes bytes;
        TVfhCaFileWriter::WriteToBytes(PopulatedCordane()->Context, bytes);
        return bytes;
    }();
    return file;
}

void BM_CordaneFileSave(benchmark::State& state)
{
    const std::unique_ptr<TCordaneFilePane> pane = PopulatedCordane();
    TVfhCaFileBytes file;
    for (auto _ : state) {
        TVfhCaFileWriter::WriteToBytes(pane->Context, file);
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_CordaneFileSave)->Unit(benchmark::kMillisecond);

// Into a new panel's pane, as opening a file does; making the pane is not timed.
void BM_CordaneFileOpen(benchmark::State& state)
{
    const TVfhCaFileBytes& file = PopulatedFile();
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<TCordaneFilePane>();
        state.ResumeTiming();
        TVfhCaFileReader(file).ReadInto(target->Context);
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_CordaneFileOpen)->Unit(benchmark::kMillisecond);

// The main form's presentation store, where the window's panes live.
struct TWindow {
    Testing::TMainThreadPump Pump;
    TVfcStorage Presentation{BuildPresentationCatalogue()};
    TVfcStorageClient Server{Presentation, TVfcStorageAbstractClient::vfcClientReacting};
    TVfcStorageClient Renderer{Presentation, TVfcStorageAbstractClient::vfcClientNotifiedAfterCommit};
    std::unique_ptr<TVpsMainForm> MainForm =
        VfcInTransaction(Server, [&] { return std::make_unique<TVpsMainForm>(Server); });

    TWindow() { RegisterCordane(); }
    ~TWindow()
    {
        VfcInTransaction(Server, [&] { MainForm.reset(); });
    }
    // The open road of the main form: a pane made for the file's device and
    // the file read into it; answers the pane's validation messages.
    int Open(const TVfhCaFileBytes& bytes)
    {
        std::unique_ptr<TVfhSoCaDevicePane> pane = VfcInTransaction(Server, [&] {
            return TVfhSoCaDevicePane::OpenByContent(*MainForm->Application(), bytes, "bench.dlc", false);
        });
        const int messages = pane->Client().ValidationTree()->MessageCount();
        VfcInTransaction(Server, [&] { pane.reset(); });
        return messages;
    }
};

// One window for the whole run, as the program has; it stays to the end.
TWindow& Window()
{
    static TWindow* const window = new TWindow;
    return *window;
}

// The whole open road of the window: making the pane, reading the file into
// it and dropping it again.
void BM_CordanePaneOpen(benchmark::State& state)
{
    const TVfhCaFileBytes& file = PopulatedFile();
    TWindow& window = Window();
    int messages = 0;
    for (auto _ : state) messages = window.Open(file);
    state.counters["bytes"] = static_cast<double>(file.size());
    state.counters["messages"] = messages;
}
BENCHMARK(BM_CordanePaneOpen)->Unit(benchmark::kMillisecond);

// The memory image of the populated configuration read into a new pane, as
// the end of a read from the panel does: parsed in one transaction of the
// pane's client. Making and dropping the pane are not timed.
void BM_CordanePaneImageParse(benchmark::State& state)
{
    RegisterCordaneIO();
    std::vector<std::uint8_t> image(6882);  // a Cordane memory image
    {
        const std::unique_ptr<TCordaneFilePane> source = PopulatedCordane();
        TVfhCordaneIOMemorymapGenerator::Generate(&source->Model.Client, source->Panel, image);
    }
    TWindow& window = Window();
    int messages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<TVfhSoCaDevicePane> pane = VfcInTransaction(window.Server, [&] {
            return TVfhSoCaDevicePane::Create<TVfhSoCaCordanePane>(*window.MainForm->Application(), 0);
        });
        auto& cordane = static_cast<TVfhSoCaCordanePane&>(*pane);
        state.ResumeTiming();
        VfcInTransaction(pane->Client(), [&] { cordane.LoadMemoryImage(image); });
        state.PauseTiming();
        messages = pane->Client().ValidationTree()->MessageCount();
        VfcInTransaction(window.Server, [&] { pane.reset(); });
        state.ResumeTiming();
    }
    state.counters["messages"] = messages;
}
BENCHMARK(BM_CordanePaneImageParse)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- hostile files

// One zones block (id 24, version 2) of `records` records, zones 1..64 again
// and again in groups 1..4.
void AppendZonesBlock(TVfhCaFileBytes& body, std::size_t records)
{
    const std::size_t header = body.size();
    body.resize(header + TVfhCaFile::BlockHeaderSize, 0);
    StoreLE32(&body[header], 24);
    StoreLE32(&body[header + 4], 2);
    auto put32 = [&](std::uint32_t v) {
        std::uint8_t raw[4];
        StoreLE32(raw, v);
        body.insert(body.end(), raw, raw + 4);
    };
    for (std::size_t i = 0; i < records; ++i) {
        put32(static_cast<std::uint32_t>(1 + i % 64));
        const std::string name = "Z" + std::to_string(i % 1000);
        put32(static_cast<std::uint32_t>(name.size()));
        for (char c : name) body.insert(body.end(), {static_cast<std::uint8_t>(c), 0});
        put32(static_cast<std::uint32_t>(1 + i % 4));
        body.insert(body.end(), {2, 0});  // an ordinary burglary zone
    }
    StoreLE32(&body[header + 8], static_cast<std::uint32_t>(body.size() - header - TVfhCaFile::BlockHeaderSize));
}

// The populated configuration's blocks with the crafted ones after them.
TVfhCaFileBytes Crafted(std::size_t records, std::size_t blocks)
{
    TVfhCaFileBytes file = FileTesting::OpenPlain(PopulatedFile());
    for (std::size_t b = 0; b < blocks; ++b) AppendZonesBlock(file, records);
    return FileTesting::SealPlain(std::move(file));
}

// Opening a file whose zones block holds N records; the counter tells
// whether the file was refused.
void BM_CordaneZoneRecords(benchmark::State& state)
{
    const TVfhCaFileBytes file = Crafted(static_cast<std::size_t>(state.range(0)), 1);
    TWindow& window = Window();
    int refused = 0;
    for (auto _ : state) {
        try {
            window.Open(file);
            refused = 0;
        } catch (const Exception&) {
            refused = 1;
        }
    }
    state.counters["bytes"] = static_cast<double>(file.size());
    state.counters["refused"] = refused;
}
BENCHMARK(BM_CordaneZoneRecords)->Arg(64)->Arg(6400)->Arg(64000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A megabyte of zones blocks of 64 records each, one after another.
void BM_CordaneZoneBlocksMegabyte(benchmark::State& state)
{
    const TVfhCaFileBytes one = Crafted(64, 1);
    const std::size_t blockSize = one.size() - PopulatedFile().size();
    const TVfhCaFileBytes file = Crafted(64, (std::size_t(1) << 20) / blockSize);
    TWindow& window = Window();
    int refused = 0;
    for (auto _ : state) {
        try {
            window.Open(file);
            refused = 0;
        } catch (const Exception&) {
            refused = 1;
        }
    }
    state.counters["bytes"] = static_cast<double>(file.size());
    state.counters["refused"] = refused;
}
BENCHMARK(BM_CordaneZoneBlocksMegabyte)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
