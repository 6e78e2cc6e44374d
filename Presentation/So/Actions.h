#pragma once
// The ribbon actions of the workbench that reach a device (unit
// Vek.Hardware.Presentation.So.Actions): the connect action of a device pane,
// the choice of a serial port of this machine that it and the bootloader
// update share, and the bootloader firmware update action of the main form.
//
// The connect action is the ribbon group "Соединение" where the user picks
// the channel (COM or UDP), the serial port or the IP address and port, and a
// toggle that connects or disconnects. The action never talks to a device:
// the toggle runs the pane's connection handler (OnExecute), and the pane
// reports the connection's state back through SetConnected.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Application/IOScanner.h"
#include "Frameworks/PresentationServer/Actions.h"
#include "Frameworks/PresentationServer/Editors.h"

namespace Vek {

class TVfhNativeMdFirmware;

// The firmware of a file the user chose for an update. The reader refuses a
// file that is no firmware in its fixed English text; that refusal reaches
// the user in the program's words (an Exception with VfhNotAFirmwareText), and
// nothing has been sent then. A file without blocks raises as the reader does.
inline constexpr const char* VfhNotAFirmwareText = "Указанный файл не содержит микропрограмму: ничего не отправлено";
TVfhNativeMdFirmware VfhChosenFirmware(const std::uint8_t* data, std::size_t length);

// The scanner whose serial ports the workbench's port choices and
// create-device actions follow when none is given: the process's own unless
// one is set (a test program sets one over lines of its own). Main thread.
TVfhCaDeviceIOSerialPortsScanner& VfhHostSerialPortsScanner();
void VfhSetHostSerialPortsScanner(TVfhCaDeviceIOSerialPortsScanner* scanner);
// Makes the scanner the first time one is asked for and none is set, so a
// program that never offers ports starts no scanner thread.
void VfhSetHostSerialPortsScannerFactory(TVfhCaDeviceIOSerialPortsScanner* (*factory)());

// The serial ports of this machine as a lookup: one item per port that the
// scanner lists (caption the port's name, Order its number), following ports
// that come and go. Without a selection a new port becomes it. The selected
// port stays selected when its line goes: its item stays, captioned as
// absent, until the line comes back (and the item is the port's again) or
// another port is chosen (and the absent item goes).
class TVfhEditorHostSerialPorts : public TVpsEditor {
    VEK_CLASS_IN(TVfhEditorHostSerialPorts, TVpsEditor, "Vek.Hardware.Presentation.So.Actions")
public:
    // Caller's presentation transaction; hears at once of every port known.
    TVfhEditorHostSerialPorts(TVpsControl& owner, TVfhCaDeviceIOSerialPortsScanner& scanner);
    ~TVfhEditorHostSerialPorts() override;

    TVfpEditorLookup* Lookup() const noexcept { return static_cast<TVfpEditorLookup*>(GetModel()); }
    // What an absent selected port's caption adds to its name.
    static constexpr const char* AbsentSuffix = " (нет)";

    // The selected port's number, also while its line is absent; 0 when none.
    std::uint32_t GetPort() const;
    // Whether a port is selected and its line is there.
    bool IsPresent() const noexcept { return Lookup()->SelectedItem && Lookup()->SelectedItem != FAbsent; }
    // The item of the port; nil when the port is not listed.
    TVfpEditorLookupItem* FindItem(std::uint32_t port) const;
    // Selects the item (nil for none), recording the change and telling the
    // selection handler when it differs from the selection.
    void SelectItem(TVfpEditorLookupItem* item);

    // Runs when the selection changed (here or by the user).
    Delegate<void()> OnSelectionChanged;

private:
    void LookupChanged(TObject*, const TVfcNotification&);
    void PortsChanged(const TVfhCaDeviceIOSerialPortsSet& added, const TVfhCaDeviceIOSerialPortsSet& removed);

    // The absent port's item goes once it is no longer selected.
    void DropAbsentUnlessSelected();

    TVfhCaDeviceIOSerialPortsScanner* FScanner;
    TVfpEditorLookupItem* FSelected = nullptr;
    // The selected item whose line went; nil while the selected line is there.
    TVfpEditorLookupItem* FAbsent = nullptr;
    TVfcSubscription FLookupChanges;
};

// The port choice as a control of an action: caption "Порт", width 60, the
// selected port's name as its value.
class TVfhSoActionControlHostSerialPortsLookup : public TVpsObject {
    VEK_CLASS_IN(TVfhSoActionControlHostSerialPortsLookup, TVpsObject, "Vek.Hardware.Presentation.So.Actions")
public:
    // Caller's presentation transaction. The editor hangs on the owner control
    // of the application.
    TVfhSoActionControlHostSerialPortsLookup(TVpsApplication& application, bool separated, std::uint8_t order,
                                             TVfpAction* action, TVfhCaDeviceIOSerialPortsScanner& scanner);
    ~TVfhSoActionControlHostSerialPortsLookup() override;

    TVfpActionControl* Control() const noexcept { return FControl; }
    TVfhEditorHostSerialPorts& Editor() const noexcept { return *FEditor; }
    std::uint32_t GetPort() const { return FEditor->GetPort(); }
    bool IsPresent() const noexcept { return FEditor->IsPresent(); }
    // Selects the port when it is listed and not selected already.
    void SelectPort(std::uint32_t port);
    void SetEnabled(bool enabled);
    void SetVisible(bool visible);

    // The owner's handler of a changed selection.
    Delegate<void()> OnChange;

private:
    void SelectionChanged();

    std::unique_ptr<TVfhEditorHostSerialPorts> FEditor;
    TVfpActionControl* FControl = nullptr;
};

class TVfhSoActionDeviceConnect : public TVpsAction {
    VEK_CLASS_IN(TVfhSoActionDeviceConnect, TVpsAction, "Vek.Hardware.Presentation.So.Actions")
public:
    // Offered channels.
    enum : std::uint8_t { ChannelSerial = 0x02, ChannelUdp = 0x04 };

    // initialChannel: 0 none chosen, 1 COM, 2 UDP; channels: ChannelSerial,
    // ChannelUdp or both. The caller holds a presentation transaction open.
    // The scanner is the process's own unless one is given (tests).
    TVfhSoActionDeviceConnect(TVpsApplication& application, std::uint8_t initialChannel, std::uint8_t channels,
                              std::uint8_t order, TVfhCaDeviceIOSerialPortsScanner* scanner = nullptr);
    ~TVfhSoActionDeviceConnect() override;

    bool GetConnected() const noexcept { return FConnected; }
    // The pane's report of the connection state. Connecting over UDP keeps
    // the address and port for the next time (a failed write raises).
    void SetConnected(bool connected);
    // 1 COM, 2 UDP, 0 when no channel is selected.
    std::uint8_t GetChannel() const;
    // The selected port's number in the serial port registry, also while its
    // line is absent (connecting then says the port is gone); 0 when none.
    std::uint32_t GetSerialPort() const;
    // Selects the port when the scanner lists it.
    void SetSerialPort(std::uint32_t port);
    // The entered IPv4 address (host order) and port; 0 when UDP is not offered.
    std::uint32_t GetIpAddress() const;
    std::uint16_t GetIpPort() const;
    // A local UDP port for a new connection: 2000 plus a number below 60000.
    static std::uint16_t GetRandomLocalPort();

    // The controls (nil for those of a channel not offered).
    TVfpActionControl* ChannelControl() const noexcept { return FChannelControl; }
    TVfpActionControl* ToggleControl() const noexcept { return FToggleControl; }
    TVfpActionControl* IpAddressControl() const noexcept { return FIpAddressControl; }
    TVfpActionControl* IpPortControl() const noexcept { return FIpPortControl; }
    TVfhSoActionControlHostSerialPortsLookup* PortLookup() const noexcept { return FPortLookup.get(); }

    // Brings the controls in line with the channel and the connection state.
    void UpdateDisplay();
    // Pressing the toggle: the pane's handler; the toggle then shows the
    // state the pane reported, not the press.
    void Execute() override;

private:
    void ChannelChanged(TObject*, const TVfcNotification&);

    TVfpActionControl* FChannelControl = nullptr;
    TVfpActionControl* FToggleControl = nullptr;
    TVfpActionControl* FIpAddressControl = nullptr;
    TVfpActionControl* FIpPortControl = nullptr;
    std::unique_ptr<TVfhSoActionControlHostSerialPortsLookup> FPortLookup;
    bool FConnected = false;
    TVfcSubscription FChannelChanges;
};

// The main form's firmware update through a device's bootloader over a
// serial port of this machine: port, speed, bus number and waiting time, and
// the button that asks for the firmware file.
class TVfhSoActionDeviceBootloaderFirmwareUpdate : public TVpsAction {
    VEK_CLASS_IN(TVfhSoActionDeviceBootloaderFirmwareUpdate, TVpsAction, "Vek.Hardware.Presentation.So.Actions")
public:
    // (port, speed, bus number, wait seconds, firmware): the firmware goes
    // when the handler returns.
    using TUpdateEvent = Delegate<void(std::uint8_t port, std::uint32_t speed, std::uint8_t busNumber,
                                       std::uint32_t waitSeconds, const TVfhNativeMdFirmware& firmware)>;

    // Caller's presentation transaction.
    TVfhSoActionDeviceBootloaderFirmwareUpdate(TVpsApplication& application, std::uint8_t order,
                                               TVfhCaDeviceIOSerialPortsScanner* scanner = nullptr);
    ~TVfhSoActionDeviceBootloaderFirmwareUpdate() override;

    // Pressing the update button: asks for the firmware file.
    void Execute() override;

    TUpdateEvent OnUpdate;

    TVfpActionControl* UpdateControl() const noexcept { return FUpdateControl; }
    TVfpActionControl* SpeedControl() const noexcept { return FSpeedControl; }
    TVfpActionControl* BusNumberControl() const noexcept { return FBusNumberControl; }
    TVfpActionControl* WaitControl() const noexcept { return FWaitControl; }
    TVfhSoActionControlHostSerialPortsLookup& PortLookup() const noexcept { return *FPortLookup; }
    TVfpDialogFileOpen* Dialog() const noexcept { return FDialog; }

private:
    void PortSelectionChanged();
    void FileChosen(TObject*, const TVfcNotification& notification);

    TVfpActionControl* FUpdateControl = nullptr;
    TVfpActionControl* FSpeedControl = nullptr;
    TVfpActionControl* FBusNumberControl = nullptr;
    std::unique_ptr<TVfhSoActionControlHostSerialPortsLookup> FPortLookup;
    TVfpActionControl* FWaitControl = nullptr;
    TVfpDialogFileOpen* FDialog = nullptr;
    TVfcSubscription FResults;
};

} // namespace Vek
