// The Quendral panel's 1485-byte image: generating and parsing that of a full
// model (eight zones, four users with phones, eight GSM and six call-back
// numbers, both SIM cards with their servers), and reading it from a
// simulated panel on a pseudo-terminal paced like a 115200-baud line (8N1:
// 11,520 bytes/s). The read's counter "ratio" is its measured time over the
// line time of every byte that crossed the line meanwhile; 1.0 would mean the
// controller and the framework add nothing to the line time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "Application/IOController.h"
#include "CaQuendral/IO.h"
#include "CaQuendral/QuendralSample.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/Local.h"
#include "Native/Quendral/Application/Quendral.h"
#include "Testing/DeviceModelStore.h"
#include "Testing/MainThreadPump.h"
#include "Testing/SimulatedPanelLine.h"
#include "Testing/QuietJobs.h"

namespace {

using namespace Vek;
using namespace Vek::Testing;

constexpr double QuendralLineBytesPerSecond = 115200.0 / 10;

struct TQuendralPane {
    TDeviceModelStore Model{true, &RegisterQuendralMetadata};
    TVfhQuendral* Panel = Model.InTransaction([&] { return TVfhQuendral::Create(&Model.Client); });
};

// Every place of the image taken.
std::unique_ptr<TQuendralPane> FullQuendral()
{
    RegisterQuendralModel();
    auto pane = std::make_unique<TQuendralPane>();
    TVfcStorageAbstractClient* c = &pane->Model.Client;
    TVfhQuendral* p = pane->Panel;
    pane->Model.InTransaction([&] {
        QuendralSample::Fill(c, p);
        TVfhQuendralZone::Create(c, 7, 8, "Склад", p);
        for (std::int32_t id : {2, 4}) TVfhQuendralUser::Create(c, id, "", p)->PhoneNumber->Number = "7900555000" + std::to_string(id);
        for (std::int32_t id : {1, 3, 4, 6, 8}) {
            auto* number = c->AddInstance(TVfhNativeDeviceItem::Create<TVfhQuendralPhoneNumberGsm>(c, id, p));
            number->Number = "+7911000000" + std::to_string(id);
        }
        for (std::int32_t id : {2, 3, 4, 5}) {
            auto* number = c->AddInstance(TVfhNativeDeviceItem::Create<TVfhQuendralPhoneNumberCallback>(c, id, p));
            number->Number = "812555000" + std::to_string(id);
        }
    });
    return pane;
}

std::vector<std::uint8_t> FullImage()
{
    std::vector<std::uint8_t> image(VfhQuendralImage::ImageSize);
    const std::unique_ptr<TQuendralPane> source = FullQuendral();
    TVfhCaQuendralIOMemorymapGenerator::Generate(&source->Model.Client, source->Panel, image);
    return image;
}

void BM_QuendralImageGenerate(benchmark::State& state)
{
    const std::unique_ptr<TQuendralPane> pane = FullQuendral();
    std::vector<std::uint8_t> image(VfhQuendralImage::ImageSize);
    for (auto _ : state) {
        TVfhCaQuendralIOMemorymapGenerator::Generate(&pane->Model.Client, pane->Panel, image);
        benchmark::DoNotOptimize(image.data());
    }
}
BENCHMARK(BM_QuendralImageGenerate)->Unit(benchmark::kMicrosecond);

// Into a new panel's pane, as reading a panel does the first time; making
// the pane is not timed.
void BM_QuendralImageParseNew(benchmark::State& state)
{
    const std::vector<std::uint8_t> image = FullImage();
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<TQuendralPane>();
        state.ResumeTiming();
        target->Model.InTransaction(
            [&] { TVfhCaQuendralIOMemorymapParser::Parse(&target->Model.Client, target->Panel, image); });
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_QuendralImageParseNew)->Unit(benchmark::kMillisecond);

// Again into the pane that already holds it, as a second read does.
void BM_QuendralImageParseAgain(benchmark::State& state)
{
    const std::unique_ptr<TQuendralPane> pane = FullQuendral();
    std::vector<std::uint8_t> image(VfhQuendralImage::ImageSize);
    TVfhCaQuendralIOMemorymapGenerator::Generate(&pane->Model.Client, pane->Panel, image);
    for (auto _ : state)
        pane->Model.InTransaction(
            [&] { TVfhCaQuendralIOMemorymapParser::Parse(&pane->Model.Client, pane->Panel, image); });
}
BENCHMARK(BM_QuendralImageParseAgain)->Unit(benchmark::kMillisecond);

void BM_QuendralRead(benchmark::State& state)
{
    SetJobDiagnosticWriter(&Vek::Testing::IgnoreDiagnostic);
    RegisterLocalConnectionClasses();
    std::uint64_t failed = 0;
    double elapsed = 0;
    std::uint64_t lineBytes = 0;
    {
        TMainThreadPump pump;
        TSimulatedPanelLine line(265, VfhQuendralImage::ImageSize);
        line.Panel.SetImage(FullImage());
        line.BytesPerSecond = QuendralLineBytesPerSecond;
        line.Start();
        const std::unique_ptr<TQuendralPane> pane = FullQuendral();
        bool connected = false, finished = false, imageOk = false;
        {
            TVfhCaDeviceIOController controller(&pane->Model.Client, pane->Panel);
            controller.OnNotify = [&](TVfhCaDeviceIOControllerJob*, std::uint8_t kind,
                                      const TVfhCaDeviceIONotifyValue& v) {
                if (kind == vfhNotifyConnected) connected = true;
                if (kind == vfhNotifyImage && !v.Image.empty()) {
                    imageOk = v.Image.size() == VfhQuendralImage::ImageSize;
                    // Loaded as the pane loads it, inside the timed read.
                    pane->Model.InTransaction([&] {
                        TVfhCaQuendralIOMemorymapParser::Parse(&pane->Model.Client, pane->Panel, v.Image);
                    });
                }
                if (kind == vfhNotifyFinished) finished = true;
            };
            TVfhCaQuendralIOJobConnection::Create(&controller, line.PortNumber());
            if (!pump.PumpUntil([&] { return connected; })) {
                state.SkipWithError("no connection");
                return;
            }
            for (auto _ : state) {
                finished = imageOk = false;
                const std::uint64_t bytesBefore = line.LineBytes();
                const auto begin = std::chrono::steady_clock::now();
                TVfhCaDeviceIOControllerJobGetSettings::Create(&controller);
                pump.PumpUntil([&] { return finished; }, std::chrono::seconds(60));
                elapsed += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
                lineBytes += line.LineBytes() - bytesBefore;
                if (!imageOk) ++failed;
            }
        }
        TVfhCaDeviceIOManager::FreeInstance();
        line.Stop();
    }
    SetJobDiagnosticWriter(nullptr);
    const double bound = double(lineBytes) / QuendralLineBytesPerSecond;
    state.counters["line_bytes"] = double(lineBytes) / double(state.iterations());
    state.counters["bound_ms"] = bound * 1000 / double(state.iterations());
    state.counters["ratio"] = elapsed / bound;
    if (failed) state.SkipWithError("a read failed");
}
BENCHMARK(BM_QuendralRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
