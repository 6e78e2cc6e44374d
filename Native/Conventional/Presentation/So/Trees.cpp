/*
 * Builds a tree pane of fixed folders, one for each kind whose bit is set in a mask. A constant
 * table indexed by kind gives each folder its caption, icon id and parent kind. Both constructors
 * go through one build loop that creates the nodes in ascending kind order, and later calls find a
 * folder again by searching the nodes for its kind. Kind 0 stands for no folder throughout.
 */
#include "Native/Conventional/Presentation/So/Trees.h"

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Media.h"

namespace Vek {

namespace {

// The colour value by which the renderers mean their default colour.
constexpr std::int32_t DefaultColor = 0x20000000;

// The position of a row is its kind, so inserting or reordering rows changes what mask bits, order
// values and parent kinds refer to. The last field is the parent's kind, 0 for none. A parent's
// row must come before its children's, as row 2 does for rows 3 to 10 and 26. Captions are not
// unique (rows 9 and 10 match), so they cannot identify a folder.
constexpr TVfhNativeSoTreeKind Kinds[VfhNativeSoTreeKindCount] = {
    {"", "", 0},
    {"Аккаунты", "Vek.Hardware.Presentation.Common.Accounts", 0},
    {"Модули расширения", "Vek.Hardware.Presentation.Common.Modules", 0},
    {"Проводные зоны", "Vek.Hardware.Presentation.Common.ModuleWiredZones", 2},
    {"Беспроводные зоны", "Vek.Hardware.Presentation.Common.ModuleWirelessZones", 2},
    {"Релейные выходы", "Vek.Hardware.Presentation.Common.ModuleRelayOutputs", 2},
    {"Транзисторные выходы", "Vek.Hardware.Presentation.Common.ModuleTransistorOutputs", 2},
    {"Клавиатуры", "Vek.Hardware.Presentation.Common.ModuleKeyboards", 2},
    {"Ethernet модули", "Vek.Hardware.Presentation.Common.ModuleEthernet", 2},
    {"GSM/GPRS модули", "Vek.Hardware.Presentation.Common.ModuleGsmGprs", 2},
    {"GSM/GPRS модули", "Vek.Hardware.Presentation.Common.ModuleGsmGprs", 2},
    {"Разделы (группы)", "Vek.Hardware.Presentation.Common.Groups", 0},
    {"Зоны", "Vek.Hardware.Presentation.Common.Zones", 0},
    {"Выходы", "Vek.Hardware.Presentation.Common.Outputs", 0},
    {"Пользователи и SMS информирование", "Vek.Hardware.Presentation.Common.Users", 0},
    {"База номеров", "Vek.Hardware.Presentation.Common.PhoneNumbers", 0},
    {"Коммуникация (связь с пультом)", "Vek.Hardware.Application.Communicator", 0},
    {"Каналы связи", "Vek.Hardware.Application.Communicator", 0},
    {"Системные настройки", "Vek.Hardware.Presentation.Common.Settings", 0},
    {"Расписания", "Vek.Hardware.Presentation.Common.Schedule", 0},
    {"Состояние", "Vek.Hardware.Presentation.Common.States", 0},
    {"Датчики", "Vek.Hardware.Presentation.Common.Sensors", 0},
    {"Брелоки", "Vek.Hardware.Presentation.Common.RemoteControls", 0},
    {"Клавиатуры", "Vek.Hardware.Presentation.Common.ModuleKeyboards", 0},
    {"Радиоретрансляторы", "Vek.Hardware.Presentation.Common.Wifi", 0},
    {"Журнал событий", "Vek.Hardware.Presentation.Forms.Events", 0},
    {"Считыватели", "Vek.Hardware.Presentation.Common.ModuleKeyboards", 2},
};

} // namespace

const TVfhNativeSoTreeKind& VfhNativeSoTreeKind(std::uint8_t kind)
{
    // An out-of-range kind gets the blank row 0 instead of reading past the table.
    return Kinds[kind < VfhNativeSoTreeKindCount ? kind : 0];
}

// ---------------------------------------------------------------------------
// TVfhNativeSoTreePane::TNode

TVfhNativeSoTreePane::TNode* TVfhNativeSoTreePane::TNode::Create(TVfhNativeSoTreePane& pane, std::int32_t order,
                                                                 std::uint8_t kind)
{
    const TVfhNativeSoTreeKind& row = VfhNativeSoTreeKind(kind);
    // The parent is found only if it has already been created. With mask 0x0C, kind 3 goes under
    // kind 2; with 0x08, kind 2 is absent and kind 3 is created with a null parent.
    TNode* parent = row.ParentKind != 0 ? pane.FindKind(row.ParentKind) : nullptr;
    if (parent) parent->SetExpanded(true);
    TVfpIcon* icon = pane.Application()->ResourceIconManager().GetIcon(row.IconId, false);
    TNode* node = TVpsTreeNode::Create<TNode>(pane, parent, std::string(row.Caption), icon, order, DefaultColor);
    // FindKind matches on this field, so children can find the node only once it is set.
    node->FKind = kind;
    return node;
}

// ---------------------------------------------------------------------------
// TVfhNativeSoTreePane

TVfhNativeSoTreePane::TVfhNativeSoTreePane(TVpsApplication& application, std::uint32_t nodeMask)
    : TVpsTree(application, TNode::StaticClassInfo())
{
    Build(nullptr, nodeMask);
}

// The order values are indexed by kind, not by position among the folders shown.
TVfhNativeSoTreePane::TVfhNativeSoTreePane(TVpsApplication& application, const TOrderValues& orders,
                                           std::uint32_t nodeMask)
    : TVpsTree(application, TNode::StaticClassInfo())
{
    Build(&orders, nodeMask);
}

void TVfhNativeSoTreePane::Build(const TOrderValues* orders, std::uint32_t nodeMask)
{
    // Without order values a folder's kind serves as its order. Kind 0 is skipped, so bit 0 of the
    // mask has no effect.
    SetOrdered(true);
    // Bits outside the catalogue name no folder; no family sets them.
    for (std::uint8_t kind = 1; kind < VfhNativeSoTreeKindCount; ++kind)
        if (nodeMask & (std::uint32_t(1) << kind)) TNode::Create(*this, orders ? (*orders)[kind] : kind, kind);
}

TVfhNativeSoTreePane::TNode* TVfhNativeSoTreePane::FindKind(std::uint8_t kind) const
{
    if (kind == 0) return nullptr;
    for (TVpsItem* item : Nodes().GetItems()) {
        // The cast relies on the constructors passing TNode's class info to the base tree.
        auto* node = static_cast<TNode*>(item);
        if (node->Kind() == kind) return node;
    }
    return nullptr;
}

std::uint8_t TVfhNativeSoTreePane::GetSelectedKind() const
{
    auto* node = static_cast<TNode*>(SelectedNode());
    // 0 means that nothing is selected.
    return node ? node->Kind() : 0;
}

void TVfhNativeSoTreePane::SetKindCaption(std::uint8_t kind, const std::string& caption)
{
    TNode* node = FindKind(kind);
    // A folder left out by the mask is ignored, so callers need not check for it.
    if (!node) return;
    node->ModelNode()->Caption = caption;
    PresentationClient().UpdateInstance(node->ModelNode());
}

// Kind 0 or an absent folder passes null to SelectNode.
void TVfhNativeSoTreePane::SelectKind(std::uint8_t kind) { SelectNode(FindKind(kind)); }

} // namespace Vek
