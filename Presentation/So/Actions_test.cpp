// The connect action, the serial-port choice it shares with the bootloader
// update, and the bootloader update action, on a presentation store with a
// scanner whose ports the test plugs in and out.
#include <gtest/gtest.h>

#include <fstream>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/RS232.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Firmware.h"
#include "Native/Conventional/Presentation/So/ServerFixture_test.h"
#include "Presentation/So/Actions.h"
#include "Presentation/So/Settings.h"
#include "Presentation/So/HostLines_test.h"
#include "Testing/FirmwareFile.h"
#include "Testing/MainThreadPump.h"
#include "Testing/TempDir.h"
#include "Testing/TestSerialPortSource.h"

namespace Vek::Testing {
namespace {

using TBytes = std::vector<std::uint8_t>;

// What the actions' handlers were called with.
struct TRecorder {
    // Only the block count of the firmware is kept, because the firmware itself goes when the
    // handler returns and a stored reference would dangle.
    struct TCall {
        std::uint8_t Port, Bus;
        std::uint32_t Speed, Wait;
        std::size_t Blocks;
    };
    int Presses = 0;
    std::vector<TCall> Calls;

    void Press(TObject*) { ++Presses; }
    // Bound to OnUpdate, so the parameters must keep the order of TUpdateEvent: port, speed, bus
    // number, wait.
    void Update(std::uint8_t port, std::uint32_t speed, std::uint8_t bus, std::uint32_t wait,
                const TVfhNativeMdFirmware& firmware)
    {
        // The fields of TCall are declared in another order than the parameters (Port, Bus, Speed,
        // Wait), so bus comes before speed here.
        Calls.push_back({port, bus, speed, wait, firmware.GetBlockCount()});
    }
};

// Each test gets its own scanner over a source it controls and hands that scanner to the actions
// explicitly, so neither the machine's real ports nor the process's scanner plays a part. Changes
// made through Server stand for the program, changes made through Renderer for the user.
class HostPorts : public ServerFixture {
protected:
    HostPorts()
    {
        auto source = std::make_unique<TTestSerialPortSource>();
        // The raw pointer has to be taken before the move: the scanner owns the source afterwards,
        // and the tests still need it to plug lines in and out.
        Source = source.get();
        Scanner = std::make_unique<TVfhCaDeviceIOSerialPortsScanner>(std::move(source));
        // The scanner's first reading.
        Pump.PumpUntil([&] { return Scanner->Ports().none() && Pump.WakeUpCount() > 0; });
    }
    // The order matters. The actions go first, inside a transaction because they take their
    // controls out of the presentation store, and while the scanner their port editors point to is
    // still alive. The scanner follows, and the hardware manager that ran its probes goes last. A
    // test that made only one of the actions, or has already dropped them, is fine, since
    // resetting an empty pointer does nothing.
    ~HostPorts() override
    {
        VfcInTransaction(Server, [&] {
            Connect.reset();
            Bootloader.reset();
        });
        Scanner.reset();
        // The probes of the plugged lines ran on the program's hardware manager.
        TVfhCaDeviceIOManager::FreeInstance();
    }

    // Plugs a line in (or out) and waits for the scanner to list (or drop) it.
    std::uint32_t Plug(const std::string& name) { return PlugHostLine(Pump, *Source, *Scanner, name); }
    void Unplug(const std::string& name, std::uint32_t port)
    {
        UnplugHostLine(Pump, *Source, *Scanner, name, port);
    }

    // Replaces the action of an earlier call. The new one is built before the assignment destroys
    // the old one, so both exist for a moment within the same transaction, and references returned
    // earlier are dangling afterwards.
    TVfhSoActionDeviceConnect& MakeConnect(std::uint8_t initial, std::uint8_t channels)
    {
        VfcInTransaction(Server, [&] {
            Connect = std::make_unique<TVfhSoActionDeviceConnect>(Root(), initial, channels, 11, Scanner.get());
        });
        return *Connect;
    }
    TVfhSoActionDeviceBootloaderFirmwareUpdate& MakeBootloader()
    {
        VfcInTransaction(Server, [&] {
            Bootloader = std::make_unique<TVfhSoActionDeviceBootloaderFirmwareUpdate>(Root(), 2, Scanner.get());
        });
        return *Bootloader;
    }

    // The user picks an item of a lookup, as the renderer writes it.
    void Choose(TVfpEditorLookup* lookup, TVfpEditorLookupItem* item)
    {
        VfcInTransaction(Renderer, [&] {
            lookup->SelectedItem = item;
            Renderer.UpdateInstance(lookup);
        });
    }
    // Gives the captions of one lookup in the order of its items' Order, which for a port lookup
    // is the port number. Items numbered 3 "C" and 1 "A" come back as "A", "C", whatever order the
    // store lists them in.
    std::vector<std::string> Captions(const TVfpEditorLookup* lookup)
    {
        std::vector<std::pair<std::int32_t, std::string>> items;
        for (TObject* o : Renderer.GetInstances(TVfpEditorLookupItem::StaticClassInfo())) {
            auto* item = static_cast<TVfpEditorLookupItem*>(o);
            // The store holds the items of other lookups as well, such as those of the channel
            // choice, so the owning editor has to be compared.
            if (item->Editor == lookup) items.emplace_back(item->Order, item->Caption);
        }
        // Pairs compare by Order first; the caption only decides between items of equal Order.
        std::sort(items.begin(), items.end());
        std::vector<std::string> captions;
        for (auto& i : items) captions.push_back(i.second);
        return captions;
    }

    TMainThreadPump Pump;
    TempDir Lines;
    // Not owned: it points into Scanner and is valid only as long as that lives.
    TTestSerialPortSource* Source = nullptr;
    std::unique_ptr<TVfhCaDeviceIOSerialPortsScanner> Scanner;
    std::unique_ptr<TVfhSoActionDeviceConnect> Connect;
    std::unique_ptr<TVfhSoActionDeviceBootloaderFirmwareUpdate> Bootloader;
};

TEST_F(HostPorts, TheChannelStartsAsAskedOrWithTheLastOffered)
{
    using A = TVfhSoActionDeviceConnect;
    // Expected is what GetChannel returns: 1 COM, 2 UDP, 0 none.
    struct TCase {
        std::uint8_t Initial, Channels, Expected;
    };
    // Initial 0 takes the last channel offered: UDP when both are, COM when it is alone. An
    // initial channel that is not offered is not replaced by another: {2, ChannelSerial} gives 0,
    // so nothing is selected and the toggle is disabled.
    const TCase cases[] = {
        {0, A::ChannelSerial | A::ChannelUdp, 2}, {1, A::ChannelSerial | A::ChannelUdp, 1},
        {2, A::ChannelSerial | A::ChannelUdp, 2}, {0, A::ChannelSerial, 1},
        {2, A::ChannelSerial, 0},                 {1, A::ChannelUdp, 0},
    };
    for (const TCase& c : cases) {
        // The casts make the numbers readable; a std::uint8_t would be printed as a character.
        SCOPED_TRACE(testing::Message() << int(c.Initial) << "/" << int(c.Channels));
        TVfhSoActionDeviceConnect& action = MakeConnect(c.Initial, c.Channels);
        EXPECT_EQ(action.GetChannel(), c.Expected);
        EXPECT_EQ(action.ToggleControl()->Enabled, c.Expected != 0) << "no channel, no connecting";
        // Which controls exist depends on the channels offered, while which are visible depends on
        // the channel selected. With {2, ChannelSerial} the port lookup exists but stays hidden,
        // as no channel is selected.
        EXPECT_EQ(action.PortLookup() != nullptr, (c.Channels & A::ChannelSerial) != 0);
        EXPECT_EQ(action.IpAddressControl() != nullptr, (c.Channels & A::ChannelUdp) != 0);
        if (action.PortLookup()) {
            EXPECT_EQ(action.PortLookup()->Control()->Visible, c.Expected == 1);
        }
        if (action.IpPortControl()) {
            EXPECT_EQ(action.IpPortControl()->Visible, c.Expected == 2);
            // Without stored values the last port is 30001.
            EXPECT_EQ(action.GetIpPort(), 30001);
            EXPECT_EQ(action.GetIpAddress(), 0u);
        }
        EXPECT_EQ(action.ToggleControl()->Caption, "Соединиться");
        EXPECT_EQ(action.Model()->Group, "Соединение");
    }
}

TEST_F(HostPorts, ConnectingLocksTheChoiceAndTheToggleShowsTheReportedState)
{
    // Initial 0 with both channels offered selects UDP, so the address controls are the ones in
    // use until COM is chosen further down.
    TVfhSoActionDeviceConnect& action = MakeConnect(0, TVfhSoActionDeviceConnect::ChannelSerial |
                                                           TVfhSoActionDeviceConnect::ChannelUdp);
    TRecorder recorder;
    // A reference, so the later checks read the live count and not a copy taken here.
    const int& presses = recorder.Presses;
    action.OnExecute = TVpsNotifyEvent::Bind<&TRecorder::Press>(&recorder);
    // The renderer keeps room for the caption while connected from the start.
    EXPECT_EQ(action.ToggleControl()->DownCaption, "Разъединиться");
    // This stands for the pane's report. As UDP is selected, it also runs the path that keeps the
    // address and port for the next time.
    VfcInTransaction(Server, [&] { action.SetConnected(true); });
    EXPECT_FALSE(action.ChannelControl()->Enabled);
    EXPECT_FALSE(action.IpAddressControl()->Enabled);
    EXPECT_FALSE(action.IpPortControl()->Enabled);
    EXPECT_FALSE(action.PortLookup()->Control()->Enabled);
    EXPECT_EQ(action.ToggleControl()->Caption, "Разъединиться");
    EXPECT_EQ(action.ToggleControl()->Hint, "Завершить сеанс соединения с устройством");
    ASSERT_NE(action.ToggleControl()->Icon, nullptr);
    EXPECT_EQ(action.ToggleControl()->Value.ToInteger(), 1);

    // The user presses the toggle; the pane has not reported anything yet,
    // so the toggle keeps showing the connection.
    VfcInTransaction(Renderer, [&] {
        // The press is played in full: the toggle's value flips to up and the execute event
        // follows in the same transaction. The action therefore has to undo a value that was
        // really written, not merely leave one alone.
        action.ToggleControl()->Value = TVfcDataAccessorBoolean::FromValue(false);
        Renderer.UpdateInstance(action.ToggleControl());
        Renderer.AddInstance(std::make_unique<TVfpActionExecuteEvent>(action.Model()));
    });
    EXPECT_EQ(presses, 1);
    // The recorder only counts and never calls SetConnected, so the action still holds itself
    // connected and puts the value back from 0 to 1.
    EXPECT_EQ(action.ToggleControl()->Value.ToInteger(), 1);

    VfcInTransaction(Server, [&] { action.SetConnected(false); });
    EXPECT_TRUE(action.ChannelControl()->Enabled);
    EXPECT_EQ(action.ToggleControl()->Caption, "Соединиться");

    // Choosing COM shows the port choice and hides the address.
    auto* channels = static_cast<TVfpEditorLookup*>(action.ChannelControl()->Editor);
    // The item is looked up by its editor and its caption, as the action offers no access to its
    // channel items.
    TVfpEditorLookupItem* com = nullptr;
    for (TObject* o : Renderer.GetInstances(TVfpEditorLookupItem::StaticClassInfo()))
        if (auto* i = static_cast<TVfpEditorLookupItem*>(o); i->Editor == channels && i->Caption == "COM") com = i;
    ASSERT_NE(com, nullptr);
    Choose(channels, com);
    EXPECT_EQ(action.GetChannel(), 1);
    EXPECT_TRUE(action.PortLookup()->Control()->Visible);
    EXPECT_FALSE(action.IpAddressControl()->Visible);
    EXPECT_EQ(presses, 1) << "choosing a channel connects nothing";
}

// The technician's port is his until he picks another: a line that goes
// leaves it chosen and shown as absent (connecting then says the port is
// gone), and the same line back makes it usable again. Nothing else that
// comes or goes takes its place.
TEST_F(HostPorts, AChosenPortStaysChosenWhileItsLineIsGoneAndServesAgainWhenItComesBack)
{
    // Plugged before the action is made, so this covers the ports the editor hears of on
    // construction; with nothing selected yet, the first of them becomes the selection.
    const std::uint32_t a = Plug("lineA");
    TVfhSoActionDeviceConnect& action = MakeConnect(1, TVfhSoActionDeviceConnect::ChannelSerial);
    TVfpEditorLookup* lookup = action.PortLookup()->Editor().Lookup();
    const TVfhMcSerialPortRegistry& registry = TVfhMcSerialPortRegistry::Instance();
    const std::string absent = TVfhEditorHostSerialPorts::AbsentSuffix;
    // Reads the value the control displays, not the item's caption, so the checks also prove that
    // the control follows when the item is renamed.
    auto shown = [&] { return action.PortLookup()->Control()->Value.ToText(vfcTextDisplay); };
    const std::string nameA = registry.DisplayName(a);
    EXPECT_EQ(Captions(lookup), std::vector<std::string>{nameA});
    EXPECT_EQ(action.GetSerialPort(), a);
    EXPECT_EQ(shown(), nameA);

    const std::uint32_t b = Plug("lineB");
    const std::uint32_t c = Plug("lineC");
    const std::string nameB = registry.DisplayName(b), nameC = registry.DisplayName(c);
    EXPECT_EQ(action.GetSerialPort(), a) << "a new adapter never takes the pane's line";
    EXPECT_EQ(Captions(lookup).size(), 3u);

    VfcInTransaction(Server, [&] { action.SetSerialPort(b); });
    EXPECT_EQ(action.GetSerialPort(), b);
    // No line plugged in this test has the number 250, so the request must leave the selection as
    // it was.
    VfcInTransaction(Server, [&] { action.SetSerialPort(250); });
    EXPECT_EQ(action.GetSerialPort(), b) << "a port not listed is not chosen";

    // The chosen line goes: it stays chosen, shown as absent.
    Unplug("lineB", b);
    EXPECT_EQ(action.GetSerialPort(), b) << "the chosen port jumped to another line";
    EXPECT_FALSE(action.PortLookup()->IsPresent());
    EXPECT_EQ(shown(), nameB + absent);
    // The absent item keeps its Order, the port number, and so its place between the other two
    // instead of moving to the end.
    EXPECT_EQ(Captions(lookup), (std::vector<std::string>{nameA, nameB + absent, nameC}));
    EXPECT_TRUE(action.ToggleControl()->Enabled) << "connecting says the port is gone";
    EXPECT_NE(action.PortLookup()->Control()->Hint.find(nameB + " отключен"), std::string::npos)
        << action.PortLookup()->Control()->Hint;
    // Lines that are not chosen come and go around it.
    Unplug("lineA", a);
    // Captions come sorted by port number, so the list expected below also requires that the new
    // line is numbered after lineC and does not get the number lineA left free.
    const std::uint32_t d = Plug("lineD");
    EXPECT_EQ(action.GetSerialPort(), b);
    EXPECT_EQ(Captions(lookup), (std::vector<std::string>{nameB + absent, nameC, registry.DisplayName(d)}));

    // Back: the same port, usable again.
    EXPECT_EQ(Plug("lineB"), b);
    EXPECT_EQ(action.GetSerialPort(), b);
    // GetPort answers the same whether the line is there or not, so only this check tells a
    // returned line from an absent one.
    EXPECT_TRUE(action.PortLookup()->IsPresent());
    EXPECT_EQ(shown(), nameB);
    EXPECT_EQ(action.PortLookup()->Control()->Hint, "Номер COM-порта");
    EXPECT_EQ(Captions(lookup), (std::vector<std::string>{nameB, nameC, registry.DisplayName(d)}));

    // Gone again, then the technician picks another line: the absent one
    // is no longer offered.
    Unplug("lineB", b);
    TVfpEditorLookupItem* itemC = action.PortLookup()->Editor().FindItem(c);
    ASSERT_NE(itemC, nullptr);
    // This goes through the renderer, so the editor learns of it from the lookup's change
    // notification and not through SelectItem; the absent item must be dropped on that path too.
    Choose(lookup, itemC);
    EXPECT_EQ(action.GetSerialPort(), c);
    EXPECT_EQ(shown(), nameC);
    EXPECT_EQ(Captions(lookup), (std::vector<std::string>{nameC, registry.DisplayName(d)}));
    Unplug("lineC", c);
    Unplug("lineD", d);
    // Both lines are gone, but only the selected one leaves an item behind; the item of lineD was
    // not selected and goes with its line.
    EXPECT_EQ(Captions(lookup), std::vector<std::string>{nameC + absent});
    EXPECT_EQ(action.GetSerialPort(), c);
}

// Without a choice, the line that comes is offered; a lookup whose only line
// was offered that way keeps it as the choice when it goes.
TEST_F(HostPorts, WithoutAChoiceTheLineThatComesIsOffered)
{
    TVfhSoActionDeviceConnect& action = MakeConnect(1, TVfhSoActionDeviceConnect::ChannelSerial);
    EXPECT_EQ(action.GetSerialPort(), 0u);
    // The action is made before any line is plugged in, so the lookup starts without items and
    // GetPort gives 0.
    EXPECT_TRUE(Captions(action.PortLookup()->Editor().Lookup()).empty());
    EXPECT_TRUE(action.ToggleControl()->Enabled) << "a channel is chosen, even without a port";
    const std::uint32_t e = Plug("lineE");
    EXPECT_EQ(action.GetSerialPort(), e);
    EXPECT_TRUE(action.PortLookup()->IsPresent());
    Unplug("lineE", e);
    EXPECT_EQ(action.GetSerialPort(), e);
    EXPECT_FALSE(action.PortLookup()->IsPresent());
}

TEST_F(HostPorts, TheBootloaderUpdateNeedsAPortAndOffersItsDefaults)
{
    TVfhSoActionDeviceBootloaderFirmwareUpdate& action = MakeBootloader();
    EXPECT_FALSE(action.UpdateControl()->Enabled);
    EXPECT_FALSE(action.UpdateControl()->IsEnabled()) << "the button shows disabled";
    EXPECT_EQ(action.SpeedControl()->Value.ToInteger(), 115200);
    EXPECT_EQ(action.WaitControl()->Value.ToInteger(), 10);
    // The bus number is a lookup whose items carry the number in Order: the default "Хост" has
    // 127, which is the value the update handler receives.
    auto* bus = static_cast<TVfpEditorLookup*>(action.BusNumberControl()->Editor);
    ASSERT_NE(bus->SelectedItem, nullptr);
    EXPECT_EQ(bus->SelectedItem->Caption, "Хост");
    EXPECT_EQ(bus->SelectedItem->Order, 127);
    EXPECT_EQ(Captions(bus).size(), 32u);
    EXPECT_EQ(action.Model()->Group, "Обновление микропрограммы");

    const std::uint32_t port = Plug("adapter");
    // Nobody picked the port: the lookup selects the first line that comes, and that change of
    // selection enables the button.
    EXPECT_TRUE(action.UpdateControl()->Enabled);
    EXPECT_EQ(action.PortLookup().GetPort(), port);
    Unplug("adapter", port);
    // Unlike the connect toggle, which stays enabled with an absent port, this button needs a
    // selected port whose line is there.
    EXPECT_FALSE(action.UpdateControl()->Enabled) << "the last adapter went";
}

TEST_F(HostPorts, AChosenFirmwareFileGoesToTheHandlerWithTheChosenValues)
{
    const std::uint32_t port = Plug("adapter");
    TVfhSoActionDeviceBootloaderFirmwareUpdate& action = MakeBootloader();
    TRecorder recorder;
    const auto& calls = recorder.Calls;
    action.OnUpdate = TVfhSoActionDeviceBootloaderFirmwareUpdate::TUpdateEvent::Bind<&TRecorder::Update>(&recorder);
    VfcInTransaction(Renderer, [&] {
        // Only the speed is changed, so the call checked below shows one entered value arriving
        // next to the defaults for bus number and wait.
        action.SpeedControl()->Value = TVfcDataAccessorOrdinal32S::FromValue(57600);
        Renderer.UpdateInstance(action.SpeedControl());
    });

    const auto file = Lines / "firmware.bin";
    {
        const TBytes bytes = MakeFirmwareFile();
        // The stream is a temporary that closes at the end of the statement, so the whole file is
        // on disk before the dialog is answered.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    // Plays one round of the dialog. The press makes the action add a dialog request to the store;
    // the renderer takes the request away, writes the file name and adds the result event. Name
    // and result share one transaction, so the name is in place when the action handles the
    // answer. Removing the request is also what lets the count of 1 hold again in the next round.
    auto answer = [&](std::uint8_t result) {
        VfcInTransaction(Renderer, [&] { Renderer.AddInstance(std::make_unique<TVfpActionExecuteEvent>(action.Model())); });
        EXPECT_EQ(CountModel<TVfpDialogExecuteEvent>(), 1u) << "the dialog is asked for";
        VfcInTransaction(Renderer, [&] {
            for (TObject* o : Renderer.GetInstances(TVfpDialogExecuteEvent::StaticClassInfo())) Renderer.DeleteInstance(o);
            action.Dialog()->Filename = file.string();
            Renderer.UpdateInstance(action.Dialog());
            Renderer.AddInstance(std::make_unique<TVfpDialogOpenFileResultEvent>(action.Dialog(), result, nullptr));
        });
    };
    // The file name is filled in here as well, so it is the result code alone that keeps the
    // update from starting.
    answer(vfpResultCancelled);
    EXPECT_TRUE(calls.empty()) << "a cancelled dialog starts nothing";
    answer(vfpResultAccepted);
    // An assertion that ends the test, because the lines below index the first call.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Port, port);
    EXPECT_EQ(calls[0].Speed, 57600u);
    EXPECT_EQ(calls[0].Bus, 127);
    EXPECT_EQ(calls[0].Wait, 10u);
    EXPECT_EQ(calls[0].Blocks, 1u);
    EXPECT_EQ(CountModel<TVfpDialogOpenFileResultEvent>(), 0u) << "the answer is taken away";

    // A file that is no firmware starts nothing and says so.
    std::ofstream(file, std::ios::binary) << "not a firmware image";
    // The refusal is raised while the action handles the answer and comes out of the renderer's
    // transaction to the caller.
    EXPECT_ANY_THROW(answer(vfpResultAccepted));
    // Still the one call of the accepted firmware; the refused file added none.
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(HostPorts, TheActionsTakeAllTheirModelAlongWhenTheyGo)
{
    // With a line plugged in, both actions also create a port item, so the count covers items made
    // for ports and not just the fixed controls.
    Plug("adapter");
    auto makeAndDrop = [&] {
        MakeConnect(0, TVfhSoActionDeviceConnect::ChannelSerial | TVfhSoActionDeviceConnect::ChannelUdp);
        MakeBootloader();
        VfcInTransaction(Server, [&] {
            Connect.reset();
            Bootloader.reset();
        });
    };
    // The first round leaves the icons, which the application keeps.
    makeAndDrop();
    // Taken after a complete round and not before it, since the icons that stay would otherwise
    // count as left behind.
    const std::size_t before = CountModel<TVfpObject>();
    makeAndDrop();
    EXPECT_EQ(CountModel<TVfpObject>(), before);
}

} // namespace
} // namespace Vek::Testing
