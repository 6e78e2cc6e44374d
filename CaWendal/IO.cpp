#include "CaWendal/IO.h"

#include "Application/PanelImageGenerator.h"
#include "Native/Wendal/Application/Wendal.h"

namespace Vek {

namespace {

constexpr const char* Unit = "Vek.Hardware.CaWendal.IO";
using VfhPanelIO::Select;
using VfhPanelIO::SelectById;

// A number within 1..count, or an assertion.
std::uint32_t Within(std::int32_t id, std::uint32_t count)
{
    VFH_PANEL_IO_CHECK(Unit, id >= 1 && std::uint32_t(id) <= count);
    return std::uint32_t(id);
}

class TGenerator {
public:
    TGenerator(TVfcStorageAbstractClient* client, TVfhWendal* panel, std::span<std::uint8_t> image)
        : FClient(client), FPanel(panel), FImage(image)
    {
    }

    void Run()
    {
        VfhLoadMemoryMapResource(VfhWendalImage::ResourceName,
                                 FImage.Bytes(VfhField::Set(0, VfhWendalImage::ImageSize)));
        WriteModuleRecords<TVfhWendalExpansionNorvath>(M.GsmSlots);
        WriteModuleRecords<TVfhWendalExpansionKalvet>(M.EthernetSlots);
        WriteZones();
        WriteOutputs();
        WriteUsers();
        WritePhoneNumbers();
        WriteGsmModules();
        WriteEthernet();
        WritePanel();
        VfhPanelIO::WriteEventsDelivery(FImage, M.Communicators.Record(1), FPanel->EventsDelivery,
                                        FPanel->TestPeriodGsm);
    }

private:
    static constexpr const VfhPanelImage::TPanelImageMap& M = VfhWendalImage::Map;

    template <class T>
    std::vector<T*> OfPanel()
    {
        return SelectById<T>(FClient, [&](T* m) { return m->Master == FPanel; });
    }

    // The built-in GSM/GPRS module keeps its presence and version bytes.
    template <class T>
    void WriteModuleRecords(const TVfhImageTable& slots)
    {
        using namespace VfhPanelImage;
        const auto modules = OfPanel<T>();
        VFH_PANEL_IO_CHECK(Unit, modules.size() <= slots.Count);
        for (T* module : modules) {
            VFH_PANEL_IO_CHECK(Unit, module->Id > 0);
            if (std::uint32_t(module->Id) > slots.Count) continue;
            const std::uint32_t n = std::uint32_t(module->Id);
            std::array<std::uint8_t, 6> serial{};
            if (ParseMacAddress(serial, module->Serial) == vfhMacParsed)
                std::copy(serial.begin() + 1, serial.end(), FImage.Bytes(slots.Field(n, ModuleRecord::Serial)).begin());
            if (std::is_same_v<T, TVfhWendalExpansionNorvath> && n == 1) continue;
            FImage.Set(slots.Field(n, ModuleRecord::Present), 1);
            FImage.Set(slots.Field(n, ModuleRecord::FirmwareVersion), module->FirmwareVersion);
        }
    }

    void WriteZones()
    {
        using namespace VfhPanelImage;
        for (std::uint32_t n = 1; n <= VfhWendalImage::Zones; ++n) FImage.Set(M.Zones.Field(n, ZoneRecord::Type), 0);
        for (auto* zone : SelectById<TVfhWendalZone>(FClient, [&](auto* z) { return z->Device == FPanel; })) {
            const std::uint32_t n = Within(zone->Id, VfhWendalImage::Zones);
            FImage.Set(M.Zones.Field(n, ZoneRecord::Type), VfhWendalImage::ZoneTypeToCode(zone->ZoneType));
            FImage.SetText(M.ZoneNames.Field(n, NameField), zone->Name);
        }
    }

    void WriteOutputs()
    {
        using namespace VfhPanelImage;
        for (auto* output : SelectById<TVfhWendalOutput>(FClient, [&](auto* o) { return o->Device == FPanel; })) {
            const std::uint32_t n = Within(output->Id, VfhWendalImage::Outputs);
            FImage.Set(M.Outputs.Field(n, OutputRecord::Code), VfhWendalImage::ReactionToCode(output->ReactionType));
            if (output->ReactionType != vfhWendalReactionIndication) {
                FImage.Set(M.Outputs.Field(n, OutputRecord::Duration), VfhPanelIO::Seconds(output->Duration));
                FImage.Set(M.Outputs.Field(n, OutputRecord::SignalType), output->SignalType);
                FImage.Put(M.Outputs.Field(n, OutputRecord::Inversed), output->Inversed);
                if (output->ReactionType == vfhWendalReactionZones) {
                    const auto zones = VfhPanelIO::ListedBits<TVfhWendalOutputReactionZone>(
                        FClient, output, &TVfhWendalOutputReactionZone::Output, &TVfhWendalOutputReactionZone::Zone);
                    VfhWriteListSet(FImage.Bytes(M.Outputs.Field(n, M.OutputZonesSet)), output->ReactionZonesType,
                                    zones);
                } else if (output->ReactionType == vfhWendalReactionTroubles) {
                    std::vector<std::uint32_t> troubles;
                    for (auto* r : Select<TVfhWendalOutputReactionTrouble>(
                             FClient, [&](auto* r) { return r->Output == output; }))
                        if (r->TroubleType < VfhWendalImage::TroubleBits.size())
                            troubles.push_back(VfhWendalImage::TroubleBits[r->TroubleType]);
                    VfhWriteListSet(FImage.Bytes(M.Outputs.Field(n, OutputRecord::TroublesSet)),
                                    output->ReactionTroublesType, troubles);
                }
            }
            FImage.SetText(M.OutputNames.Field(n, NameField), output->Name);
        }
    }

    void WriteUsers()
    {
        using namespace VfhPanelImage;
        for (std::uint32_t n = 1; n <= 16; ++n) FImage.Set(M.Users.Field(n, UserRecord::InUse), 0);
        for (auto* user : Select<TVfhWendalUser>(FClient, [&](auto* u) { return u->Device == FPanel; })) {
            const std::uint32_t n = Within(user->Id, M.Users.Count);
            // Codes are write-only: a code shown hidden ("******") stays as the panel has it.
            if (!user->Code.empty() && user->Code.front() != '*')
                FImage.SetCode(M.Users.Field(n, UserRecord::Code), user->Code);
        }
    }

    template <class Write>
    void BothBlocks(Write&& write)
    {
        for (std::uint32_t block = 1; block <= M.Communicators.Count; ++block) write(M.Communicators.Record(block));
    }

    void WritePhoneNumbers()
    {
        namespace C = VfhPanelImage::CommunicatorBlock;
        BothBlocks([&](std::uint32_t block) {
            FImage.Fill(VfhField::Set(block + C::CallbackNumbers.Offset, C::CallbackNumbers.Size()), 0xFF);
            FImage.Fill(VfhField::Set(block + C::GsmNumbers.Offset, C::GsmNumbers.Size()), 0xFF);
            FImage.Fill(VfhField::Set(block + C::SmsNumbers.Offset, C::SmsNumbers.Size()), 0xFF);
        });
        for (auto* number : Select<TVfhWendalPhoneNumberGsm>(FClient, [&](auto* p) { return p->Device == FPanel; })) {
            const std::uint32_t n = Within(number->Id, C::GsmNumbers.Count);
            BothBlocks([&](std::uint32_t block) {
                FImage.SetPhone(C::GsmNumbers.Field(n, C::Number8).At(block), number->Number);
                FImage.Put(C::GsmPriority(n).At(block), number->EnableAlarmMessagesPriority);
                FImage.Put(C::GsmSameOperator(n).At(block), number->SameOperator);
            });
        }
    }

    // Module k goes into block k and header bit k, where a read takes module k
    // from, whichever modules exist.
    void WriteGsmModules()
    {
        using namespace VfhPanelImage;
        for (const TVfhImageField& enabled : HeaderField::GsmEnabled) FImage.Put(enabled, false);
        const auto modules = OfPanel<TVfhWendalExpansionNorvath>();
        VFH_PANEL_IO_CHECK(Unit, modules.size() <= M.Communicators.Count);
        for (auto* module : modules) {
            if (module->Id < 1 || std::uint32_t(module->Id) > M.Communicators.Count) continue;
            const std::uint32_t k = std::uint32_t(module->Id);
            FImage.Put(HeaderField::GsmEnabled[k - 1], module->Enabled);
            VfhPanelIO::WriteGsmModuleBlock(FImage, M.Communicators.Record(k), *module);
        }
    }

    void WriteEthernet()
    {
        const auto modules = OfPanel<TVfhWendalExpansionKalvet>();
        auto* module = modules.empty() ? nullptr : modules.front();
        FImage.Put(VfhPanelImage::HeaderField::EthernetEnabled, module && module->Enabled);
        if (module) VfhPanelIO::WriteEthernetBlock(FImage, M.Ethernet.Offset, *module);
    }

    // Power check modes past the family's two leave the header bits alone.
    void WritePanel()
    {
        namespace H = VfhPanelImage::HeaderField;
        FImage.Set(H::Account, FPanel->Account);
        if (FPanel->PowerCheckMode <= 1) FImage.Set(H::PowerCheckMode, FPanel->PowerCheckMode);
    }

    TVfcStorageAbstractClient* FClient;
    TVfhWendal* FPanel;
    TVfhImageWriter FImage;
};

} // namespace

void TVfhCaWendalIOMemorymapGenerator::Generate(TVfcStorageAbstractClient* client, TVfhWendal* panel,
                                                std::span<std::uint8_t> image)
{
    VFH_PANEL_IO_CHECK(Unit, client && panel && image.size() == VfhWendalImage::ImageSize);
    VFH_PANEL_IO_CHECK(Unit, client->State() != TVfcStorageAbstractClient::vfcClientPendingInvalid);
    TGenerator(client, panel, image).Run();
}

TVfhCaWendalIOJobSetSettings* TVfhCaWendalIOJobSetSettings::Create(TVfhCaDeviceIOController* controller)
{
    return CreateJob<TVfhCaWendalIOJobSetSettings>(controller);
}

void RegisterWendalIO()
{
    VfhRegisterMemoryMapResource(VfhWendalImage::ResourceName, &VfhWendalImage::BuildFactoryImage);
}

} // namespace Vek
