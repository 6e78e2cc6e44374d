// A module's serial and firmware version are what its panel reported, on the
// panel road (the pane's own jobs to the project's simulated panel on a
// pseudo-terminal):
//
// - a new configuration written over a panel leaves its modules' serials and
//   versions as the panel holds them (keypad 1 of every new panel among
//   them), and so does a configuration of panel A, from its file or from a
//   pane that read A, written to panel B after "Да", on that write and on the
//   next: no byte of A's serials reaches B; a serial the technician typed
//   is written;
// - keypad 1 deleted after a read and put back through its folder's add tool
//   comes back as the panel reported it, settings, serial and version shown,
//   and the write leaves the panel as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/ToolBars.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Native/Cordane/Application/Cordane.h"
#include "Native/Delvan/Application/Delvan.h"
#include "Native/Elvost/Application/Elvost.h"
#include "Native/Wendal/Application/Wendal.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/PaneImage.h"
#include "Testing/RandomPaneConfiguration.h"
#include "UI/DeviceRoadFixture_test.h"

namespace Vek::Testing {
namespace {

using TModuleSerialBytes = std::array<std::uint8_t, 5>;

// A module a panel reports: its number among its class, serial and version.
struct TModuleReported {
    std::int32_t Id;
    TModuleSerialBytes Serial;
    std::uint16_t Version;
};

std::string ModuleSerialText(const TModuleSerialBytes& bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text = "00";
    for (std::uint8_t b : bytes) {
        text += ':';
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// Where the serial's five bytes lie in the image; npos where they do not.
std::size_t FindSerial(const std::vector<std::uint8_t>& image, const TModuleSerialBytes& serial)
{
    const auto at = std::search(image.begin(), image.end(), serial.begin(), serial.end());
    return at == image.end() ? std::string::npos : std::size_t(at - image.begin());
}

std::string SerialBytesHex(const std::vector<std::uint8_t>& image, std::size_t at, std::size_t count)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = at; i < at + count && i < image.size(); ++i) {
        if (!text.empty()) text += ' ';
        text += digits[image[i] >> 4];
        text += digits[image[i] & 15];
    }
    return text;
}

// A wired family whose modules keep a serial and version in the image: the
// class the test gives modules of (a keypad where the family has keypads).
struct TSerialsFamily {
    const char* Name;
    std::uint16_t Type;
    // Module `id` of the class, made when `make` and missing; null otherwise.
    TVfhNativeDevice* (*Module)(TVfhSoCaDevicePane& pane, std::int32_t id, bool make);
    // The serial a new configuration gives module 1 of the class (the
    // factory's keypad 1 where its model holds one).
    const char* NewModule1Serial = "";
};

template <class Panel, class Expansion, class T>
TVfhNativeDevice* SerialsModuleOf(TVfhSoCaDevicePane& pane, std::int32_t id, bool make)
{
    TVfcStorageAbstractClient& client = pane.Client();
    for (TObject* o : client.GetInstances(T::StaticClassInfo()))
        if (auto* module = static_cast<T*>(o); module->Master == pane.Device() && module->Id == id) return module;
    if (!make) return nullptr;
    return VfcInTransaction(client, [&] {
        return Expansion::template Create<T>(&client, static_cast<Panel*>(pane.Device()), id);
    });
}

// Elvost modules are one class keyed by type code, owned through Device.
TVfhNativeDevice* ElvostKeypadOf(TVfhSoCaDevicePane& pane, std::int32_t id, bool make)
{
    TVfcStorageAbstractClient& client = pane.Client();
    for (TObject* o : client.GetInstances(TVfhElvostExpansionJorral::StaticClassInfo()))
        if (auto* module = static_cast<TVfhElvostExpansion*>(o); module->Device == pane.Device() && module->Id == id)
            return module;
    if (!make) return nullptr;
    return VfcInTransaction(client, [&] {
        return TVfhElvostExpansion::Create<TVfhElvostExpansionJorral>(&client, static_cast<TVfhElvost*>(pane.Device()),
                                                                    vfhElvostKeypad, id);
    });
}

const TSerialsFamily kSerialsFamilies[] = {
    {"Cordane", TVfhCordaneTraits::PanelTypeId,
     &SerialsModuleOf<TVfhCordane, TVfhCordaneExpansion, TVfhCordaneExpansionJorral>},
    {"Delvan", TVfhDelvanTraits::PanelTypeId, &SerialsModuleOf<TVfhDelvan, TVfhDelvanExpansion, TVfhDelvanExpansionJorral>},
    {"Wendal", TVfhWendalTraits::PanelTypeId, &SerialsModuleOf<TVfhWendal, TVfhWendalExpansion, TVfhWendalExpansionKalvet>},
    {"Elvost", TVfhElvostTraits::PanelTypeId, &ElvostKeypadOf, TVfhElvostTraits::FactoryKeypadSerial},
};

struct TSerialsFamilyName {
    std::string operator()(const ::testing::TestParamInfo<TSerialsFamily>& info) const { return info.param.Name; }
};

class PanelModuleSerials : public DeviceRoadFixture {
protected:
    void Drop() override
    {
        DeviceRoadFixture::Drop(Pane);
        DeviceRoadFixture::Drop(Other);
    }

    static std::vector<std::uint8_t> ImageOf(TVfhSoCaDevicePane& pane)
    {
        const TVfcByteDynArray image = TPaneImage::Of(pane);
        return {image.begin(), image.end()};
    }
    // The modules report these serials and versions.
    static void Report(TVfhSoCaDevicePane& pane, const TSerialsFamily& family, const std::vector<TModuleReported>& modules)
    {
        for (const TModuleReported& m : modules) {
            TVfhNativeDevice* module = family.Module(pane, m.Id, true);
            ASSERT_NE(module, nullptr) << m.Id;
            VfcInTransaction(pane.Client(), [&] {
                module->Serial = ModuleSerialText(m.Serial);
                module->FirmwareVersion = m.Version;
                pane.Client().UpdateInstance(module);
            });
        }
    }
    // A line of the family whose panel holds the image of a new
    // configuration once `configure` has run over it.
    template <class Configure>
    std::unique_ptr<TDeviceRoadLine> LineHolding(std::uint16_t type, Configure&& configure,
                                                 const TSimulatedDevice::TSerial* serial = nullptr)
    {
        TDevicePaneDescriptor entry;
        EXPECT_TRUE(TVfhSoDevicePaneFactory::Instance()->FindByDeviceType(type, entry)) << type;
        std::unique_ptr<TDeviceRoadLine> line = Steps().MakeLine(entry, false, serial);
        Other = NewPane(type);
        configure(*Other);
        EXPECT_EQ(TRandomPaneConfiguration::Messages(*Other), "");
        if (line) line->PanelLine->Panel.SetImage(ImageOf(*Other));
        DeviceRoadFixture::Drop(Other);
        return line;
    }
    // What a new pane reads of the panel's module `id`: serial and version.
    std::string ReadBack(const TSerialsFamily& family, TDeviceRoadLine& line, std::int32_t id)
    {
        Other = NewPane(family.Type);
        EXPECT_EQ(Steps().ConnectAndRead(*Other, line), "");
        TVfhNativeDevice* module = family.Module(*Other, id, false);
        const std::string shown = module ? module->Serial + " v" + std::to_string(module->FirmwareVersion) : "none";
        Steps().Disconnect(*Other);
        DeviceRoadFixture::Drop(Other);
        return shown;
    }
    // The panel's account changed, as an editor changes it: a configuration
    // no longer at factory settings, which connecting does not read over.
    static void Edit(TVfhSoCaDevicePane& pane)
    {
        TVfcStorageAbstractClient& client = pane.Client();
        VfcInTransaction(client, [&] {
            client.Catalogue().GetMetadata(pane.Device())->GetAttributeByName("Account")->SetValue(
                &client, pane.Device(), TVfcDataAccessorOrdinal16U::FromValue(0x0456));
        });
    }

    std::unique_ptr<TVfhSoCaDevicePane> Pane;
    std::unique_ptr<TVfhSoCaDevicePane> Other;
};

class PanelModuleSerialsOfFamily : public PanelModuleSerials, public ::testing::WithParamInterface<TSerialsFamily> {};

// Every family has module 1 of its class; the keypad families but Elvost (whose
// module made here needs a serial typed) module 2 as well.
std::vector<TModuleReported> ModulesOfPanelA(const TSerialsFamily& family)
{
    std::vector<TModuleReported> modules = {{1, {0x0A, 0x11, 0x22, 0x33, 0x01}, 0x0103},
                                            {2, {0x0A, 0x11, 0x22, 0x33, 0x02}, 0x0104}};
    // An Elvost module made here needs a serial typed: a new configuration
    // holds keypad 1 alone.
    if (family.Type == TVfhWendalTraits::PanelTypeId || family.Type == TVfhElvostTraits::PanelTypeId)
        modules.pop_back();
    return modules;
}
std::vector<TModuleReported> ModulesOfPanelB(const TSerialsFamily& family)
{
    std::vector<TModuleReported> modules = {{1, {0x0B, 0x44, 0x55, 0x66, 0x01}, 0x0207},
                                            {2, {0x0B, 0x44, 0x55, 0x66, 0x02}, 0x0208}};
    if (family.Type == TVfhWendalTraits::PanelTypeId || family.Type == TVfhElvostTraits::PanelTypeId)
        modules.pop_back();
    return modules;
}

// A new configuration, edited, written over a panel whose modules report
// serials and versions a new panel does not have: the write reads the panel
// first and leaves every module's serial and version as they were (before,
// an empty serial over the panel's image turned the record's serial into
// FF FF FF FF FF).
TEST_P(PanelModuleSerialsOfFamily, ANewConfigurationLeavesThePanelsModuleSerials)
{
    const TSerialsFamily& family = GetParam();
    const std::vector<TModuleReported> panelB = ModulesOfPanelB(family);
    std::unique_ptr<TDeviceRoadLine> line =
        LineHolding(family.Type, [&](TVfhSoCaDevicePane& pane) { Report(pane, family, panelB); });
    ASSERT_TRUE(line);
    const std::vector<std::uint8_t> before = line->PanelLine->Panel.Image();
    std::vector<std::size_t> at;
    for (const TModuleReported& m : panelB) {
        at.push_back(FindSerial(before, m.Serial));
        ASSERT_NE(at.back(), std::string::npos) << "module " << m.Id << " seeded";
    }

    Pane = NewPane(family.Type);
    for (const TModuleReported& m : panelB) family.Module(*Pane, m.Id, true);
    for (const TModuleReported& m : panelB)
        ASSERT_EQ(family.Module(*Pane, m.Id, false)->Serial, m.Id == 1 ? family.NewModule1Serial : "");
    Edit(*Pane);
    ASSERT_EQ(Steps().Connect(*Pane, *line), "");
    ASSERT_EQ(Steps().RunJob(*Pane, Pane->WriteAction(), "write"), "");
    const std::vector<std::uint8_t> after = line->PanelLine->Panel.Image();
    Steps().Disconnect(*Pane);
    for (std::size_t i = 0; i < panelB.size(); ++i) {
        SCOPED_TRACE("module " + std::to_string(panelB[i].Id));
        EXPECT_EQ(SerialBytesHex(after, at[i], 5), SerialBytesHex(before, at[i], 5)) << "the serial's bytes on the panel";
        EXPECT_EQ(ReadBack(family, *line, panelB[i].Id),
                  ModuleSerialText(panelB[i].Serial) + " v" + std::to_string(panelB[i].Version));
    }
    Drop();
    Steps().Unplug(line);
}

// Panel A's configuration, from its file or from the pane that read A,
// written to panel B (another serial, its modules other serials and
// versions) after "Да", twice: B's modules keep their serials and versions,
// and no byte sequence of A's serials is on B; the read shows B's own.
TEST_P(PanelModuleSerialsOfFamily, AConfigurationOfAnotherPanelLeavesThePanelsModuleSerials)
{
    const TSerialsFamily& family = GetParam();
    const std::vector<TModuleReported> panelA = ModulesOfPanelA(family);
    const std::vector<TModuleReported> panelB = ModulesOfPanelB(family);
    const TSimulatedDevice::TSerial serialB{1, 2, 3, 4, 5, 9};
    for (const bool fromFile : {true, false}) {
        SCOPED_TRACE(fromFile ? "a file of panel A" : "the pane that read panel A");
        std::unique_ptr<TDeviceRoadLine> lineA =
            LineHolding(family.Type, [&](TVfhSoCaDevicePane& pane) { Report(pane, family, panelA); });
        std::unique_ptr<TDeviceRoadLine> lineB =
            LineHolding(family.Type, [&](TVfhSoCaDevicePane& pane) { Report(pane, family, panelB); }, &serialB);
        ASSERT_TRUE(lineA && lineB);
        const std::vector<std::uint8_t> before = lineB->PanelLine->Panel.Image();

        Pane = NewPane(family.Type);
        ASSERT_EQ(Steps().ConnectAndRead(*Pane, *lineA), "");
        for (const TModuleReported& m : panelA) {
            TVfhNativeDevice* module = family.Module(*Pane, m.Id, false);
            ASSERT_NE(module, nullptr);
            EXPECT_EQ(module->Serial, ModuleSerialText(m.Serial)) << "what A reported";
        }
        Steps().Disconnect(*Pane);
        if (fromFile) {
            const TVfcByteDynArray file = Save(*Pane);
            ASSERT_FALSE(file.empty());
            DeviceRoadFixture::Drop(Pane);
            Pane = VfcInTransaction(Server,
                                    [&] { return TVfhSoCaDevicePane::OpenByContent(Root(), file, "a.dlc", false); });
            ASSERT_TRUE(Pane);
        }
        for (int write = 1; write <= 2; ++write) {
            SCOPED_TRACE("write " + std::to_string(write));
            ASSERT_EQ(Steps().Connect(*Pane, *lineB), "");
            ASSERT_EQ(Steps().RunJob(*Pane, Pane->WriteAction(), "write"), "");
            Steps().Disconnect(*Pane);
            const std::vector<std::uint8_t> after = lineB->PanelLine->Panel.Image();
            for (const TModuleReported& m : panelA)
                EXPECT_EQ(FindSerial(after, m.Serial), std::string::npos)
                    << "A's module " << m.Id << " serial on B at " << FindSerial(after, m.Serial);
            for (const TModuleReported& m : panelB) {
                const std::size_t at = FindSerial(before, m.Serial);
                EXPECT_EQ(SerialBytesHex(after, at, 5), SerialBytesHex(before, at, 5)) << "B's module " << m.Id;
            }
        }
        DeviceRoadFixture::Drop(Pane);
        for (const TModuleReported& m : panelB)
            EXPECT_EQ(ReadBack(family, *lineB, m.Id), ModuleSerialText(m.Serial) + " v" + std::to_string(m.Version));
        Drop();
        Steps().Unplug(lineA);
        Steps().Unplug(lineB);
    }
}

// An Elvost module's serial is the technician's to type: typed over a
// panel, in a pane that read it or in a new configuration, it is written
// (the module it names is the one the panel is to hold), while the modules
// whose serial nobody typed keep the panel's.
TEST_F(PanelModuleSerials, AnElvostSerialTypedIsWrittenOverThePanel)
{
    const TSerialsFamily& family = kSerialsFamilies[3];
    ASSERT_STREQ(family.Name, "Elvost");
    const std::vector<TModuleReported> panelB = {{1, {0x0B, 0x44, 0x55, 0x66, 0x01}, 0x0207},
                                                 {2, {0x0B, 0x44, 0x55, 0x66, 0x02}, 0x0208}};
    const TModuleSerialBytes typed{0x0C, 0x77, 0x66, 0x55, 0x02};
    for (const bool read : {true, false}) {
        SCOPED_TRACE(read ? "typed after a read" : "typed in a new configuration");
        std::unique_ptr<TDeviceRoadLine> line =
            LineHolding(family.Type, [&](TVfhSoCaDevicePane& pane) { Report(pane, family, panelB); });
        ASSERT_TRUE(line);
        Pane = NewPane(family.Type);
        if (read) {
            ASSERT_EQ(Steps().ConnectAndRead(*Pane, *line), "");
        } else {
            family.Module(*Pane, 2, true);
            Edit(*Pane);
            ASSERT_EQ(Steps().Connect(*Pane, *line), "");
        }
        TVfhNativeDevice* keypad2 = family.Module(*Pane, 2, false);
        ASSERT_NE(keypad2, nullptr);
        TVfcStorageAbstractClient& client = Pane->Client();
        VfcInTransaction(client, [&] {
            client.Catalogue().GetMetadata(keypad2)->GetAttributeByName("Serial")->SetValue(
                &client, keypad2, TVfcDataAccessorString::FromValue(ModuleSerialText(typed)));
        });
        EXPECT_EQ(TRandomPaneConfiguration::Messages(*Pane), "");
        ASSERT_EQ(Steps().RunJob(*Pane, Pane->WriteAction(), "write"), "");
        Steps().Disconnect(*Pane);
        DeviceRoadFixture::Drop(Pane);
        EXPECT_EQ(ReadBack(family, *line, 1), ModuleSerialText(panelB[0].Serial) + " v" + std::to_string(panelB[0].Version))
            << "keypad 1, whose serial nobody typed";
        EXPECT_EQ(ReadBack(family, *line, 2).substr(0, 17), ModuleSerialText(typed)) << "keypad 2, typed";
        Drop();
        Steps().Unplug(line);
    }
}

INSTANTIATE_TEST_SUITE_P(Families, PanelModuleSerialsOfFamily, ::testing::ValuesIn(kSerialsFamilies), TSerialsFamilyName());

// A family whose every new panel has keypad 1.
struct TPutBackFamily {
    const char* Name;
    std::uint16_t Type;
    const ClassInfo& (*KeypadClass)();
    TVfhNativeDevice* (*Module)(TVfhSoCaDevicePane& pane, std::int32_t id, bool make);
};

// The panel's keypad 1 reports its serial and version, with connection
// control and both buzzers on. A pane reads it; the
// technician deletes keypad 1 and puts it back through the keypads' folder:
// the keypad shows what the panel reported (before, a Delvan keypad came
// back with those settings off, and either showed no serial and version
// until the next read), and the write leaves the panel as it was.
TEST_F(PanelModuleSerials, Keypad1PutBackComesBackAsThePanelReportedIt)
{
    const TPutBackFamily families[] = {
        {"Cordane", TVfhCordaneTraits::PanelTypeId, &TVfhCordaneExpansionJorral::StaticClassInfo,
         &SerialsModuleOf<TVfhCordane, TVfhCordaneExpansion, TVfhCordaneExpansionJorral>},
        {"Delvan", TVfhDelvanTraits::PanelTypeId, &TVfhDelvanExpansionJorral::StaticClassInfo,
         &SerialsModuleOf<TVfhDelvan, TVfhDelvanExpansion, TVfhDelvanExpansionJorral>}};
    const TModuleReported reported{1, {0x01, 0x0A, 0x3C, 0x12, 0xFB}, 0x0305};
    const std::vector<std::string> flags = {"ConnectionControlEnabled", "ExitBuzzerEnabled", "AlarmBuzzerEnabled"};
    constexpr std::uint8_t keypadsFolder = 7;
    const auto shown = [](TVfhSoCaDevicePane& pane, TObject* o, const std::string& name) {
        return pane.Client().Catalogue().GetMetadata(o)->GetAttributeByName(name)->ReadFor(&pane.Client(), o).ToText(
            vfcTextDisplay);
    };
    for (const TPutBackFamily& family : families) {
        SCOPED_TRACE(family.Name);
        const TSerialsFamily moduleFamily{family.Name, family.Type, family.Module};
        std::unique_ptr<TDeviceRoadLine> line = LineHolding(family.Type, [&](TVfhSoCaDevicePane& pane) {
            Report(pane, moduleFamily, {reported});
            TVfhNativeDevice* keypad = family.Module(pane, 1, false);
            TVfcStorageAbstractClient& client = pane.Client();
            VfcInTransaction(client, [&] {
                TVfcMetadataClass* meta = client.Catalogue().GetMetadata(keypad);
                for (const std::string& flag : flags)
                    meta->GetAttributeByName(flag)->SetValue(&client, keypad, TVfcDataAccessorBoolean::FromValue(true));
            });
        });
        ASSERT_TRUE(line);
        const std::vector<std::uint8_t> before = line->PanelLine->Panel.Image();
        const std::size_t at = FindSerial(before, reported.Serial);
        ASSERT_NE(at, std::string::npos);

        Pane = NewPane(family.Type);
        ASSERT_EQ(Steps().ConnectAndRead(*Pane, *line), "");
        TObject* keypad = family.Module(*Pane, 1, false);
        ASSERT_NE(keypad, nullptr);
        std::vector<std::string> read;
        for (const std::string& name : std::vector<std::string>{"Serial", "FirmwareVersion", "Group"})
            read.push_back(shown(*Pane, keypad, name));
        for (const std::string& flag : flags) {
            read.push_back(shown(*Pane, keypad, flag));
            EXPECT_NE(Pane->Client().Catalogue().GetMetadata(keypad)->GetAttributeByName(flag)->ReadFor(
                          &Pane->Client(), keypad).ToInteger(),
                      0)
                << flag << " as seeded";
        }
        VfcInTransaction(Server, [&] { Pane->FolderTree()->SelectKind(keypadsFolder); });
        ASSERT_EQ(Pane->UnitList()->InstanceClass(), &family.KeypadClass());
        VfcInTransaction(Pane->Client(), [&] { Pane->Client().DeleteInstance(keypad); });
        ASSERT_EQ(family.Module(*Pane, 1, false), nullptr);
        TVpsToolButton* add = Pane->UnitList()->AddButton();
        ASSERT_NE(add, nullptr);
        ASSERT_FALSE(add->GetDisabled()) << "keypad 1 is offered back";
        VfcInTransaction(Renderer, [&] {
            Renderer.AddInstance(std::make_unique<TVfpToolButtonClickEvent>(add->Button(), add->Button(), nullptr));
        });
        keypad = family.Module(*Pane, 1, false);
        ASSERT_NE(keypad, nullptr) << "put back";
        std::vector<std::string> back;
        for (const std::string& name : std::vector<std::string>{"Serial", "FirmwareVersion", "Group"})
            back.push_back(shown(*Pane, keypad, name));
        for (const std::string& flag : flags) back.push_back(shown(*Pane, keypad, flag));
        EXPECT_EQ(back, read) << "what the keypad put back shows";
        EXPECT_EQ(static_cast<TVfhNativeDevice*>(keypad)->Serial, ModuleSerialText(reported.Serial));
        EXPECT_EQ(TRandomPaneConfiguration::Messages(*Pane), "");

        ASSERT_EQ(Steps().RunJob(*Pane, Pane->WriteAction(), "write"), "");
        const std::vector<std::uint8_t> after = line->PanelLine->Panel.Image();
        EXPECT_EQ(TDeviceRoad::ImageChanges(before, after), "");
        EXPECT_EQ(SerialBytesHex(after, at - 1, 12), SerialBytesHex(before, at - 1, 12)) << "around keypad 1's serial";
        Steps().Disconnect(*Pane);
        Drop();
        Steps().Unplug(line);
    }
}

} // namespace
} // namespace Vek::Testing
