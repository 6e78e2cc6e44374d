#pragma once
// The steps of a road from a device pane to its simulated device and back,
// for the window tests that carry configurations there: the device on a
// pseudo-terminal, plugged in and probed through the program's own port
// scanner; the pane connected as the user connects it; its jobs run to their
// end with every question answered; and the view of a configuration as the
// panel sees it (TDeviceRoadView), which two stores are compared by.
//
// The comparison takes as the same only what a panel cannot tell apart:
// - a list names a set of items: "Все" every item of its kind on the panel,
//   "Только те, что в списке" those listed, "Кроме тех, что в списке" the
//   others, "Исключить все" none;
// - a zone of type "Отключена" is no zone (the image writes it as code 0),
//   and what it holds goes with it;
// - a write-only code (one the parsers hide) reads back as "******" where it
//   was written, and empty where it was cleared: never the other way round.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Application/IOController.h"
#include "Application/IOScanner.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Metadata/Visualizers.h"
#include "Frameworks/Presentation/Actions.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/PresentationServer/Actions.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Presentation/So/Questions_test.h"
#include "Presentation/So/Actions.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/MainThreadPump.h"
#include "Testing/RandomPaneConfiguration.h"
#include "Testing/SimulatedCarvex.h"
#include "Testing/SimulatedPanelLine.h"
#include "Testing/TestSerialPortSource.h"

namespace Vek::Testing {

// What a GPRS or Ethernet receiver reports of its initial settings before
// anyone wrote them (address, mask, gateway, servers, test period, ports,
// access point, password, login, server port, account prefix): a write
// changes what the receiver reports, so a receiver that reported nothing
// would take nothing.
inline const TSimulatedCarvex::TBytes kRoadReceiverInitialSettings = {
    4,  4, 100, 1, 168, 192, 5,  4, 0,   255, 255, 255, 13, 4, 1,   1,   168, 192, 14,  4,   10,  0,
    0,  10, 15, 2, 10,  0,   16, 4, 0x49, 0x75, 0x49, 0x75, 17, 4, 0,   0,   0,   0,   23,  8,   'i', 'n',
    't', 'e', 'r', 'n', 'e', 't', 24, 2, 'p', 'w', 25, 4, 'u', 's', 'e', 'r', 26, 2, 0x31, 0x75, 27, 2, 0xFF, 0xFF};


// What such a receiver reports at its factory settings: what a new
// configuration of the type holds, as a factory panel holds a new
// configuration's image. What the settings write does not carry (the GPRS
// receiver's network, either receiver's gateway and test period) is only
// read: a new configuration shows it as the factory left it.
inline TSimulatedCarvex::TBytes RoadReceiverFactorySettings(std::uint16_t type)
{
    // The Ethernet receiver's server port is its own, 0 until set; the GPRS
    // receiver shows it as its server port, 30001.
    const std::uint8_t serverPort[2] = {std::uint8_t(type == 263 ? 0 : 0x31), std::uint8_t(type == 263 ? 0 : 0x75)};
    return {4,  4, 0,    0,    0,    0,    5,  4, 255, 255, 255, 240, 13, 4, 0, 0,  0,  0,
            14, 4, 0,    0,    0,    0,    15, 2, 10,  0,   16,  4,   0x31, 0x75, 0x31, 0x75,
            17, 4, 0,    0,    0,    0,    23, 0, 24,  0,   25,  0,   26, 2, serverPort[0], serverPort[1],
            27, 2, 0xFF, 0xFF};
}

// ---------------------------------------------------------------------------
// What a panel cannot tell apart

inline const std::vector<std::string>& RoadListKindCaptions()
{
    static const std::vector<std::string> captions{"Все", "Только те, что в списке", "Кроме тех, что в списке",
                                                   "Исключить все"};
    return captions;
}

inline const TVfcMetadataAttributeVisualizerEnumeration* RoadEnumeration(const TVfcMetadataAttribute* a)
{
    return dynamic_cast<const TVfcMetadataAttributeVisualizerEnumeration*>(&a->Visualizer());
}

// The caption of an enumerated value, or empty.
inline std::string RoadCaptionOf(const TVfcMetadataAttribute* a, std::int64_t value)
{
    const auto* e = RoadEnumeration(a);
    if (!e) return {};
    const std::int64_t at = value - e->Low();
    return at >= 0 && at < std::int64_t(e->Captions().size()) ? e->Captions()[std::size_t(at)] : std::string();
}

// The configuration of one pane's store as the panel sees it: a list kind
// shown as the set of items it names (its records left out), an enumerated
// value by its caption.
class TDeviceRoadView {
public:
    explicit TDeviceRoadView(TVfcStorageAbstractClient& client) : FClient(client)
    {
        const TVfcMetadataCatalogue& catalogue = client.Catalogue();
        for (TVfcMetadataClass* owner : catalogue.Classes())
            for (const TVfcMetadataAttribute* a : owner->StoredAttributes())
                if (IsListKind(a))
                    for (const TRecordShape& shape : Shapes(*owner, a->Name())) FRecordClasses.insert(shape.Class);
        Scope.Anchor = &RandomRoadDeviceObject;
        // The live states a device reports, and the mark of a factory
        // configuration (the program's note of where the model came from,
        // which every read clears), are no settings of the panel. Nor is
        // what a receiver's read keeps of its bridge beyond the settings (the
        // option bits no editor has, whether the read brought them): a
        // configuration never read holds none, and the write leaves the
        // receiver's own. Nor the serial a receiver's account last had from
        // its panel, which the receiver reports and no write sends, nor the
        // account's description, which the configuration alone holds.
        Scope.Ignored = {"State",          "StateMask",          "Default",        "BridgeOptions",
                         "BridgeOptionsRead", "BridgeProtocolRead", "SerialReported", "Description"};
        // What a disabled zone holds (its attributes) goes with it.
        for (TObject* o : client.GetInstances(TObject::StaticClassInfo())) {
            if (!DisabledZone(o)) continue;
            for (const TVfcMetadataAttribute* a : client.Catalogue().GetMetadata(o)->ObjectAttributes()) {
                const auto kind = static_cast<const TVfcMetadataObjectAttribute*>(a)->ReferenceKind();
                if (kind == vfcRefOwned || kind == vfcRefOwnedClear)
                    if (TObject* held = TVfcDataAccessorInstance::GetValue(a->ReadFor(&client, o))) FHeldByNone.insert(held);
            }
        }
        Scope.Left = [this](TObject* o) { return IsRecord(o) || FHeldByNone.count(o) != 0; };
        // A receiver whose GSM receiver is off is sent an empty access point
        // alone: the login and password the card then hides stay the
        // receiver's until a read.
        for (TObject* o : client.GetInstances(TObject::StaticClassInfo())) {
            auto* c = client.Catalogue().GetMetadata(o);
            TVfcMetadataAttribute *use = nullptr, *ethernet = nullptr;
            if (!c->TryGetAttributeByName("UseGprsReceiver", use) || use->ReadFor(&client, o).ToInteger() != 0) continue;
            FKeptByReceiver.insert({o, "GprsReceiverAccessPointLogin"});
            FKeptByReceiver.insert({o, "GprsReceiverAccessPointPassword"});
            if (c->TryGetAttributeByName("Ethernet", ethernet) && ethernet->IsObject())
                if (TObject* e = TVfcDataAccessorInstance::GetValue(ethernet->ReadFor(&client, o))) {
                    FKeptByReceiver.insert({e, "AccessPointLogin"});
                    FKeptByReceiver.insert({e, "AccessPointPassword"});
                }
        }
        Scope.Show = [this](TObject* o, const TVfcMetadataAttribute* a,
                            const std::function<std::string(TObject*)>& keyOf, std::string& shown) {
            if (FKeptByReceiver.count({o, a->Name()})) {
                shown = "(the receiver's)";
                return true;
            }
            return Show(o, a, keyOf, shown);
        };
    }

    TConfigurationScope Scope;

    static TConfigurationText::TEquivalence Equivalence()
    {
        return {.LikeNone = [](const TConfigurationText::TObjectValues& values) {
                    auto type = values.find("ZoneType");
                    return type != values.end() && type->second == "Отключена";
                },
                .Same = [](const std::string& attribute, const std::string& written, const std::string& read) {
                    // A receiver's account serial comes back in capitals: one serial in two spellings.
                    if (attribute == "Serial")
                        return std::equal(written.begin(), written.end(), read.begin(), read.end(),
                                          [](char a, char b) { return std::toupper((unsigned char)a) == std::toupper((unsigned char)b); });
                    return RoadHiddenCode(attribute) && read == kRoadHiddenCode && !RoadEmpty(written);
                }};
    }

    // The attributes a read shows only as whether the panel holds one: the
    // users' codes (the radio panels give theirs out, which then compare as
    // they are) and the SMS users' code of a panel that keeps it hidden.
    static bool RoadHiddenCode(const std::string& attribute)
    {
        return attribute == "Code" || attribute == "SmsAccessCode";
    }
    static constexpr const char* kRoadHiddenCode = "******";
    static bool RoadEmpty(const std::string& shown) { return shown.empty() || shown == "(empty)"; }

private:
    static bool IsListKind(const TVfcMetadataAttribute* a)
    {
        const auto* e = RoadEnumeration(a);
        return !a->IsObject() && e && e->Captions() == RoadListKindCaptions();
    }

    // "ReactionZonesType" names its items by "Zone", "GroupsControlType" by
    // "Group", "ReactionTroublesType" by "Trouble...".
    static std::string ItemWord(std::string name)
    {
        if (name.starts_with("Reaction")) name.erase(0, 8);
        if (name.ends_with("Type")) name.resize(name.size() - 4);
        for (std::string_view suffix : {"Control", "Assignment"})
            if (name.ends_with(suffix)) name.resize(name.size() - suffix.size());
        if (name.ends_with("s")) name.pop_back();
        return name;
    }

    // A class of the records of a list: the attribute naming the owner and
    // the one naming the item.
    struct TRecordShape {
        const ClassInfo* Class;
        const TVfcMetadataAttribute* Owner;
        const TVfcMetadataAttribute* Item;
    };
    std::vector<TRecordShape> Shapes(const TVfcMetadataClass& owner, const std::string& listName) const
    {
        std::vector<TRecordShape> shapes;
        const std::string word = ItemWord(listName);
        for (TVfcMetadataClass* c : FClient.Catalogue().Classes()) {
            TVfcMetadataAttribute* id = nullptr;
            if (c->TryGetAttributeByName("Id", id)) continue;
            const TVfcMetadataAttribute* item = nullptr;
            int items = 0;
            for (const TVfcMetadataAttribute* a : c->StoredAttributes())
                if (a->Name().starts_with(word)) {
                    item = a;
                    ++items;
                }
            if (items != 1) continue;
            for (const TVfcMetadataAttribute* a : c->ObjectAttributes()) {
                const auto* link = static_cast<const TVfcMetadataObjectAttribute*>(a);
                const ClassInfo& target = link->TargetClass().InstanceClass();
                if (a == item || &target == &TObject::StaticClassInfo() ||
                    &target == &TVfhNativeDevice::StaticClassInfo() ||
                    &target == &TVfhNativeDeviceItem::StaticClassInfo())
                    continue;
                if (owner.InheritsFrom(&link->TargetClass())) shapes.push_back({&c->InstanceClass(), a, item});
            }
        }
        return shapes;
    }

    bool IsRecord(TObject* o) const
    {
        for (const ClassInfo* c : FRecordClasses)
            if (o->InheritsFrom(*c)) return true;
        return false;
    }

    bool DisabledZone(TObject* o) const
    {
        TVfcMetadataAttribute* type = nullptr;
        if (!FClient.Catalogue().GetMetadata(o)->TryGetAttributeByName("ZoneType", type)) return false;
        return RoadCaptionOf(type, type->ReadFor(&FClient, o).ToInteger()) == "Отключена";
    }

    bool Show(TObject* o, const TVfcMetadataAttribute* a, const std::function<std::string(TObject*)>& keyOf,
              std::string& shown) const
    {
        if (a->IsObject()) return false;
        const TVfcDataContainer value = a->ReadFor(&FClient, o);
        if (value.IsEmpty()) return false;
        if (!IsListKind(a)) {
            const std::string caption = RoadEnumeration(a) ? RoadCaptionOf(a, value.ToInteger()) : std::string();
            if (caption.empty()) return false;
            shown = caption;
            return true;
        }
        const std::vector<TRecordShape> shapes = Shapes(*FClient.Catalogue().GetMetadata(o), a->Name());
        if (shapes.empty()) return false;
        const TVfcMetadataAttribute* item = shapes.front().Item;
        auto name = [&](const TVfcDataContainer& v) -> std::optional<std::string> {
            if (!item->IsObject()) return std::to_string(v.ToInteger());
            TObject* target = TVfcDataAccessorInstance::GetValue(v);
            if (!target || DisabledZone(target)) return std::nullopt;
            return keyOf(target);
        };
        std::set<std::string> listed;
        std::set<TObject*> seen;
        for (const TRecordShape& shape : shapes)
            for (TObject* r : FClient.GetInstances(*shape.Class))
                if (seen.insert(r).second && TVfcDataAccessorInstance::GetValue(shape.Owner->ReadFor(&FClient, r)) == o)
                    if (auto n = name(item->ReadFor(&FClient, r))) listed.insert(*n);
        std::set<std::string> every;
        if (item->IsObject()) {
            const auto& target = static_cast<const TVfcMetadataObjectAttribute*>(item)->TargetClass().InstanceClass();
            for (TObject* t : FClient.GetInstances(target))
                if (RandomRoadDeviceObject(t) && !DisabledZone(t)) every.insert(keyOf(t));
        } else if (const auto* e = RoadEnumeration(item)) {
            for (std::int32_t v = e->Low(); v < e->Low() + std::int32_t(e->Captions().size()); ++v)
                every.insert(std::to_string(v));
        } else {
            return false;
        }
        std::set<std::string> named;
        switch (value.ToInteger()) {
        case 0: named = every; break;
        case 1: named = listed; break;
        case 2:
            for (const std::string& n : every)
                if (!listed.count(n)) named.insert(n);
            break;
        default: break;
        }
        shown = "{";
        for (const std::string& n : named) shown += (shown.size() > 1 ? ", " : "") + n;
        shown += "}";
        return true;
    }

    TVfcStorageAbstractClient& FClient;
    std::set<const ClassInfo*> FRecordClasses;
    std::set<TObject*> FHeldByNone;
    std::set<std::pair<TObject*, std::string>> FKeptByReceiver;
};

// ---------------------------------------------------------------------------
// The road

// A simulated panel or receiver on a pseudo-terminal.
struct TDeviceRoadLine {
    std::unique_ptr<TSimulatedPanelLine> PanelLine;
    std::unique_ptr<TSimulatedCarvexLine> ReceiverLine;
    const std::string& Path() const { return PanelLine ? PanelLine->Path() : ReceiverLine->Pty.SlavePath(); }
    std::uint32_t Port() const { return PanelLine ? PanelLine->PortNumber() : ReceiverLine->PortNumber(); }
    void Stop()
    {
        if (PanelLine) PanelLine->Stop();
        if (ReceiverLine) ReceiverLine->Stop();
    }
};

// Hears whether a pane's job started and ended.
struct TRoadJobHeard {
    TVfhSoCaDevicePane& Pane;
    bool Busy = false;
    bool Ended = false;
    explicit TRoadJobHeard(TVfhSoCaDevicePane& pane) : Pane(pane) { Pane.AddChangedHandler(Handler()); }
    ~TRoadJobHeard() { Pane.RemoveChangedHandler(Handler()); }
    TRoadJobHeard(const TRoadJobHeard&) = delete;
    TRoadJobHeard& operator=(const TRoadJobHeard&) = delete;
    void On(TVfhSoCaDevicePane*, std::uint8_t kind)
    {
        if (kind != TVfhSoCaDevicePane::vfhPaneChangedState) return;
        if (Pane.StateFlags() & TVfhSoCaDevicePane::StateBusy) Busy = true;
        else if (Busy) Ended = true;
    }
    TVfhSoCaDevicePaneChangedEvent Handler() { return TVfhSoCaDevicePaneChangedEvent::Bind<&TRoadJobHeard::On>(this); }
};

using TRoadDifferences = std::vector<TConfigurationText::TDifference>;

// The steps of a road on one fixture's server: its lines come through the
// fixture's test port source and scanner, its panes connect over the serial
// channel the fixture chooses as the user chooses it.
class TDeviceRoad {
public:
    TDeviceRoad(TVfcStorageClient& renderer, TMainThreadPump& pump, TTestSerialPortSource& source,
                TVfhCaDeviceIOSerialPortsScanner& scanner, std::function<void(TVfhSoCaDevicePane&)> chooseSerialChannel)
        : FRenderer(renderer), FPump(pump), FSource(source), FScanner(scanner),
          FChooseSerialChannel(std::move(chooseSerialChannel))
    {
    }

    // Error boxes the last job brought.
    std::set<std::string> Errors;

    // A line of the family's simulated device, plugged in and probed (null,
    // with a failure, when the scanner never offered it). A receiver starts
    // in its setup mode (it takes settings only there); a GPRS or Ethernet
    // receiver with the settings it reports before anyone wrote them.
    // A panel answers with the serial when one is given.
    std::unique_ptr<TDeviceRoadLine> MakeLine(const TDevicePaneDescriptor& entry, bool factory = false,
                                              const TSimulatedDevice::TSerial* serial = nullptr)
    {
        auto line = std::make_unique<TDeviceRoadLine>();
        const std::uint16_t type = entry.Descriptor->GetTypeId();
        if (entry.Kind == vfhPaneKindReceiver) {
            line->ReceiverLine = std::make_unique<TSimulatedCarvexLine>(type);
            line->ReceiverLine->Receiver.SetupMode = true;
            if (type == 263 || type == 264)
                line->ReceiverLine->Receiver.SetReceiverSettings(factory ? RoadReceiverFactorySettings(type)
                                                                         : kRoadReceiverInitialSettings);
            line->ReceiverLine->Start();
        } else {
            line->PanelLine = std::make_unique<TSimulatedPanelLine>(type, entry.Descriptor->GetMemorySize());
            line->PanelLine->AnswerProbes = true;
            if (serial) line->PanelLine->Device.Serial = *serial;
            line->PanelLine->Start();
        }
        FSource.Plug(line->Path());
        if (!FPump.PumpUntil([&] { return FScanner.Ports()[line->Port()] && FScanner.Probes().empty(); },
                             std::chrono::seconds(60))) {
            ADD_FAILURE() << line->Path() << " was never offered";
            Unplug(line);
        }
        return line;
    }
    void Unplug(std::unique_ptr<TDeviceRoadLine>& line)
    {
        if (!line) return;
        FSource.Unplug(line->Path());
        TVfhCaDeviceIOManager::FreeInstance();
        line->Stop();
        line.reset();
    }

    // Questions answered yes, error boxes noted (and answered).
    void Answer()
    {
        for (TObject* o : FRenderer.GetInstances(TVfpDialogConfirmation::StaticClassInfo())) {
            auto* box = static_cast<TVfpDialogConfirmation*>(o);
            if (box->MessageType == vfpMessageError && FSeenBoxes.insert(o).second) Errors.insert(box->Message);
        }
        AnswerEveryQuestionYes(FRenderer);
    }
    void Press(TVpsAction* action)
    {
        VfcInTransaction(FRenderer,
                         [&] { FRenderer.AddInstance(std::make_unique<TVfpActionExecuteEvent>(action->Model())); });
    }
    static bool Has(const TVfhSoCaDevicePane& pane, std::uint8_t flag) { return (pane.StateFlags() & flag) != 0; }

    // Connects the pane to the line as the user does, and lets a read on
    // connecting end: empty, or why it did not connect.
    std::string Connect(TVfhSoCaDevicePane& pane, const TDeviceRoadLine& line)
    {
        FChooseSerialChannel(pane);
        pane.ConnectSerial(line.Port());
        if (!FPump.PumpUntil(
                [&] {
                    Answer();
                    return Has(pane, TVfhSoCaDevicePane::StateConnected) && !Has(pane, TVfhSoCaDevicePane::StateBusy);
                },
                std::chrono::seconds(60)))
            return "no connection: " + pane.StatusText();
        return "";
    }
    void Disconnect(TVfhSoCaDevicePane& pane)
    {
        if (!Has(pane, TVfhSoCaDevicePane::StateConnected)) return;
        Press(pane.ConnectAction());
        FPump.PumpUntil([&] {
            Answer();
            return !Has(pane, TVfhSoCaDevicePane::StateConnected);
        });
    }
    // The action's job, run to its end: empty, or why it failed.
    std::string RunJob(TVfhSoCaDevicePane& pane, TVpsAction* action, const std::string& what)
    {
        if (!action) return what + ": not offered";
        if (!action->GetEnabled()) return what + ": not enabled (" + pane.StatusText() + ")";
        Errors.clear();
        TRoadJobHeard heard(pane);
        Press(action);
        if (!FPump.PumpUntil(
                [&] {
                    Answer();
                    return heard.Ended;
                },
                std::chrono::seconds(120)))
            return what + ": " + (heard.Busy ? "did not end" : "did not start") + " (" + pane.StatusText() + ")";
        Answer();
        if (!Errors.empty()) return what + ": " + *Errors.begin();
        return "";
    }
    // Connected and read: a read on connecting does, or the read job.
    std::string ConnectAndRead(TVfhSoCaDevicePane& pane, const TDeviceRoadLine& line)
    {
        std::string failed = Connect(pane, line);
        // Read unless connecting read it (an edited configuration is no
        // longer at factory settings, yet connecting reads nothing over it).
        if (failed.empty() && !(pane.StateFlags() & TVfhSoCaDevicePane::StateHeldByDevice))
            failed = RunJob(pane, pane.ReadAction(), "read");
        return failed;
    }

    // The first offsets at which two images differ, with both bytes.
    static std::string ImageChanges(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after)
    {
        if (before.size() != after.size())
            return "size " + std::to_string(before.size()) + " -> " + std::to_string(after.size());
        std::string text;
        int shown = 0;
        for (std::size_t i = 0; i < before.size() && shown < 12; ++i)
            if (before[i] != after[i]) {
                text += "  " + std::to_string(i) + ": " + std::to_string(before[i]) + " -> " +
                        std::to_string(after[i]) + "\n";
                ++shown;
            }
        return text;
    }

private:
    TVfcStorageClient& FRenderer;
    TMainThreadPump& FPump;
    TTestSerialPortSource& FSource;
    TVfhCaDeviceIOSerialPortsScanner& FScanner;
    std::function<void(TVfhSoCaDevicePane&)> FChooseSerialChannel;
    std::set<TObject*> FSeenBoxes;
};

} // namespace Vek::Testing
