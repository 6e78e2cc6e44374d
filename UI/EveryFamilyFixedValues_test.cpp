// Every panel family's fixed values: an attribute a fixed rule keeps
// read-only for an object (the remote-control rights the radio panels write
// granted, the numbers of the items in the device's own slots, ...) can never
// be mended by the user, so what a new configuration shows there must be what
// the device and the file give back. A new configuration ("Новый"), with one
// item of every kind its lists offer and what validation asks for given, is
// connected to the family's simulated device on a pseudo-terminal (its edits
// keep the connection from reading the panel over them); a radio panel then
// registers one radio device of every type it enrols (key fobs, keypads,
// repeaters, sensors) as its registration makes them. The configuration is
// written and read into a fresh pane, and saved to a configuration file and
// opened: every fixed value of every object must come back as the new
// configuration showed it.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/DeviceRoad.h"
#include "Testing/MainThreadPump.h"
#include "Testing/PaneImage.h"
#include "Testing/RandomPaneConfiguration.h"
#include "Testing/RandomRegistration.h"
#include "UI/Registration.h"
#include "UI/DeviceRoadFixture_test.h"

namespace Vek::Testing {
namespace {

class EveryFamilyFixedValues : public DeviceRoadFixture {
protected:
    using DeviceRoadFixture::Drop;
    void Drop() override
    {
        Drop(Made);
        Drop(Read);
        Drop(Opened);
    }
    void TearDown() override
    {
        Drop();
        Steps().Unplug(Line);
        DeviceRoadFixture::TearDown();
    }

    // The fixed values of a pane's configuration, "object.attribute" to the
    // value shown.
    static std::map<std::string, std::string> FixedValues(TVfhSoCaDevicePane& pane)
    {
        TVfcStorageAbstractClient& client = pane.Client();
        TDeviceRoadView view(client);
        TConfigurationText text(client, view.Scope);
        std::map<std::string, std::string> fixed;
        for (TObject* o : TConfigurationText::Select(client, view.Scope)) {
            const TVfcMetadataClass* meta = client.Catalogue().GetMetadata(o);
            const std::string key = text.KeyOf(o);
            auto values = text.Objects.find(key);
            if (values == text.Objects.end()) continue;
            for (const TVfcMetadataAttribute* a : meta->StoredAttributes()) {
                if (!view.Scope.Counts(a) || !a->IsFixed(&client, o, *meta)) continue;
                auto value = values->second.find(a->Name());
                if (value != values->second.end()) fixed[key + "." + a->Name()] = value->second;
            }
        }
        return fixed;
    }

    // Where the other pane's configuration shows another value than the
    // fixed one: one line each.
    static std::string Changed(const std::map<std::string, std::string>& shown, TVfhSoCaDevicePane& other)
    {
        TVfcStorageAbstractClient& client = other.Client();
        TDeviceRoadView view(client);
        TConfigurationText text(client, view.Scope);
        std::string changed;
        for (const auto& [name, value] : shown) {
            const std::size_t dot = name.rfind('.');
            auto object = text.Objects.find(name.substr(0, dot));
            std::string now = "(no such object)";
            if (object != text.Objects.end()) {
                auto v = object->second.find(name.substr(dot + 1));
                now = v == object->second.end() ? "(none)" : v->second;
            }
            if (now != value) changed += "  " + name + ": " + value + " -> " + now + "\n";
        }
        return changed;
    }

    std::unique_ptr<TVfhSoCaDevicePane> Made;
    std::unique_ptr<TVfhSoCaDevicePane> Read;
    std::unique_ptr<TVfhSoCaDevicePane> Opened;
    std::unique_ptr<TDeviceRoadLine> Line;
};

TEST_F(EveryFamilyFixedValues, ANewConfigurationShowsWhatAWriteAndAReadAndAFileGiveBack)
{
    const std::set<std::string> kRadioKinds{"key fob", "keypad", "repeater", "sensor"};
    std::set<std::uint16_t> families;
    int values = 0;
    int radio = 0;
    for (const TDevicePaneDescriptor& entry :
         std::vector<TDevicePaneDescriptor>(TVfhSoDevicePaneFactory::Instance()->GetDescriptors())) {
        const std::uint16_t type = entry.Descriptor->GetTypeId();
        if (entry.Kind != vfhPaneKindPanel || families.count(type)) continue;
        // The device holds what a new configuration writes, once what
        // validation asks for is given.
        std::vector<std::uint8_t> factory;
        {
            std::unique_ptr<TVfhSoCaDevicePane> probe = NewPane(type);
            const bool writes = probe->WriteAction() && probe->ReadAction();
            TSeededRandom random(type);
            TRandomPaneConfiguration(Server, Renderer, *probe).Correct(random);
            if (writes && probe->ValidationMessages().empty()) {
                const TVfcByteDynArray image = TPaneImage::Of(*probe);
                factory.assign(image.begin(), image.end());
            }
            Drop(probe);
            if (!writes) continue;
        }
        families.insert(type);
        const std::string family = std::string(entry.Descriptor->GetModelName()) + " (type " + std::to_string(type) + ")";
        SCOPED_TRACE(family);
        Line = Steps().MakeLine(entry);
        ASSERT_NE(Line, nullptr);
        ASSERT_FALSE(factory.empty());
        Line->PanelLine->Panel.SetImage(factory);

        // Made as a technician makes it before connecting: one item of
        // every kind its lists offer, and, where the lists hold every item
        // the panel has already, a few values edited, so that the pane holds
        // the technician's work and connecting reads nothing over it.
        Made = NewPane(type);
        // The road watches the pane's store: it ends before the pane does.
        std::optional<TRandomPaneConfiguration> road;
        TRandomPaneConfiguration& made = road.emplace(Server, Renderer, *Made);
        TSeededRandom random(type);
        made.Fill(1);
        made.ClosePagesWithEdits();
        made.Correct(random);
        for (int round = 0; round < 8 && !Made->HoldsUnsavedWork(); ++round) made.SetAttributes(random, 4);
        ASSERT_TRUE(Made->HoldsUnsavedWork());
        const std::map<std::string, std::string> made0 = FixedValues(*Made);
        ASSERT_EQ(Steps().Connect(*Made, *Line), "");
        EXPECT_FALSE(Made->StateFlags() & TVfhSoCaDevicePane::StateHeldByDevice)
            << "the panel was read over the new configuration";
        EXPECT_EQ(Changed(made0, *Made), "") << "fixed values the connection changed";
        // The radio panel registers a device of every type while connected.
        if (RegisterEveryRadioDevice(*Made)) {
            ++radio;
            EXPECT_EQ(RadioDeviceKinds(*Made), kRadioKinds) << "the kinds registered";
        }
        made.Correct(random);
        EXPECT_EQ(TRandomPaneConfiguration::Messages(*Made), "");
        const std::map<std::string, std::string> shown = FixedValues(*Made);
        values += int(shown.size());
        ASSERT_EQ(Steps().RunJob(*Made, Made->WriteAction(), "write"), "");
        Steps().Disconnect(*Made);

        Read = NewPane(type);
        ASSERT_EQ(Steps().ConnectAndRead(*Read, *Line), "");
        Steps().Disconnect(*Read);
        EXPECT_EQ(Changed(shown, *Read), "") << "fixed values a read gives otherwise";
        if (IsRadioPanel(*Read)) {
            EXPECT_EQ(RadioDeviceKinds(*Read), kRadioKinds) << "the kinds read back";
        }

        if (Made->SaveAction()) {
            const TVfcByteDynArray file = Save(*Made);
            ASSERT_FALSE(file.empty());
            Opened = VfcInTransaction(Server, [&] {
                return TVfhSoCaDevicePane::OpenByContent(Root(), file, "fixed.dlc", false);
            });
            ASSERT_NE(Opened, nullptr);
            EXPECT_EQ(Changed(shown, *Opened), "") << "fixed values a file gives otherwise";
        }
        road.reset();
        Drop();
        Steps().Unplug(Line);
    }
    EXPECT_GE(families.size(), 10u) << "every panel family is tried";
    EXPECT_GE(radio, 3) << "every radio family registers its devices";
    EXPECT_GT(values, 0);
}

} // namespace
} // namespace Vek::Testing
