// A simulated control panel on a pseudo-terminal, for trying the program by
// hand: it prints the line's path (give it to the program through
// VEK_SERIAL_PORTS), answers until interrupted, and keeps the panel's memory
// image in a file whenever it changes, so that what a write left in the
// panel can be looked at. VEK_SIMULATED_BYTES_PER_SECOND slows its line down.
//
// An image file that already exists (of the image's size) is the panel's
// memory at start, so a panel can be seeded by writing bytes into it. SIGUSR1
// loads the file again: bytes poked into it and signalled stand for a change
// made at the panel's keypad between connections. VEK_SIMULATED_SERIAL gives
// the panel another serial ("00:0C:18:AB:01:FF", in the program's byte order),
// for a second panel beside the first.
//
//   vek_simulated_panel <device type> <factory image resource> <image file>
//   vek_simulated_panel 48 Vek.Hardware.Application.MemoryMaps.Elvost /tmp/elvost.bin
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Frameworks/Hardware/Native/Conventional/Management/Definitions.h"
#include "Native/Conventional/Application/MemoryLayout.h"
#include "Testing/SimulatedPanelLine.h"
#include "UI/Registration.h"

namespace {

volatile std::sig_atomic_t Stopping = 0;
volatile std::sig_atomic_t Reloading = 0;
void Stop(int) { Stopping = 1; }
void Reload(int) { Reloading = 1; }

// The file's bytes when it holds an image of the size; nothing otherwise.
std::vector<std::uint8_t> Load(const char* path, std::size_t size)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<std::uint8_t> image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (image.size() != size) image.clear();
    return image;
}

void Keep(const std::vector<std::uint8_t>& image, const char* path)
{
    const std::string temporary = std::string(path) + ".tmp";
    std::ofstream(temporary, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    std::rename(temporary.c_str(), path);
}

} // namespace

int main(int argc, char** argv)
{
    using namespace Vek;
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <device type> <factory image resource> <image file>\n", argv[0]);
        return 2;
    }
    RegisterWorkbenchUI();
    const auto type = static_cast<std::uint16_t>(std::strtoul(argv[1], nullptr, 10));
    const auto factory = VfhMemoryMapResource(argv[2]);
    if (factory.empty()) {
        std::fprintf(stderr, "no image resource named %s\n", argv[2]);
        return 2;
    }
    Testing::TSimulatedPanelLine line(type, factory.size());
    line.AnswerProbes = true;
    // A slow line, to watch a job's progress or break it off by hand.
    if (const char* rate = std::getenv("VEK_SIMULATED_BYTES_PER_SECOND")) line.BytesPerSecond = std::atof(rate);
    if (const char* serial = std::getenv("VEK_SIMULATED_SERIAL")) {
        if (ParseMacAddress(line.Device.Serial, serial) != vfhMacParsed) {
            std::fprintf(stderr, "VEK_SIMULATED_SERIAL is six hex bytes joined by colons, not %s\n", serial);
            return 2;
        }
        line.ProbeDevice.Serial = line.Device.Serial;
    }
    if (auto seeded = Load(argv[3], factory.size()); !seeded.empty())
        line.Panel.SetImage(seeded);
    else
        line.Panel.SetImage({factory.begin(), factory.end()});
    line.Start();
    std::printf("%s\n", line.Path().c_str());
    std::fflush(stdout);
    std::signal(SIGINT, &Stop);
    std::signal(SIGTERM, &Stop);
    std::signal(SIGUSR1, &Reload);
    std::vector<std::uint8_t> kept;
    while (!Stopping) {
        if (Reloading) {
            Reloading = 0;
            if (auto image = Load(argv[3], factory.size()); !image.empty()) {
                line.Panel.SetImage(image);
                kept = std::move(image);
            } else {
                std::fprintf(stderr, "%s holds no image of %zu bytes; the panel keeps its own\n", argv[3],
                             factory.size());
            }
        }
        if (auto image = line.Panel.Image(); image != kept) {
            Keep(image, argv[3]);
            kept = std::move(image);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    line.Stop();
    return 0;
}
