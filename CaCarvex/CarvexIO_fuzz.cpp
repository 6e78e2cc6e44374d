// Feeds arbitrary receiver replies through the settings read's decoders and
// into the model (the read applied to a store, then the write's records built
// from it), and arbitrary remote configuration files through the transit
// write's checks. Nothing may crash or fail an assertion; refusals are fine.
//
// Byte 0 even: a settings read. Bytes 1 to 4 are the lengths of the bridge
// settings descriptors, the outgoing-number reply (0x3D, after its header),
// the initial settings descriptors and the call-statistics records, bytes 5
// and 6 the bridge account, then those parts in order, then account replies
// (0x39, after their headers), each a length byte and its bytes.
// Byte 0 odd: a remote configuration file; with bit 1 set the rest is a
// type, an account and an image that the harness makes into a valid file.
#include <cstdlib>
#include <memory>
#include <vector>

#include "CaCarvex/IO.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Native/Carvex/Application/Carvex.h"
// Header only: the store of the device model, without the test fixtures' library.
#include "Testing/DeviceModelStore.h"
#include "Testing/FuzzFeed.h"
#include "Testing/FuzzEntry.h"

using namespace Vek;

namespace {

struct TCarvexModel {
    TVfcStorage Store{Testing::MakeDeviceModelCatalogue(&RegisterCarvexMetadata)};
    TVfcStorageClient Client{Store, 0, nullptr, nullptr, {}};
    TVfhCarvex* Receiver = VfcInTransaction(Client, [&] { return TVfhCarvex::Create(&Client); });
};

using TCarvexReader = Testing::TFuzzReader;

// A reply of the specific command: its header, then the body.
std::vector<uint8_t> Specific(uint8_t sub, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> reply{0x92, 0x25, 0x00, sub, 0x7F, 0x7F};
    reply.insert(reply.end(), body.begin(), body.end());
    return reply;
}

void SettingsRead(TCarvexReader& in)
{
    static TCarvexModel model;
    TVfhCarvexSettingsRead read;
    const size_t bridgeLength = in.Byte(), numbersLength = in.Byte(), initialLength = in.Byte(),
                 callsLength = in.Byte();
    read.BridgeAccount = uint16_t(in.Byte() | in.Byte() << 8);
    auto quiet = [](const std::string&, uint8_t) {};

    // The replies' own decoders (0x3F, 0xB7, 0xC1 records).
    const auto bridge = in.Take(bridgeLength);
    TVfhCarvexBridgeSettings settings;
    if (DecodeBridgeSettings(settings, bridge.data(), uint32_t(bridge.size()), quiet)) read.Bridge = settings;
    uint16_t next = 0;
    const auto numbers = Specific(0x3D, in.Take(numbersLength));
    TVfhCarvexMcTaskBridgeOutgoingPhoneNumberGet::DecodeNumbers(numbers.data(), uint32_t(numbers.size()), next,
                                                                read.OutgoingNumbers);
    const auto initial = in.Take(initialLength);
    TVfhGildoranInitialSettings initialSettings;
    if (TVfhGildoranMcProtocol::DecodeInitialSettings(initialSettings, initial.data(), uint32_t(initial.size()), quiet))
        read.Initial = initialSettings;
    const auto calls = in.Take(callsLength);
    for (size_t i = 0; i + 16 <= calls.size(); i += 16) {
        TVfhCarvexMcCallStatisticsRecord record;
        TVfhCarvexMcProtocol::DecodeCallStatistics(calls.data() + i, record);
    }
    while (in.At < in.Size) {
        const auto page = Specific(0x39, in.Take(in.Byte()));
        TVfhCarvexMcTaskAccountGet::DecodeAccounts(page.data(), uint32_t(page.size()), next, read.Accounts);
    }

    // Any read applies; what it brought may then be refused by the write, never asserted on.
    VfhCarvexApplySettings(&model.Client, model.Receiver, read);
    try {
        VfhCarvexBuildSettings(&model.Client, model.Receiver);
    } catch (const EVfhCarvexSettings&) {
    }
}

void UploadChecks(uint8_t selector, TCarvexReader& in)
{
    std::vector<uint8_t> bytes;
    if (selector & 2) {
        const uint16_t type = uint16_t(in.Byte() | in.Byte() << 8);
        const uint16_t account = uint16_t(in.Byte() | in.Byte() << 8);
        const std::vector<uint8_t> image = in.Take(in.Size);
        try {
            bytes = TVfhNativeMdRemoteEeprom(type, account, {1, 2, 3, 4, 5, 6}, image).SaveToBytes();
        } catch (const EAssertionFailed&) {
            abort();
        } catch (const Exception&) {
            return;
        }
    } else {
        bytes = in.Take(in.Size);
    }
    try {
        const auto file = TVfhNativeMdRemoteEeprom::CreateFromBytes(bytes);
        const std::vector<uint8_t> image = VfhCarvexRemoteImageToWrite(file);
        // What passes fits the panel: the cleared region lies inside the image.
        if (image.size() > VfhCarvexRemoteImageSize(file.GetDeviceType())) abort();
    } catch (const EAssertionFailed&) {
        abort();
    } catch (const Exception&) {
    }
}

} // namespace

VEK_FUZZ_ENTRY(CarvexIO_fuzz)(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 8192) return 0;
    TCarvexReader in{data + 1, size - 1};
    if (data[0] % 2 == 0)
        SettingsRead(in);
    else
        UploadChecks(data[0], in);
    return 0;
}
