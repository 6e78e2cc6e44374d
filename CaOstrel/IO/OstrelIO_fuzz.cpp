// Feeds arbitrary receiver replies (account pages 0x39, bridge settings 0x3F,
// initial settings 0xB7) through their decoders into the GPRS or Ethernet
// receiver's read apply, then builds the write's records from the model.
// Nothing may crash or fail an assertion; refusals are fine. A bridge the
// write builds from a read differs in nothing the read brought.
//
// Byte 0: bit 0 clear the GPRS receiver, set the Ethernet one. Bytes 1 and 2
// are the lengths of the bridge settings and initial settings descriptors,
// bytes 3 and 4 the bridge account, then those parts in order, then account
// replies (after their headers), each a length byte and its bytes.
#include <cstdlib>
#include <vector>

#include "CaDunmar/IO/Jobs.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Native/Dunmar/Application/Dunmar.h"
// Header only: the store of the device model, without the test fixtures' library.
#include "Testing/DeviceModelStore.h"
#include "Testing/FuzzFeed.h"
#include "Testing/FuzzEntry.h"

using namespace Vek;

namespace {

struct TOstrelModel {
    TVfcStorage Store{Testing::MakeDeviceModelCatalogue(&RegisterDunmarMetadata)};
    TVfcStorageClient Client{Store, 0, nullptr, nullptr, {}};
    TVfhOstrel* Ostrel = Make<TVfhOstrel>();
    TVfhDunmar* Dunmar = Make<TVfhDunmar>();

    template <class T>
    T* Make()
    {
        return VfcInTransaction(Client, [&] {
            auto made = std::make_unique<T>(&Client);
            made->InitializeDefaults(&Client);
            return Client.AddInstance(std::move(made));
        });
    }
};

using TOstrelReader = Testing::TFuzzReader;

} // namespace

VEK_FUZZ_ENTRY(OstrelIO_fuzz)(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 8192) return 0;
    static TOstrelModel model;
    const bool ethernet = data[0] & 1;
    TVfhOstrel* receiver = ethernet ? model.Dunmar : model.Ostrel;
    TOstrelReader in{data + 1, size - 1};
    const size_t bridgeLength = in.Byte(), initialLength = in.Byte();
    const auto bridgeAccount = static_cast<std::uint16_t>(in.Byte() | in.Byte() << 8);
    auto quiet = [](const std::string&, uint8_t) {};

    TVfhOstrelSettingsRead read;
    read.BridgeAccount = bridgeAccount;
    const auto bridge = in.Take(bridgeLength);
    TVfhCarvexBridgeSettings settings;
    if (DecodeBridgeSettings(settings, bridge.data(), uint32_t(bridge.size()), quiet)) read.Bridge = settings;
    const auto initial = in.Take(initialLength);
    TVfhGildoranInitialSettings initialSettings;
    if (TVfhGildoranMcProtocol::DecodeInitialSettings(initialSettings, initial.data(), uint32_t(initial.size()), quiet))
        read.Initial = initialSettings;
    uint16_t next = 0;
    while (in.At < in.Size) {
        std::vector<uint8_t> page{0x92, uint8_t(receiver->TypeId), uint8_t(receiver->TypeId >> 8), 0x39, 0x7F, 0x7F};
        const auto body = in.Take(in.Byte());
        page.insert(page.end(), body.begin(), body.end());
        TVfhCarvexMcTaskAccountGet::DecodeAccounts(page.data(), uint32_t(page.size()), next, read.Accounts);
    }

    VfcInTransaction(model.Client, [&] {
        VfhOstrelApplyAccounts(&model.Client, receiver, read.Accounts);
        VfhOstrelApplyBridgeSettings(&model.Client, receiver, read.Bridge, read.BridgeAccount);
        if (ethernet)
            VfhDunmarApplyInitialSettings(&model.Client, model.Dunmar, read.Initial);
        else
            VfhOstrelApplyInitialSettings(&model.Client, receiver, read.Initial);
    });
    // What a read brought may be refused by the write, never asserted on;
    // what the write takes, it gives back as read: nothing of it differs.
    TVfhReceiverKept kept(true);
    try {
        TVfhCarvexBridgeSettings wanted = VfhOstrelWantedBridgeSettings(receiver, kept);
        CompareBridgeSettings(wanted, read.Bridge, true);
        if (wanted.Flags != 0) abort();
    } catch (const EVfhCarvexSettings&) {
    }
    if (ethernet)
        VfhDunmarWantedInitialSettings(model.Dunmar, kept);
    else
        VfhOstrelWantedInitialSettings(receiver, kept);
    // Every account the read made can be asked for its serial.
    for (TObject* o : model.Client.GetInstances(TVfhOstrelAccount::StaticClassInfo())) {
        try {
            VfhOstrelCheckedSerial(&model.Client, static_cast<TVfhOstrelAccount*>(o));
        } catch (const EAssertionFailed&) {
            abort();
        } catch (const Exception&) {
        }
    }
    return 0;
}
