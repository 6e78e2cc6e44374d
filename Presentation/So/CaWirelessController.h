#pragma once
// The mode controller of a radio panel's device pane, shared by the radio
// panel families: the folder tree of the panel's kinds (the last folder
// remembered in "FolderTreeIndex"), the unit list each folder shows with the
// presets of its add tool, the signal levels of the radio devices' rows, and
// the form opened for the selected object or folder. What differs between
// families is one record of data (TVfhSoCaWirelessKinds).
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "Frameworks/PresentationServer/Forms.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Presentation/So/ModeController.h"

namespace Vek {

class TVfhNativeDeviceItemCommunicatorSrd;
class TVfhSoUserCodeTools;
struct TVfhSoUserCodeRule;
class TVpsGridColumn;
class TVpsGridItem;
class TVpsSoUnitList;

// What a folder kind shows in the unit list: the view, the class, and the
// presets of the objects its add tool makes.
struct TVfhSoCaWirelessFolder {
    std::uint8_t Kind = 0;
    std::int32_t View = 0;
    const ClassInfo* Class = nullptr;
    // The attribute that takes the panel in new objects ("Device", or
    // "Master" for radio devices); nil: the folder has no add tool.
    const char* PanelAttribute = nullptr;
    // Non-zero: new objects are radio devices of this type code.
    std::uint16_t TypeId = 0;
};

// The order of the folders of the radio panels with an Ethernet/Wi-Fi
// modules' folder (kind 8, last): the others by their kind.
inline constexpr TVfhNativeSoTreePane::TOrderValues kVfhSoCaWirelessModuleOrders = [] {
    TVfhNativeSoTreePane::TOrderValues orders{};
    orders[8] = 100;
    for (std::uint8_t kind = 11; kind <= 14; ++kind) orders[kind] = kind - 10;
    orders[16] = 6;
    orders[18] = 8;
    orders[20] = 10;
    for (std::uint8_t kind = 21; kind <= 24; ++kind) orders[kind] = kind - 10;
    return orders;
}();

// A folder whose caption is the family's own rather than the tree's.
struct TVfhSoCaWirelessCaption {
    std::uint8_t Kind = 0;
    const char* Caption = "";
};

struct TVfhSoCaWirelessKinds {
    std::uint32_t NodeMask = 0;
    // The order of each kind's node; nil: each node in its kind's place.
    const TVfhNativeSoTreePane::TOrderValues* Orders = nullptr;
    std::span<const TVfhSoCaWirelessCaption> Captions;
    // The folder selected when the remembered one is not in the tree.
    std::uint8_t FallbackKind = 20;
    std::span<const TVfhSoCaWirelessFolder> Folders;
    // Kinds whose folder hides the unit list (0 always does).
    std::span<const std::uint8_t> HiddenKinds;
    // The radio link of a row's object; nil for objects that have none.
    TVfhNativeDeviceItemCommunicatorSrd* (*Radio)(TObject* instance) = nullptr;
    // The column (by its column index) whose cells show the signal levels.
    std::int32_t SignalColumn = 10;
    // The form of an object (nil: none), by its class and Id.
    TVpsForm* (*FormFor)(TVpsFormManager& manager, TObject* instance) = nullptr;
    // The form of a folder (nil: none), on the panel.
    TVpsForm* (*FormById)(TVpsFormManager& manager, std::int32_t kind, TObject* panel) = nullptr;
    // Cards presented while registering go to users while this folder is
    // selected: to the listed user when its number is in the range.
    std::uint8_t UsersKind = 14;
    std::int32_t CardUserFirst = 1;
    std::int32_t CardUserLast = 0;
    // The users whose codes the user list's code tool clears; nil: no tool.
    const TVfhSoUserCodeRule* UserCodes = nullptr;
};

// The radio link of T's objects (the family's radio device class).
template <class T>
TVfhNativeDeviceItemCommunicatorSrd* VfhRadioOf(TObject* instance)
{
    auto* radio = dynamic_cast<T*>(instance);
    return radio ? radio->Communicator : nullptr;
}

class TVfhSoCaWirelessController : public TVfhSoCaDeviceModeController {
public:
    // Unit-list tools: the view choice and the find box.
    static constexpr std::uint8_t UnitListTools = 0x05;
    // The pane's options: forms reselect their folders; the list is edited
    // and set up per folder.
    static constexpr std::uint8_t PaneFlags = KeepFormFolders | EditableUnitList;

    class TFormManager : public TVfhSoCaFormManager {
    public:
        TFormManager(TVpsObject& owner, const TVfhSoCaWirelessKinds& kinds)
            : TVfhSoCaFormManager(owner, kinds.FormFor, kinds.FormById)
        {
        }
    };

    // The three parts the pane places and owns.
    struct TParts {
        std::unique_ptr<TVfhNativeSoTreePane> Tree;
        std::unique_ptr<TVpsSoUnitList> UnitList;
        std::unique_ptr<TVpsDetailPane> DetailPane;
    };
    // Makes the parts on the owner's application (the pane's), the tree
    // ordered and captioned as the kinds say (caller's presentation
    // transaction).
    static void MakeParts(TVpsObject& owner, const TVfhSoCaWirelessKinds& kinds, TParts& parts);

    // Selects the remembered folder, or the fallback one when the tree has
    // no such folder.
    TVfhSoCaWirelessController(TVpsApplication& application, std::uint8_t flags, const TVfhSoCaWirelessKinds& kinds,
                               TObject* device, TParts& parts);

    TVfhNativeSoTreePane& FolderTree() const noexcept { return *FFolderTree; }
    TVfhSoUserCodeTools* UserCodeTools() const noexcept { return FUserCodeTools; }
    TFormManager& Forms() const;
    const TVfhSoCaWirelessKinds& Kinds() const noexcept { return FKinds; }
    TObject* Device() const noexcept { return Forms().Device(); }
    // The folder of a kind (an empty one when the kind shows no list).
    TVfhSoCaWirelessFolder FolderOf(std::uint8_t kind) const;
    // The text a unit-list cell shows beside its value: a radio device's
    // signal and noise levels ("-70/-95") in the signal column, else none.
    std::string CellText(TObject* instance, std::int32_t columnIndex) const;

protected:
    void UpdateDetailPane() override;
    void SetupUnitList() override;
    void NewUnitListItem(TVpsTooledGrid* sender, TVpsGridItem*& item) override;
    void TreeNodeChanged() override;

private:
    void GetCellText(TVpsGridItem* row, TVpsGridColumn* column, std::string& text);

    const TVfhSoCaWirelessKinds& FKinds;
    TVfhNativeSoTreePane* FFolderTree;
    TVfhSoUserCodeTools* FUserCodeTools = nullptr;  // owned by the unit list's tool bar
};

} // namespace Vek
