/*
 * Keeps the live state of a source as a bit mask of state codes plus a pointer to one state object
 * to show, and turns device log records into event rows. A report or a change of mode becomes a
 * new mask, which is normalised, compared with the old one, stored, matched against the store's
 * state objects by priority, and then reported to the client. Setting the default state takes a
 * shorter path that skips normalisation and the hook. The registration functions expose these
 * classes as metadata, and the callbacks bound there lead back into the same methods. State
 * objects must be in the client's store before a differing mask can be applied.
 */
#include "Native/Conventional/Application/Events.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "Frameworks/Core/Containers/Editors.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Metadata/Attributes.h"
#include "Frameworks/Core/Metadata/Qualifiers.h"
#include "Frameworks/Core/Metadata/Visualizers.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Definitions.h"

namespace Vek {

namespace {

// One slot serves the whole process. Being a function-local static, it is set up on first use, so
// a call made during another file's static initialisation still finds the default in place.
TVfhEventPredicateEvaluator& EvaluatorSlot()
{
    // The script language decides by default; the slot lets a caller substitute
    // its own evaluation.
    static TVfhEventPredicateEvaluator evaluator = &EvaluateEventPredicate;
    return evaluator;
}

// The state objects of the client's store, in ascending priority; equal
// priorities keep the store's order.
std::vector<Events::TVfhState*> StatesByPriority(TVfcStorageAbstractClient* client)
{
    std::vector<Events::TVfhState*> states;
    for (TObject* instance : client->GetInstances(Events::TVfhState::StaticClassInfo()))
        states.push_back(static_cast<Events::TVfhState*>(instance));
    // The sort must be stable: ApplyStateMask walks the result from the back, so among equal
    // priorities the state that comes last in the store wins, and does so repeatably.
    std::stable_sort(states.begin(), states.end(),
                     [](const Events::TVfhState* a, const Events::TVfhState* b) { return a->Priority < b->Priority; });
    return states;
}

// Returns the first match in store order, or null when no state object carries the code. Callers
// must cope with null, since a code need not have a state object.
Events::TVfhState* FindStateByCode(TVfcStorageAbstractClient* client, std::uint8_t code)
{
    for (TObject* instance : client->GetInstances(Events::TVfhState::StaticClassInfo())) {
        auto* state = static_cast<Events::TVfhState*>(instance);
        if (state->StateCode == code) return state;
    }
    return nullptr;
}

// Which code each bit of a device report adds.
struct TReportBit {
    // Position in the five-byte report field, so below 40.
    std::uint8_t Bit;
    // State code, used as a shift count when the mask is built.
    std::uint8_t Code;
};
// Bits 5 and 11 lead to the same code. Bit 0 is not listed because DecodeStateFlags treats it as a
// reset to normal, and a bit missing from both places has no effect.
constexpr TReportBit ReportBits[] = {
    {1, vfhStateInputShort},   {2, vfhStateInputDoubleResistance}, {3, vfhStateInputBreak},
    {5, vfhStateZoneViolated}, {6, vfhStateTamperViolated},        {7, vfhStateTrouble},
    {9, vfhStateCommunicationTrouble}, {10, vfhStatePasswordRequired}, {11, vfhStateZoneViolated},
    {14, vfhStateNormal},      {28, vfhStateUnknown},              {30, vfhStateButtonPressed},
    {31, vfhStateSearching},
};

// Bit 31, for example, is read from byte 3 at position 7. The index is not checked, so the caller
// must stay below 40.
bool ReportBit(const TVfhStateBits& flags, unsigned bit) noexcept { return (flags[bit / 8] >> (bit % 8)) & 1; }

} // namespace

const std::array<std::string, VfhStateCodeCount>& VfhStateNames()
{
    // The position in this list is the state code, so the order must follow TVfhStateCode. A list
    // that is too short would still compile and leave empty names at the end.
    static const std::array<std::string, VfhStateCodeCount> names = {
        "Неизвестно",       "Запрещен",   "Норма",           "Разряжен",      "Нет связи",
        "Неисправность",    "Критическая неисправность",       "Вскрытие",      "Нарушение зоны",
        "Обрыв шлейфа",     "Замыкание шлейфа",                "Двойное сопротивление",
        "Наблюдение",       "Выключен",   "Заряжен",         "Нажатие",       "Сильно разряжен",
        "Критический",      "Низкий",     "Хороший",         "Максимальный",  "Поиск устройств",
        "Требуется авторизация",
    };
    return names;
}

// Metadata callbacks receive the client as a plain TObject. The null test comes first, so
// InheritsFrom is not called on a null pointer, and the cast below relies on both tests having
// passed.
TVfcStorageAbstractClient* VfhCheckClient(TObject* client)
{
    // The pane's own client and the forms' clients cache their changes, so any
    // storage client is accepted here.
    VFC_ASSERT(client && client->InheritsFrom(TVfcStorageAbstractClient::StaticClassInfo()));
    return static_cast<TVfcStorageAbstractClient*>(client);
}

namespace Events {

// ---------------------------------------------------------------- TVfhStateDescriptor

TVfhStateDescriptor::TVfhStateDescriptor(std::string caption, std::int32_t priority, std::int32_t backgroundColor,
                                         TVfaIcon* icon, std::int32_t textColor)
    : TVfaDomainObject(std::move(caption)), BackgroundColor(backgroundColor), Icon(icon), Priority(priority),
      TextColor(textColor)
{
}

void TVfhStateDescriptor::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhStateDescriptor;
    VfcAttribute<&T::BackgroundColor>(*c, "BackgroundColor", "Цвет фона", {.Editor = new TVfcEditorColor()});
    // Shown as the picture itself: a grid or card maps the icon to what it
    // draws, which a visualizer's text ("TVfaIcon") would leave it nothing of.
    VfcAttribute<&T::Icon>(*c, "Icon", "Пиктограмма",
                           {.Visualizer = std::make_unique<TVfcMetadataAttributeVisualizer>(),
                            .Reference = vfcRefOwnedClear});
    // The editor accepts zero upwards; a larger number wins when ApplyStateMask picks the state to
    // show.
    VfcAttribute<&T::Priority>(*c, "Priority", "Приоритет", {.Editor = TVfcEditorIntegerLine::CreateRange(0, INT_MAX)});
    VfcAttribute<&T::TextColor>(*c, "TextColor", "Цвет шрифта", {.Editor = new TVfcEditorColor()});
}

TVfcMetadataClass* TVfhStateDescriptor::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    TVfcMetadataClass* c = TVfcMetadataClass::Create(
        catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(), StaticClassInfo(), 0);
    c->Caption = "Дескриптор состояния";
    return c;
}

// ---------------------------------------------------------------- TVfhState

TVfhState::TVfhState(std::string caption, std::uint8_t stateCode, std::int32_t priority,
                     std::int32_t backgroundColor, TVfaIcon* icon, std::int32_t textColor)
    : TVfhStateDescriptor(std::move(caption), priority, backgroundColor, icon, textColor), StateCode(stateCode)
{
    // This has to run in the constructor of this class: during a base constructor a virtual call
    // would not yet reach the GetDefaultCaption defined here.
    ApplyDefaultCaption();
}

void TVfhState::RegisterAttributes(TVfcMetadataClass* c)
{
    // A copy, because the captions are moved into the attribute while the shared list must stay
    // intact. The index of a caption is the state code it stands for.
    std::vector<std::string> names(VfhStateNames().begin(), VfhStateNames().end());
    VfcAttribute<&TVfhState::StateCode>(*c, "StateCode", "Код состояния",
                                        {.Captions = std::move(names), .Flags = vfcAttrNoDefaultEditor});
}

TVfcMetadataClass* TVfhState::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    TVfcMetadataClass* c = TVfcMetadataClass::Create(
        catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(), StaticClassInfo(), 0);
    c->Caption = "Состояние";
    return c;
}

} // namespace Events

// ---------------------------------------------------------------- TVfhEvent

std::string TVfhEvent::GetChannel() const
{
    // Kind 1 with number 2 gives "GSM №2", and kind 2 with number 0 gives just "GPRS". A kind
    // other than 1 or 2 adds no name.
    std::string text;
    if (ChannelKind == 1) text = "GSM";
    else if (ChannelKind == 2) text = "GPRS";
    if (ChannelNumber != 0 && ChannelNumber != 255) text += " №" + std::to_string(ChannelNumber);
    return text;
}

void TVfhEvent::ReadChannel(TObject*, TVfcDataContainer& value)
{
    value = TVfcDataAccessorString::FromValue(GetChannel());
}

// Paints the row in the colour copied from the event's descriptor, with black text. The highlight
// flag is left as the caller set it.
void TVfhEvent::Appearance(TObject*, TObject* instance, std::uint32_t& background, std::uint32_t& text, bool&)
{
    background = static_cast<TVfhEvent*>(instance)->Color;
    text = 0;
}

void TVfhEvent::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhEvent;
    // Account and code read as four hexadecimal digits.
    const auto hex = [] { return std::make_unique<TVfcMetadataAttributeVisualizerInteger>(true, false); };
    VfcAttribute<&T::Account>(*c, "Account", "Аккаунт", {.Visualizer = hex()});
    VfcAttribute<&T::Aux>(*c, "Aux", "Дополнительно");
    // Computed on each read from kind and number, so there is no stored text to keep in step; no
    // writer is bound.
    VfcCalculatedAttribute<std::string, &T::ReadChannel>(*c, "Channel", "Канал связи");
    VfcAttribute<&T::Code>(*c, "Code", "Код", {.Visualizer = hex()});
    VfcAttribute<&T::Color>(*c, "Color", "");
    VfcAttribute<&T::Id>(*c, "Id", "№ записи");
    // The field is a plain double counting days, so the date accessor has to be named for it to be
    // treated as a date.
    VfcAttribute<&T::Issued>(*c, "Issued", "Дата", {.Data = TVfcDataAccessorDateTime::Class()});
    VfcAttribute<&T::Serial>(*c, "Serial", "Серийный №");
    VfcAttribute<&T::Source>(*c, "Source", "Источник");
    VfcAttribute<&T::Text>(*c, "Text", "Событие");
}

TVfcMetadataClass* TVfhEvent::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    TVfcMetadataClass* c = TVfcMetadataClass::Create(
        catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(), StaticClassInfo(), 0);
    c->Caption = "Событие";
    c->AppearanceCallback = TVfcInstanceAppearanceEvent::FromFunction<&TVfhEvent::Appearance>();
    return c;
}

// ---------------------------------------------------------------- TVfhEventSource

TVfhEventSource::TVfhEventSource(TVfcStorageAbstractClient* client, std::string caption)
    : TVfaDomainObject(std::move(caption))
{
    // During construction the virtual GetDefaultStateCode resolves to this class's version, giving
    // code 0. An override takes effect when SetDefaultState runs on the finished object, as in
    // ResetStates or InitializeInstance.
    SetDefaultState(client);
}

// Writes mask and state directly instead of going through ApplyStateMask. Normalising would turn
// the default {0} into {2}, and a new source could then not be told from one that reported normal.
// State stays null without a client or a matching state object.
void TVfhEventSource::SetDefaultState(TVfcStorageAbstractClient* client)
{
    const std::uint8_t code = GetDefaultStateCode();
    StateMask = static_cast<std::int32_t>(std::uint32_t(1) << code);
    State = client ? FindStateByCode(client, code) : nullptr;
}

std::uint8_t TVfhEventSource::GetDefaultStateCode() const { return vfhStateUnknown; }

void TVfhEventSource::GetStateColors(std::uint32_t& backgroundColor, std::uint32_t& textColor, bool& highlight) const
{
    // State may be null, so the default colour stands in for both values.
    backgroundColor = static_cast<std::uint32_t>(State ? State->BackgroundColor : VfhColorDefault);
    textColor = static_cast<std::uint32_t>(State ? State->TextColor : VfhColorDefault);
    highlight = false;
}

// An empty hook for derived classes; ApplyStateMask calls it last, when mask, state and client are
// already up to date.
void TVfhEventSource::StatesChanged(TVfcStorageAbstractClient*) {}

// Works on the mask passed in, not on the stored one, so an override can add its own codes before
// the caller normalises and applies the result.
void TVfhEventSource::DecodeStateFlags(const TVfhStateBits& flags, std::uint32_t& mask) const
{
    const bool allClear = std::all_of(flags.begin(), flags.end(), [](std::uint8_t b) { return b == 0; });
    // A report of five zero bytes counts as normal, just like bit 0. Bit 0 also outranks the
    // others: with bits 0, 6 and 9 set, the two trouble bits are not looked at.
    if (ReportBit(flags, 0) || allClear) {
        // Only the codes a report can speak about are cleared. Others, such as the battery codes
        // or supervision, stay if the caller had put them in the mask.
        mask &= ~VfhStateMask({vfhStateUnknown, vfhStateCommunicationTrouble, vfhStateTrouble, vfhStateTamperViolated,
                               vfhStateZoneViolated, vfhStateInputBreak, vfhStateInputShort,
                               vfhStateInputDoubleResistance, vfhStateButtonPressed, vfhStateSearching,
                               vfhStatePasswordRequired});
        mask |= VfhStateMask({vfhStateNormal});
        return;
    }
    // Bits only add codes here. Starting from {0}, bits 6 and 9 add codes 7 and 4, so 0x01 becomes
    // 0x91; the leftover code 0 is dropped by NormalizeStateMask.
    for (const TReportBit& b : ReportBits)
        if (ReportBit(flags, b.Bit)) mask |= std::uint32_t(1) << b.Code;
}

TVfhEvent* TVfhEventSource::CreateEvent(TVfcStorageAbstractClient* client, const TVfhEventLogEntry& record)
{
    VFC_ASSERT(client);
    // The optional numbers are passed on as they are, so the predicates can tell a missing number
    // from a zero.
    TVfhEventRecordValues values;
    values.EventCode = record.EventCode;
    values.ZoneNumber = record.ZoneNumber;
    values.GroupNumber = record.GroupNumber;
    values.DeviceNumber = record.DeviceNumber;

    // A predicate naming a number the record lacks does not hold for it, so
    // one odd record never costs the rest of its batch.
    const TVfhEventDescriptor descriptor = SelectEventDescriptor(PredicateEvaluator(), values);
    auto event = std::make_unique<TVfhEvent>();
    event->Source = BuildEventSourceText(descriptor, values);
    // The code comes from the chosen descriptor, not from the record. An event code without a
    // descriptor of its own therefore ends up with the default descriptor's code.
    event->Code = GetEventDescriptorCode(descriptor);
    event->Issued = record.Issued;
    event->Color = descriptor.Color;
    event->Text = std::string(descriptor.Text);
    event->ChannelKind = record.ChannelKind;
    event->ChannelNumber = record.ChannelNumber;
    // A number the record lacks leaves the field at its initial zero or empty text.
    if (record.RecordId) event->Id = *record.RecordId;
    if (record.Account) event->Account = *record.Account;
    if (record.Serial) event->Serial = MacAddressToText(*record.Serial);
    event->Aux = BuildEventAuxText(descriptor, values);
    // Ownership passes to the client here, so the returned pointer is only for looking at the row
    // and must not be deleted by the caller.
    return client->AddInstance(std::move(event));
}

// The client is told even if the source already was in its default state, and StatesChanged is not
// called.
void TVfhEventSource::ResetStates(TVfcStorageAbstractClient* client)
{
    VFC_ASSERT(client);
    SetDefaultState(client);
    client->UpdateInstance(this);
}

std::uint32_t TVfhEventSource::NormalizeStateMask(std::uint32_t mask) noexcept
{
    // The order matters. Bits above code 22 go first, then disabled replaces everything, and only
    // then are codes 0 and 2 dropped. So {1, 7, 8} gives {1}, {0, 4, 7} gives {4, 7}, and {0}
    // alone gives {2}.
    mask &= VfhStateMaskAll;
    if (mask & VfhStateMask({vfhStateDisabled})) return VfhStateMask({vfhStateDisabled});
    mask &= ~VfhStateMask({vfhStateUnknown, vfhStateNormal});
    return mask ? mask : VfhStateMask({vfhStateNormal});
}

void TVfhEventSource::ChangeStates(TVfcStorageAbstractClient* client, std::uint32_t remove, std::uint32_t add)
{
    // Removal comes before addition, so a code named in both ends up set. Adding 7 and 8 to a
    // disabled source leaves {1}, because normalising lets disabled win.
    ApplyStateMask(client, NormalizeStateMask((Mask() & ~remove) | (add & VfhStateMaskAll)));
}

void TVfhEventSource::ApplyStateReport(TVfcStorageAbstractClient* client, const TVfhStateBits& flags)
{
    // The report replaces the old mask instead of extending it. Code 0 is only a starting value:
    // if no bit has a meaning, it is dropped and the result is {2}.
    std::uint32_t mask = VfhStateMask({vfhStateUnknown});
    DecodeStateFlags(flags, mask);
    ApplyStateMask(client, NormalizeStateMask(mask));
}

void TVfhEventSource::ApplyStateMask(TVfcStorageAbstractClient* client, std::uint32_t mask)
{
    VFC_ASSERT(client);
    mask &= VfhStateMaskAll;
    // A repeated report stops here, so the client gets no update and the hook does not run.
    if (mask == Mask()) return;
    // HasState reads the stored mask, so it must be set before the search below.
    StateMask = static_cast<std::int32_t>(mask);
    const std::vector<Events::TVfhState*> states = StatesByPriority(client);
    VFC_ASSERT(!states.empty());
    // Fallback for a mask in which no code has a state object: the state of lowest priority is
    // shown.
    Events::TVfhState* shown = states.front();
    // From the highest priority down, so the first hit is the one to show. Codes without a state
    // object are passed over: {4, 21} shows 4 if 21 has none.
    for (auto it = states.rbegin(); it != states.rend(); ++it)
        if (HasState((*it)->StateCode)) {
            shown = *it;
            break;
        }
    State = shown;
    client->UpdateInstance(this);
    // Last, so that an override sees the new mask and state and the client has been told already.
    StatesChanged(client);
}

// Derived from the mask, so there is no separate mode to keep in step. A source in trouble, say
// {4, 7}, still has mode normal.
std::uint8_t TVfhEventSource::GetMode() const noexcept
{
    if (HasState(vfhStateDisabled)) return vfhStateDisabled;
    if (HasState(vfhStateSupervision)) return vfhStateSupervision;
    return vfhStateNormal;
}

void TVfhEventSource::SetMode(TVfcStorageAbstractClient* client, std::uint8_t mode)
{
    switch (mode) {
    case vfhStateDisabled:
        ChangeStates(client, VfhStateMask({vfhStateSupervision}), VfhStateMask({vfhStateDisabled}));
        break;
    case vfhStateNormal:
        // Nothing is added: other codes survive, so {7, 12} becomes {7}, and normalising supplies
        // {2} when none are left.
        ChangeStates(client, VfhStateMask({vfhStateDisabled, vfhStateSupervision}), 0);
        break;
    case vfhStateSupervision:
        // A disabled source has no other codes left, so switching it to supervision gives exactly
        // {12}.
        ChangeStates(client, VfhStateMask({vfhStateDisabled}), VfhStateMask({vfhStateSupervision}));
        break;
    default:
        break;  // the lookup offers no other mode
    }
}

std::string TVfhEventSource::GetStateMaskText() const
{
    std::string text;
    // Walks the codes upwards, so {7, 4} reads "Нет связи, Вскрытие" whatever the priorities are.
    // An empty mask gives an empty text.
    for (std::uint8_t code = 0; code < VfhStateCodeCount; ++code) {
        if (!HasState(code)) continue;
        if (!text.empty()) text += ", ";
        text += VfhStateNames()[code];
    }
    return text;
}

void TVfhEventSource::SetPredicateEvaluator(TVfhEventPredicateEvaluator evaluator)
{
    // Affects events created from now on by every source, since they share the slot.
    EvaluatorSlot() = std::move(evaluator);
}

const TVfhEventPredicateEvaluator& TVfhEventSource::PredicateEvaluator() { return EvaluatorSlot(); }

void TVfhEventSource::InitializeInstance(TObject* client, bool added)
{
    TVfcStorageAbstractClient* storageClient = VfhCheckClient(client);
    // The client is checked in either case, but only an instance not yet added gets the default
    // state; an added one keeps the states it has.
    if (!added) SetDefaultState(storageClient);
}

void TVfhEventSource::ReadMode(TObject*, TVfcDataContainer& value)
{
    value = TVfcDataAccessorOrdinal8U::FromValue(GetMode());
}

void TVfhEventSource::WriteMode(TObject* client, const TVfcDataContainer& value)
{
    // An edit takes the same way as any other change: SetMode, ChangeStates, ApplyStateMask. The
    // client is thus told, and an unchanged mode does nothing.
    SetMode(VfhCheckClient(client), static_cast<std::uint8_t>(value.ToInteger()));
}

void TVfhEventSource::ReadStateMaskText(TObject*, TVfcDataContainer& value)
{
    value = TVfcDataAccessorString::FromValue(GetStateMaskText());
}

void TVfhEventSource::Appearance(TObject*, TObject* instance, std::uint32_t& background, std::uint32_t& text,
                                 bool& highlight)
{
    static_cast<TVfhEventSource*>(instance)->GetStateColors(background, text, highlight);
}

void TVfhEventSource::RegisterAttributes(TVfcMetadataClass* c)
{
    // Indexed by state code, for the lookup items as well as for the visualizer, which covers
    // codes 0 to 22.
    std::vector<std::string> names(VfhStateNames().begin(), VfhStateNames().end());
    using T = TVfhEventSource;
    // Only the three modes a user may choose are offered.
    auto* lookup = new TVfcEditorLookup(1);
    lookup->AddItem(vfhStateNormal, names[vfhStateNormal], 0);
    lookup->AddItem(vfhStateSupervision, names[vfhStateSupervision], 1);
    lookup->AddItem(vfhStateDisabled, names[vfhStateDisabled], 2);
    VfcCalculatedAttribute<std::uint8_t, &T::ReadMode, &T::WriteMode>(
        *c, "Mode", "Режим",
        {.Editor = lookup,
         .Visualizer = std::make_unique<TVfcMetadataAttributeVisualizerEnumeration>(0, names, VfhStateCodeCount - 1)});
    VfcAttribute<&T::State>(*c, "State", "Состояние", {.Reference = vfcRefClear});
    VfcAttribute<&T::StateMask>(*c, "StateMask", "Маска состояний");
    VfcCalculatedAttribute<std::string, &T::ReadStateMaskText>(*c, "StateMaskText", "Комплексное состояние");
}

TVfcMetadataClass* TVfhEventSource::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    TVfcMetadataClass* c = TVfcMetadataClass::Create(
        catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(), StaticClassInfo(), 0);
    c->Caption = "Источник события";
    c->AppearanceCallback = TVfcInstanceAppearanceEvent::FromFunction<&TVfhEventSource::Appearance>();
    // Bound to a member function, unlike the appearance callback above, which is static and gets
    // the instance as an argument.
    c->InitializeCallback =
        VfcOnInstance<void(TObject*, TObject*, bool)>::Bind<&TVfhEventSource::InitializeInstance>();
    return c;
}

void RegisterEventsMetadata(TVfcMetadataCatalogue& catalogue)
{
    // The descriptor goes before the state derived from it, and both before the event source,
    // whose State attribute refers to a state object.
    Events::TVfhStateDescriptor::RegisterMetadata(catalogue);
    Events::TVfhState::RegisterMetadata(catalogue);
    TVfhEventSource::RegisterMetadata(catalogue);
    TVfhEvent::RegisterMetadata(catalogue);
}

} // namespace Vek
