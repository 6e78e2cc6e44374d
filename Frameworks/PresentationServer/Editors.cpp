/*
 * Maps core value editors to server editors and keeps each presentation descriptor in line with
 * its source. Creation looks up the most derived registered core class, runs its factory, and the
 * new editor inserts its descriptor into the presentation store. From then on core changes travel
 * outwards through modify handlers, while user actions come back as notifications on the
 * descriptor or as add and remove events naming it. The presentation store and the domain store
 * have separate clients and separate transactions. Handlers and subscriptions carry a raw pointer
 * to the editor, so destructors detach them before the objects they touch go away.
 */
#include "Frameworks/PresentationServer/Editors.h"

#include <mutex>
#include <vector>

#include "Frameworks/Application/Classes/Objects.h"
#include "Frameworks/Application/Classes/Shells.h"
#include "Frameworks/Core/Containers/AvlTrees.h"
#include "Frameworks/Core/Containers/Editors.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Metadata/Visualizers.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Presentation/Icons.h"
#include "Frameworks/Presentation/Sounds.h"
#include "Frameworks/PresentationServer/Application.h"

namespace Vek {

// ---------------------------------------------------------------------------
// Registry

namespace {

// Holds the class by address, so a registered ClassInfo has to live as long as the process-wide
// registry does.
struct TRegistryEntry {
    const ClassInfo* CoreClass;
    TVpsEditorFactory Factory;
};

// The vector is a function-local static, built on first use, so a registration made during another
// unit's static initialisation still finds it constructed. It has no lock of its own.
std::vector<TRegistryEntry>& Registry()
{
    static std::vector<TRegistryEntry> entries;
    return entries;
}

} // namespace

// The first registration of a class wins: a second call for the same ClassInfo address returns
// without replacing the factory.
void RegisterServerEditor(const ClassInfo& coreEditorClass, TVpsEditorFactory factory)
{
    for (const TRegistryEntry& e : Registry())
        if (e.CoreClass == &coreEditorClass) return;
    Registry().push_back({&coreEditorClass, factory});
}

void RegisterServerEditors()
{
    // The flag makes repeated calls harmless, and a concurrent caller waits until the first one
    // has filled the table. The order of the pairs does not decide which editor is chosen, because
    // CreateServerEditor compares inheritance.
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterServerEditor(TVfcEditorLookup::StaticClassInfo(), &VpsMakeEditor<TVpsEditorLookup>);
        RegisterServerEditor(TVfcEditorIntegerLine::StaticClassInfo(), &VpsMakeEditor<TVpsEditorIntegerLine>);
        RegisterServerEditor(TVfcEditorStringExtended::StaticClassInfo(), &VpsMakeEditor<TVpsEditorStringExtended>);
        RegisterServerEditor(TVfcEditorStringMasked::StaticClassInfo(), &VpsMakeEditor<TVpsEditorStringMasked>);
        RegisterServerEditor(TVfcEditorString::StaticClassInfo(), &VpsMakeEditor<TVpsEditorString>);
        RegisterServerEditor(TVfcEditorBoolean::StaticClassInfo(), &VpsMakeEditor<TVpsEditorBoolean>);
        RegisterServerEditor(TVfcEditorColor::StaticClassInfo(), &VpsMakeEditor<TVpsEditorColor>);
        RegisterServerEditor(TVfcEditorDateTime::StaticClassInfo(), &VpsMakeEditor<TVpsEditorDateTime>);
        RegisterServerEditor(TVfcEditorDuration::StaticClassInfo(), &VpsMakeEditor<TVpsEditorDuration>);
        RegisterServerEditor(TVfcEditorShortCut::StaticClassInfo(), &VpsMakeEditor<TVpsEditorShortCut>);
        RegisterServerEditor(TVfcEditorIPAddress::StaticClassInfo(), &VpsMakeEditor<TVpsEditorIPAddress>);
        RegisterServerEditor(TVfaEditorSound::StaticClassInfo(), &VpsMakeEditor<TVpsEditorSound>);
        RegisterServerEditor(TVfaEditorIcon::StaticClassInfo(), &VpsMakeEditor<TVpsEditorIcon>);
        RegisterServerEditor(TVfaEditorImageList::StaticClassInfo(), &VpsMakeEditor<TVpsEditorImageList>);
    });
}

// The result is owned by the caller. The factory runs the editor's constructor, which inserts
// models into the presentation store, so a presentation transaction must be open around the call.
std::unique_ptr<TVpsEditor> CreateServerEditor(TVpsControl& control, TVfcEditor* coreEditor)
{
    if (!coreEditor) return nullptr;
    const ClassInfo& cls = coreEditor->GetClassInfo();
    // Points into the registry's vector, so nothing may be registered while the search is running:
    // a push_back could move the entries.
    const TRegistryEntry* choice = nullptr;
    for (const TRegistryEntry& e : Registry()) {
        if (!cls.InheritsFrom(e.CoreClass)) continue;
        // Keeps the candidate nearest to the editor's own class. If B derives from A, both are
        // registered and the editor is a C derived from B, then A followed by B replaces A with B,
        // while B followed by A keeps B, since A does not inherit from B.
        if (!choice || e.CoreClass->InheritsFrom(choice->CoreClass)) choice = &e;
    }
    VFC_ASSERT(choice);
    // An editor with no holder yet is freed here when the server editor keeps none.
    TVfcAutoRef<TVfcEditor> hold(coreEditor);
    return std::unique_ptr<TVpsEditor>(choice->Factory(control, coreEditor));
}

// Asks the attribute for a core editor suited to this instance, wraps it through
// CreateServerEditor and then binds the pair. Both a domain client and an instance are required; a
// missing one trips the assertion.
std::unique_ptr<TVpsEditor> CreateServerEditorForAttribute(TVpsControl& control, TObject* instance,
                                                           const TVfcMetadataAttribute& attribute)
{
    TVfcStorageAbstractClient* client = control.Application()->DomainClient();
    VFC_ASSERT(client && instance);
    TVfcMetadataClass* metaClass = client->Catalogue().GetMetadata(instance);
    // A text registered with no editor is shown, never typed: what a device
    // keeps of it (a module's serial, a code no image holds) is not the
    // user's to change, and a free editor would take what cannot be kept.
    TVfcEditor* core = attribute.GetEditor(client, instance, *metaClass);
    if (!core) return nullptr;
    std::unique_ptr<TVpsEditor> editor = CreateServerEditor(control, core);
    // Binding comes after construction, so Instance() and Attribute() are still nil inside the
    // constructors, and AssignValue does nothing until this line has run.
    editor->Bind(instance, &attribute);
    return editor;
}

// ---------------------------------------------------------------------------
// TVpsEditor

TVpsEditor::TVpsEditor(TVpsControl& control, TVfcEditor* coreEditor)
    : TVpsObject(control.Application()), FControl(&control)
{
    // Without a core editor no modify handler is added, so CoreEditorChanged is not reached
    // through it. That is why the overrides may cast CoreEditor() without testing it for nil.
    if (coreEditor) {
        FCoreEditor.Reset(coreEditor);
        coreEditor->AddModifyHandler(TVfcEditorModifyEvent::Bind<&TVpsEditor::OnCoreEditorModified>(this));
    }
}

// Runs after the derived destructors, so those can still use CoreEditor() and GetModel() while
// detaching their own handlers and removing their items.
TVpsEditor::~TVpsEditor()
{
    BeginDestroy();
    if (!FControl->IsDestroying()) VpsDeleteModel(PresentationClient(), FModel);
    ReleaseCoreEditor();
}

void TVpsEditor::ReleaseCoreEditor()
{
    if (!FCoreEditor) return;
    // Removal is given a delegate bound to the same method and object as the one added in the
    // constructor. It has to happen before the reference is dropped, since this may be the last
    // one holding the core editor.
    FCoreEditor->RemoveModifyHandler(TVfcEditorModifyEvent::Bind<&TVpsEditor::OnCoreEditorModified>(this));
    FCoreEditor.Reset();
}

void TVpsEditor::AssignValue(const TVfcDataContainer& value)
{
    // Both halves of the binding are needed; an editor made for a tool bar or a plain list simply
    // ignores the value.
    if (!FAttribute || !FInstance) return;
    FAttribute->Visualizer().AssignDisplayValue(Application()->DomainClient(), FInstance, value, FCoreEditor.Get());
}

// ---------------------------------------------------------------------------
// Lookup items

TVfpObject* TVpsEditorLookupItem::CreateModel()
{
    // Made by a monitored manager for a domain instance.
    FEditor = static_cast<TVpsEditorLookup*>(&Manager()->Owner());
    // FEditor has to be set first, because the parent descriptor and the caption both come from
    // it. Items of a core lookup get their model in AddCoreItem instead.
    auto model = std::make_unique<TVfpEditorLookupItem>(FEditor->Model());
    model->Caption = FEditor->GetItemText(Instance());
    model->Order = Position();
    return Manager()->PresentationClient().AddInstance(std::move(model));
}

// Writes only on a real difference, so a repeated caption and order cause no store update and no
// notification. The caller provides the transaction.
void TVpsEditorLookupItem::Write(const std::string& caption, std::int32_t order)
{
    TVfpEditorLookupItem* model = ModelItem();
    if (!model || (model->Caption == caption && model->Order == order)) return;
    model->Caption = caption;
    model->Order = order;
    Manager()->PresentationClient().UpdateInstance(model);
}

void TVpsEditorLookupItem::PositionChanged()
{
    if (TVfpEditorLookupItem* model = ModelItem(); model && model->Order != Position()) Write(model->Caption, Position());
}

void TVpsEditorLookupItem::Reevaluate()
{
    // Only items standing for a domain instance recompute their caption here; those of a core
    // lookup receive theirs through OnCoreItem.
    if (Instance() && FEditor) Write(FEditor->GetItemText(Instance()), Position());
}

TVpsEditorLookupItem::~TVpsEditorLookupItem()
{
    // Deselection comes before the model item is deleted, so the descriptor's SelectedItem moves
    // to the empty choice, or to nil, instead of pointing at a removed item. It also runs
    // OnChange. When the whole editor is going, this step is skipped.
    if (FEditor && !FEditor->IsDestroying() && FEditor->FSelected == this) FEditor->SelectItem(nullptr);
    if (Manager()) VpsDeleteModel(Manager()->PresentationClient(), Model());
}

// ---------------------------------------------------------------------------
// TVpsEditorLookup

TVpsEditorLookup::TVpsEditorLookup(TVpsControl& control, TVfcEditor* coreEditor) : TVpsEditor(control, coreEditor)
{
    auto* core = dynamic_cast<TVfcEditorLookup*>(coreEditor);
    VFC_ASSERT(core);
    // The descriptor goes in first: the subscription is made on it, and each choice's model item
    // is constructed with it.
    InsertModel(std::make_unique<TVfpEditorLookup>(core->OrderType));
    SubscribeToModel();
    FItems = std::make_unique<TVpsItemManagerWrapper>(*this, TVpsEditorLookupItem::StaticClassInfo(), 0);
    TVfcAvlTreeEnumerationClass walk(core->Items());
    while (walk.MoveNext()) AddCoreItem(static_cast<TVfcEditorLookupItem*>(walk.Current()));
    // Added after the existing choices have been walked, so the handler only has later changes to
    // report.
    core->AddItemModifyHandler(TVfcEditorLookupItemModifyEvent::Bind<&TVpsEditorLookup::OnCoreItem>(this));
    // Tells the destructor that there is an item handler to remove; a lookup over domain instances
    // has no core editor and leaves this false.
    FWatchesCore = true;
}

// Leaves FItems unset. CreateForInstances, the only caller, fills it right after construction.
TVpsEditorLookup::TVpsEditorLookup(TVpsControl& control, std::uint8_t orderType, TInstancesTag)
    : TVpsEditor(control)
{
    InsertModel(std::make_unique<TVfpEditorLookup>(orderType));
    SubscribeToModel();
}

std::unique_ptr<TVpsEditorLookup> TVpsEditorLookup::CreateForInstances(TVpsControl& control, std::uint8_t orderType,
                                                                       const ClassInfo& instanceClass,
                                                                       TVfcScriptPredicate* filter,
                                                                       TVfcScriptExpression* orderExpression,
                                                                       const char* emptyText)
{
    // The constructor is private, which std::make_unique could not reach, hence the plain new. The
    // manager can be made only now, since it takes the finished editor as its owner and its items
    // ask that editor for captions.
    std::unique_ptr<TVpsEditorLookup> editor(new TVpsEditorLookup(control, orderType, TInstancesTag{}));
    editor->FItems = std::make_unique<TVpsItemManagerMonitored>(*editor, TVpsEditorLookupItem::StaticClassInfo(),
                                                                instanceClass, filter, orderExpression,
                                                                TVpsItemEvent(), vpsKeepPointerMap);
    if (emptyText) {
        TVfcStorageAbstractClient& client = editor->PresentationClient();
        auto empty = std::make_unique<TVfpEditorLookupItem>(editor->Model());
        empty->Caption = emptyText;
        editor->FEmptyItem = client.AddInstance(std::move(empty));
        // Set directly on the model instead of through SelectItem, so OnChange does not run. If
        // the update is reported back, OnModelChanged treats the empty choice as no item, finds
        // FSelected also nil and stops.
        editor->Model()->SelectedItem = editor->FEmptyItem;
        client.UpdateInstance(editor->Model());
    }
    return editor;
}

TVpsEditorLookup::~TVpsEditorLookup()
{
    // The order matters. The model subscription and the core handler go first, so no callback
    // arrives while items are being freed. FSelected is then cleared, so an item's destructor does
    // not try to deselect itself on a dying editor. The items follow while the descriptor still
    // exists, and the base destructor deals with the descriptor last.
    BeginDestroy();
    VfcUnsubscribe(FModelSubscription, &PresentationClient());
    if (FWatchesCore)
        static_cast<TVfcEditorLookup*>(CoreEditor())
            ->RemoveItemModifyHandler(TVfcEditorLookupItemModifyEvent::Bind<&TVpsEditorLookup::OnCoreItem>(this));
    FSelected = nullptr;
    FItems.reset();
    VpsDeleteModel(PresentationClient(), FEmptyItem);
}

void TVpsEditorLookup::SubscribeToModel()
{
    TVfcSubscriptionRequest::ForInstance(Model())
        .From(&PresentationClient())
        .OnState(vfcInstanceChanged)
        .WithOrigins(2)
        .SubscribeWithOrigins(TVfcNotificationHandler::Bind<&TVpsEditorLookup::OnModelChanged>(this),
                              FModelSubscription);
}

// Builds the item's model by hand and attaches it before insertion, and sets FEditor, which
// CreateModel would do for a domain instance. FItems takes ownership of the item; FByCoreItem
// keeps only a raw pointer, keyed by the core choice's address, for later changes and removal.
void TVpsEditorLookup::AddCoreItem(TVfcEditorLookupItem* coreItem)
{
    auto item = std::make_unique<TVpsEditorLookupItem>();
    item->FEditor = this;
    item->FValue = coreItem->Value;
    auto model = std::make_unique<TVfpEditorLookupItem>(Model());
    model->Caption = coreItem->Text;
    model->Order = coreItem->Order;
    item->SetModel(PresentationClient().AddInstance(std::move(model)));
    FByCoreItem[coreItem] = static_cast<TVpsEditorLookupItem*>(FItems->InsertItem(std::move(item)));
}

// Mirrors one core choice inside a single presentation transaction. A change to an unknown choice
// is a programming error and asserts, whereas removal of an unknown one is ignored.
void TVpsEditorLookup::OnCoreItem(TVfcEditorLookupItem* coreItem, TVfcInstanceState type)
{
    InPresentation([&] {
        switch (type) {
        case vfcInstanceCreated: AddCoreItem(coreItem); break;
        case vfcInstanceChanged: {
            auto it = FByCoreItem.find(coreItem);
            VFC_ASSERT(it != FByCoreItem.end());
            // The value stays on the server item; only caption and order are written to the model.
            it->second->FValue = coreItem->Value;
            it->second->Write(coreItem->Text, coreItem->Order);
            break;
        }
        case vfcInstanceDestroyed: {
            auto it = FByCoreItem.find(coreItem);
            // Leaves the lambda, not the method, so the transaction still ends normally.
            if (it == FByCoreItem.end()) return;
            TVpsEditorLookupItem* item = it->second;
            // Erased before the item is freed: its destructor may run OnChange, and by then the
            // map must no longer lead to it.
            FByCoreItem.erase(it);
            FItems->FreeItem(item);
            break;
        }
        default: break;
        }
    });
}

// Turns a selection made on the descriptor into a server-side selection. A nil choice and the
// empty choice both end up as a nil item.
void TVpsEditorLookup::OnModelChanged(TObject*, const TVfcNotification&)
{
    TVfpEditorLookupItem* chosen = Model()->SelectedItem;
    TVpsItem* found = nullptr;
    if (chosen && chosen != FEmptyItem) FItems->FindItem(chosen, found);
    auto* item = static_cast<TVpsEditorLookupItem*>(found);
    // Stops echoes. SelectItem sets FSelected before it updates the model, so a notification about
    // that update finds both sides equal. Updates that leave the selection alone end here too,
    // without running OnChange.
    if (item == FSelected) return;
    InPresentation([&] { SelectItem(item); });
}

// Opens no transaction itself; OnModelChanged wraps the call in one, and other callers need one as
// well. SelectionChanged runs even if the item was already selected or the model needed no update,
// as when the choice came from the descriptor.
void TVpsEditorLookup::SelectItem(TVpsEditorLookupItem* item)
{
    FSelected = item;
    TVfpEditorLookupItem* target = item ? item->ModelItem() : FEmptyItem;
    if (Model()->SelectedItem != target) {
        Model()->SelectedItem = target;
        PresentationClient().UpdateInstance(Model());
    }
    SelectionChanged();
}

// Runs inside the caller's presentation transaction, so an exception thrown by an OnChange handler
// passes through that transaction.
void TVpsEditorLookup::SelectionChanged()
{
    if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------------------
// TVpsEditorIntegerLine

TVpsEditorIntegerLine::TVpsEditorIntegerLine(TVpsControl& control, TVfcEditor* coreEditor)
    : TVpsEditor(control, coreEditor)
{
    auto* core = dynamic_cast<TVfcEditorIntegerLine*>(coreEditor);
    VFC_ASSERT(core);
    // Intervals are constructed with Model(), so the descriptor has to exist before the walk
    // below.
    InsertModel(std::make_unique<TVfpEditorIntegerLine>(core->ValueType));
    TVfcAvlTreeEnumerationClass walk(core->Items());
    while (walk.MoveNext()) AddInterval(*static_cast<TVfcEditorIntegerLineItem*>(walk.Current()));
    core->AddItemModifyHandler(TVfcEditorIntegerLineItemModifyEvent::Bind<&TVpsEditorIntegerLine::OnCoreItem>(this));
}

// The cast needs no nil test because the constructor asserted the core editor, and the base class
// still holds it at this point. The handler goes before the intervals so that no late event can
// touch FIntervals while its models are being deleted.
TVpsEditorIntegerLine::~TVpsEditorIntegerLine()
{
    BeginDestroy();
    static_cast<TVfcEditorIntegerLine*>(CoreEditor())
        ->RemoveItemModifyHandler(TVfcEditorIntegerLineItemModifyEvent::Bind<&TVpsEditorIntegerLine::OnCoreItem>(this));
    for (auto& [core, interval] : FIntervals) VpsDeleteModel(PresentationClient(), interval);
}

// The core item's address is the key, so an entry must be dropped when that item is destroyed;
// otherwise a new item at the same address would meet a stale interval.
void TVpsEditorIntegerLine::AddInterval(const TVfcEditorIntegerLineItem& item)
{
    FIntervals[&item] = PresentationClient().AddInstance(
        std::make_unique<TVfpEditorIntegerInterval>(Model(), item.Low, item.High));
}

void TVpsEditorIntegerLine::OnCoreItem(TVfcEditorIntegerLineItem* item, TVfcInstanceState type)
{
    InPresentation([&] {
        switch (type) {
        case vfcInstanceCreated: AddInterval(*item); break;
        case vfcInstanceChanged: {
            auto it = FIntervals.find(item);
            VFC_ASSERT(it != FIntervals.end());
            TVfpEditorIntegerInterval* interval = it->second;
            // Skips the update when neither end moved. An item going from 1..5 to 1..8 passes this
            // test, rewrites both ends and sends one update; a repeated 1..8 stops here.
            if (interval->Start == item->Low && interval->Finish == item->High) break;
            interval->Start = item->Low;
            interval->Finish = item->High;
            PresentationClient().UpdateInstance(interval);
            break;
        }
        case vfcInstanceDestroyed: {
            auto it = FIntervals.find(item);
            if (it == FIntervals.end()) break;
            VpsDeleteModel(PresentationClient(), it->second);
            FIntervals.erase(it);
            break;
        }
        default: break;
        }
    });
}

// ---------------------------------------------------------------------------
// Texts

namespace {

// Applies a set of field changes and reports them as one update, inside one transaction. The
// CoreEditorChanged overrides compare first and call this only on a difference, so an unrelated
// core modification opens no transaction.
template <class T, class F>
void Update(TVfcStorageAbstractClient& client, T* model, F&& copy)
{
    VfcInTransaction(client, [&] {
        copy(*model);
        client.UpdateInstance(model);
    });
}

} // namespace

TVpsEditorString::TVpsEditorString(TVpsControl& control, TVfcEditor* coreEditor) : TVpsEditor(control, coreEditor)
{
    auto* core = dynamic_cast<TVfcEditorString*>(coreEditor);
    VFC_ASSERT(core);
    InsertModel(std::make_unique<TVfpEditorString>(core->Emptyness));
}

// With no core editor there is nothing to follow, so the emptiness rule given here is not
// refreshed by CoreEditorChanged.
TVpsEditorString::TVpsEditorString(TVpsControl& control, std::uint8_t emptyness) : TVpsEditor(control)
{
    InsertModel(std::make_unique<TVfpEditorString>(emptyness));
}

void TVpsEditorString::CoreEditorChanged()
{
    auto* core = static_cast<TVfcEditorString*>(CoreEditor());
    auto* model = static_cast<TVfpEditorString*>(GetModel());
    if (model->Emptyness == core->Emptyness) return;
    Update(PresentationClient(), model, [&](TVfpEditorString& m) { m.Emptyness = core->Emptyness; });
}

// The TNoModel constructor keeps the base from inserting a plain string descriptor; otherwise two
// would be stored and only the second remembered in FModel.
TVpsEditorStringExtended::TVpsEditorStringExtended(TVpsControl& control, TVfcEditor* coreEditor)
    : TVpsEditorString(control, coreEditor, TNoModel{})
{
    auto* core = dynamic_cast<TVfcEditorStringExtended*>(coreEditor);
    VFC_ASSERT(core);
    InsertModel(std::make_unique<TVfpEditorStringExtended>(core->MaxLength, core->StringType, core->Emptyness));
}

// Replaces the base version instead of extending it, so Emptyness has to be compared and copied
// here as well. A new synchronised setting must be added to both the test and the copy, or its
// change is missed.
void TVpsEditorStringExtended::CoreEditorChanged()
{
    auto* core = static_cast<TVfcEditorStringExtended*>(CoreEditor());
    auto* model = static_cast<TVfpEditorStringExtended*>(GetModel());
    if (model->Emptyness == core->Emptyness && model->StringType == core->StringType &&
        model->MaxLength == core->MaxLength)
        return;
    Update(PresentationClient(), model, [&](TVfpEditorStringExtended& m) {
        m.Emptyness = core->Emptyness;
        m.StringType = core->StringType;
        m.MaxLength = core->MaxLength;
    });
}

// Uses the TNoModel base constructor for the same reason as the extended string: exactly one
// descriptor, of the masked type.
TVpsEditorStringMasked::TVpsEditorStringMasked(TVpsControl& control, TVfcEditor* coreEditor)
    : TVpsEditorString(control, coreEditor, TNoModel{})
{
    auto* core = dynamic_cast<TVfcEditorStringMasked*>(coreEditor);
    VFC_ASSERT(core);
    InsertModel(std::make_unique<TVfpEditorStringMasked>(core->Mask(), core->Emptyness, core->EchoMode));
}

// Compares and copies all three settings handed over at construction, without calling the base
// version.
void TVpsEditorStringMasked::CoreEditorChanged()
{
    auto* core = static_cast<TVfcEditorStringMasked*>(CoreEditor());
    auto* model = static_cast<TVfpEditorStringMasked*>(GetModel());
    if (model->Emptyness == core->Emptyness && model->EchoMode == core->EchoMode && model->Mask == core->Mask())
        return;
    Update(PresentationClient(), model, [&](TVfpEditorStringMasked& m) {
        m.Emptyness = core->Emptyness;
        m.EchoMode = core->EchoMode;
        m.Mask = core->Mask();
    });
}

// ---------------------------------------------------------------------------
// Booleans, date-times and durations

TVpsEditorBoolean::TVpsEditorBoolean(TVpsControl& control, TVfcEditor*) : TVpsEditor(control)
{
    // The core editor is not passed to the base, so CoreEditor() is nil, no modify handler exists,
    // and AssignValue gives the visualizer a nil editor. An unheld core editor is released by
    // CreateServerEditor.
    InsertModel(std::make_unique<TVfpEditorBoolean>());
}

TVpsEditorDateTime::TVpsEditorDateTime(TVpsControl& control, TVfcEditor* coreEditor) : TVpsEditor(control, coreEditor)
{
    auto* core = dynamic_cast<TVfcEditorDateTime*>(coreEditor);
    VFC_ASSERT(core);
    auto model = std::make_unique<TVfpEditorDateTime>(core->DateTimeType);
    // The bounds are filled in before insertion, so the descriptor enters the store complete and
    // needs no follow-up update.
    model->MinBoundType = core->MinBoundType;
    model->MinValue = core->MinValue;
    model->MaxBoundType = core->MaxBoundType;
    model->MaxValue = core->MaxValue;
    InsertModel(std::move(model));
}

// Follows the two bounds, each a type and a value. If only the maximum moves, the test fails on
// MaxValue and all four fields are rewritten in one update.
void TVpsEditorDateTime::CoreEditorChanged()
{
    auto* core = static_cast<TVfcEditorDateTime*>(CoreEditor());
    auto* model = static_cast<TVfpEditorDateTime*>(GetModel());
    if (model->MinBoundType == core->MinBoundType && model->MinValue == core->MinValue &&
        model->MaxBoundType == core->MaxBoundType && model->MaxValue == core->MaxValue)
        return;
    Update(PresentationClient(), model, [&](TVfpEditorDateTime& m) {
        m.MinBoundType = core->MinBoundType;
        m.MinValue = core->MinValue;
        m.MaxBoundType = core->MaxBoundType;
        m.MaxValue = core->MaxValue;
    });
}

TVpsEditorDuration::TVpsEditorDuration(TVpsControl& control, TVfcEditor* coreEditor) : TVpsEditor(control, coreEditor)
{
    auto* core = dynamic_cast<TVfcEditorDuration*>(coreEditor);
    VFC_ASSERT(core);
    auto model = std::make_unique<TVfpEditorDuration>();
    model->MinBoundType = core->MinBoundType();
    model->MinValue = core->MinValue();
    model->MaxBoundType = core->MaxBoundType();
    model->MaxValue = core->MaxValue();
    InsertModel(std::move(model));
}

// Same scheme as for date-times, but values are compared through TVfcDuration::Compare, where 0
// means equal.
void TVpsEditorDuration::CoreEditorChanged()
{
    auto* core = static_cast<TVfcEditorDuration*>(CoreEditor());
    auto* model = static_cast<TVfpEditorDuration*>(GetModel());
    if (model->MinBoundType == core->MinBoundType() && TVfcDuration::Compare(model->MinValue, core->MinValue()) == 0 &&
        model->MaxBoundType == core->MaxBoundType() && TVfcDuration::Compare(model->MaxValue, core->MaxValue()) == 0)
        return;
    Update(PresentationClient(), model, [&](TVfpEditorDuration& m) {
        m.MinBoundType = core->MinBoundType();
        m.MinValue = core->MinValue();
        m.MaxBoundType = core->MaxBoundType();
        m.MaxValue = core->MaxValue();
    });
}

// ---------------------------------------------------------------------------
// Sounds and icons

template <class TModel, class TAddEvent, class TRemoveEvent, class TDomain>
TVpsEditorMedia<TModel, TAddEvent, TRemoveEvent, TDomain>::TVpsEditorMedia(TVpsControl& control,
                                                                          TVfcEditor* coreEditor)
    : TVpsEditor(control, coreEditor)
{
    // The descriptor must exist first, since both subscriptions select events by their Editor
    // field being this very model.
    TVfpEditor* model = InsertModel(std::make_unique<TModel>());
    TVfcStorageAbstractClient& client = PresentationClient();
    VpsSubscribeCreated(client, TAddEvent::StaticClassInfo(), "Editor", model, 2,
                        TVfcNotificationHandler::Bind<&TVpsEditorMedia::OnAdd>(this), FAdd);
    VpsSubscribeCreated(client, TRemoveEvent::StaticClassInfo(), "Editor", model, 2,
                        TVfcNotificationHandler::Bind<&TVpsEditorMedia::OnRemove>(this), FRemove);
}

// Unsubscribes before the base destructor removes the descriptor, so no event can call a partly
// destroyed editor.
template <class TModel, class TAddEvent, class TRemoveEvent, class TDomain>
TVpsEditorMedia<TModel, TAddEvent, TRemoveEvent, TDomain>::~TVpsEditorMedia()
{
    BeginDestroy();
    VfcUnsubscribe(FAdd, &PresentationClient());
    VfcUnsubscribe(FRemove, &PresentationClient());
}

// Handles an add request in two steps: take the bytes and consume the event in the presentation
// store, then store the new instance and assign it in the domain store. The two transactions are
// separate, so a failure in the second does not bring the event back.
template <class TModel, class TAddEvent, class TRemoveEvent, class TDomain>
void TVpsEditorMedia<TModel, TAddEvent, TRemoveEvent, TDomain>::OnAdd(TObject*, const TVfcNotification& notification)
{
    auto* event = static_cast<TAddEvent*>(notification.Instance);
    // Declared outside both lambdas because it carries the data from one transaction to the other.
    auto added = std::make_unique<TDomain>();
    InPresentation([&] {
        // The data has to be taken before the event is deleted on the next line.
        added->Data = event->Data;
        PresentationClient().DeleteInstance(event);
    });
    TVfcStorageAbstractClient& domain = *Application()->DomainClient();
    VfcInTransaction(domain, [&] {
        // Stored first, so that the attribute is given the instance held by the store. Both steps
        // share one transaction: if the assignment throws, the new instance is cancelled with it.
        TDomain* stored = domain.AddInstance(std::move(added));
        AssignValue(TVfcDataAccessorInstance::FromValue(stored));
    });
}

// Consumes the event, then assigns a nil instance to the attribute in a domain transaction. It
// deletes no sound or icon itself; only the reference is cleared.
template <class TModel, class TAddEvent, class TRemoveEvent, class TDomain>
void TVpsEditorMedia<TModel, TAddEvent, TRemoveEvent, TDomain>::OnRemove(TObject*,
                                                                          const TVfcNotification& notification)
{
    InPresentation([&] { PresentationClient().DeleteInstance(notification.Instance); });
    TVfcStorageAbstractClient& domain = *Application()->DomainClient();
    VfcInTransaction(domain, [&] { AssignValue(TVfcDataAccessorInstance::FromValue(nullptr)); });
}

// The member definitions live in this source file, so other units can link only against the
// combinations instantiated here. A further media editor needs its own line.
template class TVpsEditorMedia<TVfpEditorSound, TVfpSoundAddEvent, TVfpSoundRemoveEvent, TVfaSound>;
template class TVpsEditorMedia<TVfpEditorIcon, TVfpIconAddEvent, TVfpIconRemoveEvent, TVfaIcon>;

} // namespace Vek
