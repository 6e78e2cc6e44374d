/*
 * Defines grids and their columns as metadata objects, with the editors that keep the two
 * consistent. A grid's class decides how its own texts and its columns' expressions are parsed, so
 * SetInstanceClass goes through all of them and clears those that no longer parse. Whether columns
 * may lack an expression depends on the grid's behaviour, and which behaviours are offered depends
 * in turn on the columns: TVfaEditorGridBehaviour counts those without an expression through an
 * instance monitor. Editors can stand in for one another during a validation pass, and the two
 * index editors compare a column with others in its row or column.
 */
#include "Frameworks/Application/Classes/Grids.h"

#include <climits>
#include <memory>
#include <unordered_map>

#include "Frameworks/Application/Classes/Filters.h"
#include "Frameworks/Core/MetaContainers/ScriptEditors.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Metadata/Attributes.h"
#include "Frameworks/Core/Metadata/Qualifiers.h"
#include "Frameworks/Core/Metadata/Validation.h"
#include "Frameworks/Core/Metadata/Visualizers.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Scripting/Parsers/Parser.h"

namespace Vek {

namespace {

// Filled by TVfaGrid::RegisterMetadata and read each time InstanceClassEditor builds a lookup, so
// a later change of the list shows in editors made afterwards.
std::vector<const ClassInfo*>& GridClasses()
{
    static std::vector<const ClassInfo*> classes;
    return classes;
}

// Shared by the constructor of the behaviour editor and by Counted, so the item comes back with
// the same text after it was removed.
const char* const SBehaviourTable = "Таблица";


// Walks all columns of the client and keeps those of the given grid, so the cost grows with the
// client, not with the grid. The result is a separate list: the enumeration is over before the
// caller starts changing columns. A client whose container class offers no enumeration gives an
// empty list.
std::vector<TVfaGridColumn*> ColumnsOf(TObject* client, const TVfaGrid* grid)
{
    std::vector<TVfaGridColumn*> columns;
    TVfcContainerInfo* info = TVfcContainerInfoRepository::GetInfoByContainerClass(&client->GetClassInfo());
    if (!info || !info->Enumerate) return columns;
    auto e = info->Enumerate(client, TVfcEnumerationParameters::Create(client, &TVfaGridColumn::StaticClassInfo()));
    while (TObject* instance = e->GetNext())
        if (static_cast<TVfaGridColumn*>(instance)->Grid == grid) columns.push_back(static_cast<TVfaGridColumn*>(instance));
    return columns;
}

// The caption of the attribute a plain attribute expression names; empty
// for anything else, including texts that do not parse.
std::string DerivedCaption(const std::string& text, const TVfaGrid* grid, TObject* client)
{
    if (text.empty() || !grid || !grid->InstanceClass) return {};
    try {
        TVfcScriptExpressionRef expression =
            TVfcScriptParser::ParseExpression(text, grid->InstanceClass, client, nullptr, false);
        // Only the outermost node is looked at: a path such as `$`.[A].[B] yields the caption of
        // B, while an attribute used inside a larger expression yields nothing.
        if (expression && expression->Is<TVfcScriptExpressionAttribute>())
            if (TVfcMetadataAttribute* a = static_cast<TVfcScriptExpressionAttribute*>(expression.Get())->Attribute())
                return a->Caption;
    } catch (const Exception&) {
    }
    return {};
}

} // namespace

// ---------------------------------------------------------------- grid

const std::vector<const ClassInfo*>& TVfaGrid::InstanceClasses() { return GridClasses(); }

// The class is stored first, then every dependent text is tested against it. The grid is announced
// before its columns, so whoever reacts to a column change already finds the new class in the
// grid.
void TVfaGrid::SetInstanceClass(TObject* client, const TVfcDataContainer& value)
{
    const ClassInfo* cls = value.IsEmpty() ? nullptr : TVfcDataAccessorInstanceClass::GetValue(value);
    if (cls == InstanceClass) return;
    InstanceClass = cls;
    // Texts the new class cannot answer are dropped rather than kept broken.
    if (!PredicateText.empty() && !VfaParses(PredicateText, cls, client, true)) PredicateText.clear();
    if (!OrderExpressionText.empty() && !VfaParses(OrderExpressionText, cls, client, false))
        OrderExpressionText.clear();
    VfaInstanceChanged(client, this);
    // Only columns whose text is really cleared are announced; the others keep their expression
    // and cause no notification.
    for (TVfaGridColumn* column : ColumnsOf(client, this))
        if (!column->ExpressionText.empty() && !VfaParses(column->ExpressionText, cls, client, false)) {
            // Written to the field directly, not through SetExpressionText, so the caption of the
            // column stays as it is.
            column->ExpressionText.clear();
            VfaInstanceChanged(client, column);
        }
}

TVfcEditor* TVfaGrid::OrderExpressionEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*)
{
    // The path is resolved from the grid being edited and must use the name under which
    // RegisterAttributes registers the attribute. The final false lets the order expression be
    // empty.
    return new TVfcEditorScriptExpression(client, instance, VfaClassPath({"InstanceClass"}), false);
}

TVfcEditor* TVfaGrid::PredicateEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*)
{
    return new TVfcEditorScriptPredicate(client, instance, VfaClassPath({"InstanceClass"}), false);
}

TVfcEditor* TVfaGrid::BehaviourEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*)
{
    return new TVfaEditorGridBehaviour(client, static_cast<TVfaGrid*>(instance));
}

TVfcEditor* TVfaGrid::InstanceClassEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*)
{
    // A grid already stored and owned by a system user gets no editor for its class. A grid not
    // yet in the storage, or one with another owner or none, gets the lookup.
    if (auto* storage = dynamic_cast<TVfcStorageAbstractClient*>(client))
        if (storage->ContainsInstance(instance))
            if (TVfcUser* owner = storage->GetInstanceOwner(instance); owner && owner->IsSystem()) return nullptr;
    return new TVfaEditorLookupClass(static_cast<TVfcStorageAbstractClient*>(client)->Catalogue(), GridClasses());
}

void TVfaGrid::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfaGrid;
    using E = TVfcAttributeEditorEvent;
    // The captions go by value, starting at 0: 1 is "Карточка" and 2 "Множество карточек". The
    // numbers must agree with the item keys in TVfaEditorGridBehaviour and with the test in
    // TVfaGridColumn::ExpressionEditor.
    VfcAttribute<&T::Behaviour>(
        *c, "Behaviour", "Вид",
        {.EditorEvent = E::FromFunction<&BehaviourEditor>(),
         .Captions = {"Таблица", "Карточка", "Множество карточек", "Таблица в виде карточки"}});
    VfcAttribute<&T::InstanceClass, &T::SetInstanceClass>(
        *c, "InstanceClass", "Тип элементов",
        {.EditorEvent = E::FromFunction<&InstanceClassEditor>(),
         .Visualizer = std::make_unique<TVfcMetadataAttributeVisualizerInstanceClass>()});
    VfcAttribute<&T::OrderExpressionText>(*c, "OrderExpressionText", "Выражение порядкового номера",
                                          {.EditorEvent = E::FromFunction<&OrderExpressionEditor>()});
    VfcAttribute<&T::PredicateText>(*c, "PredicateText", "Предикат",
                                    {.EditorEvent = E::FromFunction<&PredicateEditor>()});
}

TVfcMetadataClass* TVfaGrid::RegisterMetadata(TVfcMetadataCatalogue& catalogue,
                                              const std::vector<const ClassInfo*>& classes)
{
    // Has to come before any InstanceClassEditor call, which reads this list. Each registration
    // replaces the previous list as a whole.
    GridClasses() = classes;
    // A grid's messages come from its own values and its columns' (a
    // behaviour that needs every column to hold an expression).
    TVfcMetadataClass* c =
        TVfcMetadataClass::Create(catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(),
                                  StaticClassInfo(), vfcMetaClassValidatedAlone);
    c->ValidatedWith(TVfaGridColumn::StaticClassInfo());
    c->Caption = "Таблица";
    return c;
}

// ---------------------------------------------------------------- column

TVfaGridColumn::TVfaGridColumn(TVfaGrid* grid) : Grid(grid) { SetDefaults(); }

// Shared by the constructor and InitializeInstance, so both give the same start values. Fields not
// named here, such as ColIndex and RowIndex, are left alone.
void TVfaGridColumn::SetDefaults()
{
    Visible = true;
    // The value -1 is the lower end of the range that RegisterAttributes allows for both indexes;
    // raising that bound would make the default itself invalid.
    SortingIndex = -1;
    GroupingIndex = -1;
    Width = 0;
    HideCaption = false;
}

void TVfaGridColumn::InitializeInstance(TObject*, bool added)
{
    // Defaults are set again only when the instance is not being added; an added one keeps the
    // values it already carries.
    if (!added) SetDefaults();
}

// Example: the old text names an attribute captioned "Цена" and the column is called "Цена" too.
// If the new text names one captioned "Вес", the column becomes "Вес"; if it is a compound
// expression, the derived caption is empty and so is the column's. A column renamed to "Итого"
// would keep that name.
void TVfaGridColumn::SetExpressionText(TObject* client, const TVfcDataContainer& value)
{
    const std::string text = value.IsEmpty() ? std::string() : TVfcDataAccessorString::GetValue(value);
    if (text == ExpressionText) return;
    // A caption derived from the old expression follows the new one; a
    // caption the user typed stays.
    if (VfaSameCaption(Caption, DerivedCaption(ExpressionText, Grid, client)))
        Caption = DerivedCaption(text, Grid, client);
    // Stored only now, because the caption test above still needs the old text to derive the old
    // caption.
    ExpressionText = text;
    VfaInstanceChanged(client, this);
}

namespace {

// A column's expression is parsed for its grid's class, and may be empty
// only in a card grid: the editor made for one column of a grid stands for
// the grid's other columns in a validation pass (a pane validates a few
// hundred stored columns at every change it applies).
class TVfaEditorGridColumnExpression final : public TVfcEditorScriptExpression {
    VEK_CLASS_IN(TVfaEditorGridColumnExpression, TVfcEditorScriptExpression, "Vek.Application.Classes.Grids")
public:
    // The class is reached from the column through its grid, so the path has two steps. The grid
    // is also remembered as it was when notEmpty was worked out, since that flag came from its
    // behaviour.
    TVfaEditorGridColumnExpression(TObject* client, TVfaGridColumn* column, bool notEmpty)
        : TVfcEditorScriptExpression(client, column, VfaClassPath({"Grid", "InstanceClass"}), notEmpty),
          FGrid(column->Grid)
    {
    }

    bool CanValidateFor(TObject* instance) override
    {
        if (TVfcEditorScriptExpression::CanValidateFor(instance)) return true;
        // An editor made for a column without a grid is not shared this way: there is no common
        // grid from which class and notEmpty could follow.
        if (!Instance() || !FGrid || !instance || !instance->InheritsFrom(TVfaGridColumn::StaticClassInfo()))
            return false;
        // Both columns must belong to the remembered grid. The edited column is checked as well,
        // because it may have been moved to another grid since the editor was made.
        return static_cast<TVfaGridColumn*>(instance)->Grid == FGrid &&
               static_cast<TVfaGridColumn*>(Instance())->Grid == FGrid;
    }

private:
    // Used only for comparing addresses in CanValidateFor, never dereferenced there.
    const TVfaGrid* FGrid;
};

} // namespace

TVfcEditor* TVfaGridColumn::ExpressionEditor(TObject*, TObject* client, TObject* instance,
                                             const TVfcMetadataAttribute*)
{
    auto* column = static_cast<TVfaGridColumn*>(instance);
    const TVfaGrid* grid = column->Grid;
    // Behaviours 1 and 2 are the card forms, where a column may be without an expression.
    // Behaviour 0, for instance, requires one, and so does a column that has no grid.
    const bool notEmpty = !grid || (grid->Behaviour != 1 && grid->Behaviour != 2);
    return new TVfaEditorGridColumnExpression(client, column, notEmpty);
}

TVfcEditor* TVfaGridColumn::ColIndexEditor(TObject*, TObject* client, TObject* instance,
                                           const TVfcMetadataAttribute* attribute)
{
    return TVfcEditorIntegerAttributeExclusive::Create<TVfaEditorGridColumnColIndex>(client, instance, *attribute);
}

TVfcEditor* TVfaGridColumn::RowIndexEditor(TObject*, TObject* client, TObject* instance,
                                           const TVfcMetadataAttribute* attribute)
{
    return TVfcEditorIntegerAttributeExclusive::Create<TVfaEditorGridColumnRowIndex>(client, instance, *attribute);
}

void TVfaGridColumn::RegisterAttributes(TVfcMetadataClass* c)
{
    auto* caption = c->GetAttributeByName("Caption");
    // Captions of columns are not held to the uniqueness that filters ask for: two columns may
    // well show attributes with the same caption.
    TVfcMetadataAttributeValidation::Create(*caption, *c, TVfcAttributeValidationEvent::FromFunction<&AcceptAnyCaption>());
    using T = TVfaGridColumn;
    using E = TVfcAttributeEditorEvent;
    VfcAttribute<&T::ColIndex>(*c, "ColIndex", "Номер столбца", {.EditorEvent = E::FromFunction<&ColIndexEditor>()});
    VfcAttribute<&T::ExpressionText, &T::SetExpressionText>(*c, "ExpressionText", "Выражение",
                                                            {.EditorEvent = E::FromFunction<&ExpressionEditor>()});
    VfcAttribute<&T::FullHeight>(*c, "FullHeight", "Полная высота");
    VfcAttribute<&T::Grid>(*c, "Grid", "Таблица", {.Reference = vfcRefCascadeUp});
    // The lower bound is -1 rather than 0 because SetDefaults starts GroupingIndex there;
    // SortingIndex below follows the same rule.
    VfcAttribute<&T::GroupingIndex>(*c, "GroupingIndex", "Номер группировки",
                                    {.Editor = TVfcEditorIntegerLine::CreateRange(-1, INT32_MAX)});
    VfcAttribute<&T::HideCaption>(*c, "HideCaption", "Скрыть название");
    VfcAttribute<&T::ReadOnly>(*c, "ReadOnly", "Только для чтения");
    VfcAttribute<&T::RowIndex>(*c, "RowIndex", "Номер строки", {.EditorEvent = E::FromFunction<&RowIndexEditor>()});
    VfcAttribute<&T::SortingDirection>(*c, "SortingDirection", "Направление сортировки",
                                       {.Captions = {"По возрастанию", "По убыванию"}});
    VfcAttribute<&T::SortingIndex>(*c, "SortingIndex", "Номер сортировки",
                                   {.Editor = TVfcEditorIntegerLine::CreateRange(-1, INT32_MAX)});
    VfcAttribute<&T::ViewType>(*c, "ViewType", "Вид",
                               {.Captions = {"Не задан", "Цвет", "Иконка", "Звук", "Соотношение",
                                             "Многострочный текст", "Пароль", "IP-адрес"}});
    VfcAttribute<&T::Visible>(*c, "Visible", "Видимая");
    VfcAttribute<&T::Width>(*c, "Width", "Ширина", {.Editor = TVfcEditorIntegerLine::CreateRange(0, INT32_MAX)});
    VfcAttribute<&T::WidthType>(*c, "WidthType", "Измерение ширины", {.Captions = {"Относительное", "Абсолютное"}});
}

TVfcMetadataClass* TVfaGridColumn::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    // A column's messages come from its own values, its grid's (the class
    // its expression is parsed for) and the grid's other columns' (a cell
    // two columns would share).
    TVfcMetadataClass* c =
        TVfcMetadataClass::Create(catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(),
                                  StaticClassInfo(), vfcMetaClassValidatedAlone);
    c->ValidatedWith(TVfaGrid::StaticClassInfo());
    c->ValidatedWith(TVfaGridColumn::StaticClassInfo());
    c->Caption = "Колонка";
    // Binds the member function so that it is called on the instance being initialized; this is
    // how SetDefaults comes to run outside the constructor.
    c->InitializeCallback =
        VfcOnInstance<void(TObject*, TObject*, bool)>::Bind<&TVfaGridColumn::InitializeInstance>();
    return c;
}

// ---------------------------------------------------------------- behaviour editor

TVfaEditorGridBehaviour::TVfaEditorGridBehaviour(TObject* client, TVfaGrid* grid)
    : TVfcEditorLookup(1, client, grid, false), FGrid(grid)
{
    VFC_ASSERT(client && grid);
    // The handlers are set before NotifyExisting reports the columns already there; otherwise
    // those columns would be missing from the count.
    FMonitor.Init(client, &TVfaGridColumn::StaticClassInfo(), 3);
    FMonitor.SetOnCreated(TVfcInstanceMonitor::TInstanceHandler::Bind<&TVfaEditorGridBehaviour::OnCreated>(this));
    FMonitor.SetOnChanged(TVfcInstanceMonitor::TChangedHandler::Bind<&TVfaEditorGridBehaviour::OnChanged>(this));
    FMonitor.SetOnDestroyed(TVfcInstanceMonitor::TInstanceHandler::Bind<&TVfaEditorGridBehaviour::OnDestroyed>(this));
    BeginUpdate();
    // Item 0 has to be in the list before the existing columns are reported, because the first one
    // without an expression makes Counted remove it again.
    AddItem(0, SBehaviourTable, 0);
    AddItem(1, "Карточка", 1);
    AddItem(2, "Множество карточек", 2);
    FMonitor.NotifyExisting();
    EndUpdate();
}

// The monitor's handlers are bound to this object, so it must stop before the object goes away.
TVfaEditorGridBehaviour::~TVfaEditorGridBehaviour() { FMonitor.Finalize(); }

// Blanks and comments alone are no expression; the same test serves every
// handler, so the count is zero exactly when every column has an expression.
bool TVfaEditorGridBehaviour::LacksExpression(const std::string& text) { return TVfcScriptLexicalParser::IsBlank(text); }

// Keeps item 0, the plain table, on offer exactly while no column of the grid lacks an expression.
// Only crossing zero touches the list: 0 to 1 removes the item, 1 to 2 does nothing, and 1 to 0
// adds it back with its old order.
void TVfaEditorGridBehaviour::Counted(std::int32_t delta)
{
    if (delta == 0) return;
    const bool wasZero = FCount == 0;
    FCount += delta;
    if (wasZero && FCount != 0) RemoveItem(0);
    else if (!wasZero && FCount == 0) AddItem(0, SBehaviourTable, 0);
}

void TVfaEditorGridBehaviour::OnCreated(TObject* instance)
{
    auto* column = static_cast<TVfaGridColumn*>(instance);
    if (column->Grid == FGrid && LacksExpression(column->ExpressionText)) Counted(1);
}

// Compares the column's contribution before and after the change, each 0 or 1. Filling in a blank
// expression gives 0 - 1 = -1; moving a blank column here from another grid gives 1 - 0 = 1; a
// change of width alone gives 0, which Counted ignores.
void TVfaEditorGridBehaviour::OnChanged(TObject* instance, TObject* oldCopy)
{
    auto* column = static_cast<TVfaGridColumn*>(instance);
    int before = 0;
    if (oldCopy && oldCopy->InheritsFrom(TVfcInstanceCopy::StaticClassInfo())) {
        const auto& copy = *static_cast<TVfcInstanceCopy*>(oldCopy);
        const TVfcMetadataClass& meta = copy.MetaClass();
        // The old values are read from the copy by attribute name, so these names must match those
        // in TVfaGridColumn::RegisterAttributes.
        const TVfcDataContainer& grid = meta.GetAttributeByName("Grid")->ReadCopy(copy);
        const TVfcDataContainer& text = meta.GetAttributeByName("ExpressionText")->ReadCopy(copy);
        const bool sameGrid = !grid.IsEmpty() && TVfcDataAccessorInstance::GetValue(grid) == FGrid;
        before = sameGrid && LacksExpression(text.IsEmpty() ? std::string() : TVfcDataAccessorString::GetValue(text));
    }
    const int after = column->Grid == FGrid && LacksExpression(column->ExpressionText);
    Counted(after - before);
}

void TVfaEditorGridBehaviour::OnDestroyed(TObject* instance)
{
    auto* column = static_cast<TVfaGridColumn*>(instance);
    // Takes back what the column last contributed, so its Grid and ExpressionText must still be
    // readable at this point.
    if (column->Grid == FGrid && LacksExpression(column->ExpressionText)) Counted(-1);
}

// Lets one editor serve other grids in a validation pass. The offered items depend only on whether
// some column lacks an expression, so two grids are interchangeable when they agree on that. With
// FCount 3, a grid with 1 such column is accepted and a grid with none is refused.
bool TVfaEditorGridBehaviour::CanValidateFor(TObject* instance)
{
    if (!instance) return false;
    if (instance == FGrid) return true;
    TVfcMetadataEditorCache* pass = TVfcMetadataEditorCache::Current();
    if (!pass || !Client() || !instance->InheritsFrom(TVfaGrid::StaticClassInfo())) return false;
    using TLacking = std::unordered_map<const TObject*, std::int32_t>;
    // The slot is a reference into the pass: the first editor to come here counts the columns of
    // all grids once, and later calls reuse the map. The slot is untyped, so whatever is stored
    // under this class must be a TLacking.
    std::shared_ptr<void>& shared = pass->Shared(Client(), &TVfaEditorGridBehaviour::StaticClassInfo(), nullptr);
    if (!shared) {
        auto lacking = std::make_shared<TLacking>();
        TVfcContainerInfo* info = TVfcContainerInfoRepository::GetInfoByContainerClass(&Client()->GetClassInfo());
        VFC_ASSERT(info && info->Enumerate);
        auto e = info->Enumerate(Client(), TVfcEnumerationParameters::Create(Client(), &TVfaGridColumn::StaticClassInfo()));
        while (e && e->MoveNext()) {
            auto* column = static_cast<TVfaGridColumn*>(e->Current());
            // Columns without a grid gather under the null key, which is not looked up because a
            // null instance was turned away above.
            if (LacksExpression(column->ExpressionText)) ++(*lacking)[column->Grid];
        }
        shared = lacking;
    }
    const TLacking& lacking = *static_cast<const TLacking*>(shared.get());
    const auto it = lacking.find(instance);
    // Grids whose columns all have expressions do not appear in the map, so a missing entry means
    // zero.
    return (it == lacking.end() || it->second == 0) == (FCount == 0);
}

void TVfaEditorGridBehaviour::Detach()
{
    // Stops the monitor before the base class detaches, so no column event reaches a half-detached
    // editor.
    FMonitor.Finalize();
    TVfcEditorLookup::Detach();
}

// ---------------------------------------------------------------- column index editors

namespace {

TVfaGridColumn* AsColumn(TObject* instance) { return static_cast<TVfaGridColumn*>(instance); }

// Whether an attribute of the column differs from the value in its previous version.
bool ChangedSince(TObject* column, TObject* oldCopy, const char* attribute)
{
    // With no earlier version to compare against, the attribute counts as changed: a needless
    // recount is cheaper than a stale one.
    if (!oldCopy || !oldCopy->InheritsFrom(TVfcInstanceCopy::StaticClassInfo())) return true;
    const auto& copy = *static_cast<TVfcInstanceCopy*>(oldCopy);
    const TVfcMetadataAttribute* a = copy.MetaClass().GetAttributeByName(attribute);
    return a->DataAccessor()->Compare(a->Read(column), a->ReadCopy(copy)) != 0;
}

} // namespace

TVfaEditorGridColumnColIndex::TVfaEditorGridColumnColIndex(TObject* client, TObject* column,
                                                           const TVfcMetadataAttribute& attribute)
    : TVfcEditorIntegerAttributeExclusive(client, column, attribute, 0, INT32_MAX,
                                          &TVfaGridColumn::StaticClassInfo(), true)
{
}

// Limits the comparison to columns in the same row of the same grid. With the edited column in row
// 1, a column in row 2 may have the same ColIndex, since the two do not share a cell.
bool TVfaEditorGridColumnColIndex::AcceptInstance(TObject* instance)
{
    TVfaGridColumn* edited = AsColumn(Instance());
    return edited && AsColumn(instance)->Grid == edited->Grid && AsColumn(instance)->RowIndex == edited->RowIndex;
}

void TVfaEditorGridColumnColIndex::Refresh(TObject* notificationObject)
{
    // RowIndex decides which columns AcceptInstance lets through, so once it changes the earlier
    // count refers to the wrong row.
    if (Instance() && ChangedSince(Instance(), notificationObject, "RowIndex")) Recount();
}

TVfaEditorGridColumnRowIndex::TVfaEditorGridColumnRowIndex(TObject* client, TObject* column,
                                                           const TVfcMetadataAttribute& attribute)
    : TVfcEditorIntegerAttributeExclusive(client, column, attribute, 0, INT32_MAX,
                                          &TVfaGridColumn::StaticClassInfo(), true)
{
}

// The mirror image of the ColIndex editor: here the columns with the same ColIndex in the same
// grid compete for a RowIndex.
bool TVfaEditorGridColumnRowIndex::AcceptInstance(TObject* instance)
{
    TVfaGridColumn* edited = AsColumn(Instance());
    return edited && AsColumn(instance)->Grid == edited->Grid && AsColumn(instance)->ColIndex == edited->ColIndex;
}

void TVfaEditorGridColumnRowIndex::Refresh(TObject* notificationObject)
{
    // A new ColIndex puts the edited column among different neighbours, so the row numbers taken
    // there must be counted afresh.
    if (Instance() && ChangedSince(Instance(), notificationObject, "ColIndex")) Recount();
}

} // namespace Vek
