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
//
// A panel no factory image is kept for (the radio panels) takes "-" for the
// resource: its memory starts erased, and a written configuration fills it.
//
// A monitoring receiver (37, 261, 263, 264) answers in its place, holding what
// a receiver in service would (five accounts, its own address and server
// port, a bridge account), and keeps in the file, as text, what it holds and
// every receiver command a write sent it:
//
//   vek_simulated_panel receiver <receiver type> <state file>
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
#include "Native/Conventional/Application/Descriptors.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/SimulatedCarvex.h"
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

std::string Hex(const std::vector<std::uint8_t>& bytes)
{
    std::string text;
    char two[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02X ", b);
        text += two;
    }
    return text;
}

// What the receiver holds, then the receiver commands it took, oldest first.
std::string ReceiverState(const Vek::Testing::TSimulatedCarvexLine& line)
{
    const auto& receiver = line.Receiver;
    std::string text = "accounts:";
    for (const auto& a : receiver.AccountRecords()) {
        char number[8];
        std::snprintf(number, sizeof number, " %04X", a.Number);
        text += number;
    }
    char bridge[8];
    std::snprintf(bridge, sizeof bridge, "%04X", receiver.BridgeAccount());
    text += std::string("\nsettings: ") + Hex(receiver.ReceiverSettings()) + "\nbridge: " + Hex(receiver.BridgeSettings()) +
            "\nbridge account: " + bridge + "\nphones:";
    for (const std::string& phone : receiver.PhoneNumbers()) text += " [" + phone + "]";
    text += "\ncommands:\n";
    for (const auto& request : line.Specific()) text += "  " + Hex(request) + "\n";
    return text;
}

int RunReceiver(std::uint16_t type, const char* path)
{
    using namespace Vek::Testing;
    TSimulatedCarvexLine line(type);
    std::vector<TSimulatedCarvex::TAccount> accounts;
    for (std::uint8_t i = 1; i <= 5; ++i) {
        accounts.push_back(TSimulatedCarvex::Account(std::uint16_t(0x0100 + i), {1, 2, 3, 4, 5, i}));
        accounts.back().Phone1 = "+7900111220" + std::to_string(i);
    }
    line.Receiver.SetAccountRecords(accounts);
    // Address 56.0.0.5, server port 30002.
    line.Receiver.SetReceiverSettings({4, 4, 56, 0, 0, 5, 26, 2, 0x32, 0x75});
    line.Receiver.SetBridgeSettings({1, 1, 0, 5, 1, 1});
    line.Receiver.SetBridgeAccount(0x0777);
    line.Receiver.SetupMode = true;
    line.Start();
    std::printf("%s\n", line.Pty.SlavePath().c_str());
    std::fflush(stdout);
    std::string kept;
    while (!Stopping) {
        if (std::string state = ReceiverState(line); state != kept) {
            const std::vector<std::uint8_t> bytes(state.begin(), state.end());
            Keep(bytes, path);
            kept = std::move(state);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    line.Stop();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace Vek;
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <device type> <factory image resource> <image file>\n"
                     "       %s receiver <receiver type> <state file>\n",
                     argv[0], argv[0]);
        return 2;
    }
    RegisterWorkbenchUI();
    std::signal(SIGINT, &Stop);
    std::signal(SIGTERM, &Stop);
    if (std::string(argv[1]) == "receiver") return RunReceiver(std::uint16_t(std::strtoul(argv[2], nullptr, 10)), argv[3]);
    const auto type = static_cast<std::uint16_t>(std::strtoul(argv[1], nullptr, 10));
    std::vector<std::uint8_t> factory;
    if (std::string(argv[2]) == "-") {
        // A panel no factory image is kept for (the radio panels): erased
        // memory of its size, to be written a configuration first.
        TDevicePaneDescriptor entry;
        if (!TVfhSoDevicePaneFactory::Instance()->FindByDeviceType(type, entry) || !entry.Descriptor) {
            std::fprintf(stderr, "no panel of type %u\n", unsigned(type));
            return 2;
        }
        factory.assign(entry.Descriptor->GetMemorySize(), 0xFF);
    } else {
        const auto resource = VfhMemoryMapResource(argv[2]);
        factory.assign(resource.begin(), resource.end());
    }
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
