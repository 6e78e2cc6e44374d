#include "Frameworks/Application/Classes/Grids.h"

#include <climits>

#include "Frameworks/Application/Classes/Filters.h"
#include "Frameworks/Core/MetaContainers/ScriptEditors.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Metadata/Accessors.h"
#include "Frameworks/Core/Metadata/Qualifiers.h"
#include "Frameworks/Core/Metadata/Visualizers.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Scripting/Parsers/Parser.h"

namespace Vek {

namespace {

std::vector<const ClassInfo*>& GridClasses()
{
    static std::vector<const ClassInfo*> classes;
    return classes;
}

const char* const SBehaviourTable = "Таблица";

using TSetter = VfcOnInstance<void(TObject*, TObject*, const TVfcDataContainer&)>;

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
    for (TVfaGridColumn* column : ColumnsOf(client, this))
        if (!column->ExpressionText.empty() && !VfaParses(column->ExpressionText, cls, client, false)) {
            column->ExpressionText.clear();
            VfaInstanceChanged(client, column);
        }
}

TVfcEditor* TVfaGrid::OrderExpressionEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*)
{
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
    if (auto* storage = dynamic_cast<TVfcStorageAbstractClient*>(client))
        if (storage->ContainsInstance(instance))
            if (TVfcUser* owner = storage->GetInstanceOwner(instance); owner && owner->IsSystem()) return nullptr;
    return new TVfaEditorLookupClass(static_cast<TVfcStorageAbstractClient*>(client)->Catalogue(), GridClasses());
}

void TVfaGrid::RegisterAttributes(TVfcMetadataClass* c)
{
    auto* behaviour = TVfcMetadataAttribute::CreateEnumeration(
        *c, "Behaviour", TVfcMetadataAttributeAccessorField<&TVfaGrid::Behaviour>::Create(), 1, 0, 3,
        {"Таблица", "Карточка", "Множество карточек", "Таблица в виде карточки"}, vfcAttrNoDefaultEditor);
    behaviour->Caption = "Вид";
    TVfcMetadataAttributeEditor::Create(*behaviour, *c, TVfcAttributeEditorEvent::FromFunction<&BehaviourEditor>());
    auto* instanceClass = TVfcMetadataAttribute::Create(
        *c, "InstanceClass",
        TVfcMetadataAttributeAccessorField<&TVfaGrid::InstanceClass>::Create(TSetter::Bind<&TVfaGrid::SetInstanceClass>()),
        TVfcDataAccessorInstanceClass::Class(), 0, std::make_unique<TVfcMetadataAttributeVisualizerInstanceClass>());
    instanceClass->Caption = "Тип элементов";
    TVfcMetadataAttributeEditor::Create(*instanceClass, *c,
                                        TVfcAttributeEditorEvent::FromFunction<&InstanceClassEditor>());
    auto* order = TVfcMetadataAttribute::Create(
        *c, "OrderExpressionText", TVfcMetadataAttributeAccessorField<&TVfaGrid::OrderExpressionText>::Create(),
        TVfcDataAccessorString::Class());
    order->Caption = "Выражение порядкового номера";
    TVfcMetadataAttributeEditor::Create(*order, *c, TVfcAttributeEditorEvent::FromFunction<&OrderExpressionEditor>());
    auto* predicate = TVfcMetadataAttribute::Create(
        *c, "PredicateText", TVfcMetadataAttributeAccessorField<&TVfaGrid::PredicateText>::Create(),
        TVfcDataAccessorString::Class());
    predicate->Caption = "Предикат";
    TVfcMetadataAttributeEditor::Create(*predicate, *c, TVfcAttributeEditorEvent::FromFunction<&PredicateEditor>());
}

TVfcMetadataClass* TVfaGrid::RegisterMetadata(TVfcMetadataCatalogue& catalogue,
                                              const std::vector<const ClassInfo*>& classes)
{
    GridClasses() = classes;
    TVfcMetadataClass* c = TVfcMetadataClass::Create(
        catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(), StaticClassInfo(), 0);
    c->Caption = "Таблица";
    return c;
}

// ---------------------------------------------------------------- column

TVfaGridColumn::TVfaGridColumn(TVfaGrid* grid) : Grid(grid) { SetDefaults(); }

void TVfaGridColumn::SetDefaults()
{
    Visible = true;
    SortingIndex = -1;
    GroupingIndex = -1;
    Width = 0;
    HideCaption = false;
}

void TVfaGridColumn::InitializeInstance(TObject*, bool added)
{
    if (!added) SetDefaults();
}

void TVfaGridColumn::SetExpressionText(TObject* client, const TVfcDataContainer& value)
{
    const std::string text = value.IsEmpty() ? std::string() : TVfcDataAccessorString::GetValue(value);
    if (text == ExpressionText) return;
    // A caption derived from the old expression follows the new one; a
    // caption the user typed stays.
    if (VfaSameCaption(Caption, DerivedCaption(ExpressionText, Grid, client)))
        Caption = DerivedCaption(text, Grid, client);
    ExpressionText = text;
    VfaInstanceChanged(client, this);
}

TVfcEditor* TVfaGridColumn::ExpressionEditor(TObject*, TObject* client, TObject* instance,
                                             const TVfcMetadataAttribute*)
{
    const TVfaGrid* grid = static_cast<TVfaGridColumn*>(instance)->Grid;
    const bool notEmpty = !grid || (grid->Behaviour != 1 && grid->Behaviour != 2);
    return new TVfcEditorScriptExpression(client, instance, VfaClassPath({"Grid", "InstanceClass"}), notEmpty);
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
    TVfcMetadataAttributeValidation::Create(*caption, *c, TVfcAttributeValidationEvent::FromFunction<&AcceptAnyCaption>());
    auto* colIndex = TVfcMetadataAttribute::Create(
        *c, "ColIndex", TVfcMetadataAttributeAccessorField<&TVfaGridColumn::ColIndex>::Create(),
        TVfcDataAccessorOrdinal32S::Class());
    colIndex->Caption = "Номер столбца";
    TVfcMetadataAttributeEditor::Create(*colIndex, *c, TVfcAttributeEditorEvent::FromFunction<&ColIndexEditor>());
    auto* expression = TVfcMetadataAttribute::Create(
        *c, "ExpressionText",
        TVfcMetadataAttributeAccessorField<&TVfaGridColumn::ExpressionText>::Create(
            TSetter::Bind<&TVfaGridColumn::SetExpressionText>()),
        TVfcDataAccessorString::Class());
    expression->Caption = "Выражение";
    TVfcMetadataAttributeEditor::Create(*expression, *c, TVfcAttributeEditorEvent::FromFunction<&ExpressionEditor>());
    TVfcMetadataAttribute::CreateBoolean(*c, "FullHeight",
                                         TVfcMetadataAttributeAccessorField<&TVfaGridColumn::FullHeight>::Create())
        ->Caption = "Полная высота";
    TVfcMetadataObjectAttribute::Create(*c, "Grid", TVfcMetadataAttributeAccessorField<&TVfaGridColumn::Grid>::Create(),
                                        TVfaGrid::StaticClassInfo(), vfcRefCascadeUp)
        ->Caption = "Таблица";
    auto* grouping = TVfcMetadataAttribute::Create(
        *c, "GroupingIndex", TVfcMetadataAttributeAccessorField<&TVfaGridColumn::GroupingIndex>::Create(),
        TVfcDataAccessorOrdinal32S::Class());
    grouping->Caption = "Номер группировки";
    TVfcMetadataAttributeEditorStatic::Create(*grouping, *c, TVfcEditorIntegerLine::CreateRange(-1, INT32_MAX));
    TVfcMetadataAttribute::CreateBoolean(*c, "HideCaption",
                                         TVfcMetadataAttributeAccessorField<&TVfaGridColumn::HideCaption>::Create())
        ->Caption = "Скрыть название";
    TVfcMetadataAttribute::CreateBoolean(*c, "ReadOnly",
                                         TVfcMetadataAttributeAccessorField<&TVfaGridColumn::ReadOnly>::Create())
        ->Caption = "Только для чтения";
    auto* rowIndex = TVfcMetadataAttribute::Create(
        *c, "RowIndex", TVfcMetadataAttributeAccessorField<&TVfaGridColumn::RowIndex>::Create(),
        TVfcDataAccessorOrdinal32S::Class());
    rowIndex->Caption = "Номер строки";
    TVfcMetadataAttributeEditor::Create(*rowIndex, *c, TVfcAttributeEditorEvent::FromFunction<&RowIndexEditor>());
    TVfcMetadataAttribute::CreateEnumeration(*c, "SortingDirection",
                                             TVfcMetadataAttributeAccessorField<&TVfaGridColumn::SortingDirection>::Create(),
                                             1, 0, 1, {"По возрастанию", "По убыванию"})
        ->Caption = "Направление сортировки";
    auto* sorting = TVfcMetadataAttribute::Create(
        *c, "SortingIndex", TVfcMetadataAttributeAccessorField<&TVfaGridColumn::SortingIndex>::Create(),
        TVfcDataAccessorOrdinal32S::Class());
    sorting->Caption = "Номер сортировки";
    TVfcMetadataAttributeEditorStatic::Create(*sorting, *c, TVfcEditorIntegerLine::CreateRange(-1, INT32_MAX));
    TVfcMetadataAttribute::CreateEnumeration(
        *c, "ViewType", TVfcMetadataAttributeAccessorField<&TVfaGridColumn::ViewType>::Create(), 1, 0, 7,
        {"Не задан", "Цвет", "Иконка", "Звук", "Соотношение", "Многострочный текст", "Пароль", "IP-адрес"})
        ->Caption = "Вид";
    TVfcMetadataAttribute::CreateBoolean(*c, "Visible",
                                         TVfcMetadataAttributeAccessorField<&TVfaGridColumn::Visible>::Create())
        ->Caption = "Видимая";
    auto* width = TVfcMetadataAttribute::Create(*c, "Width",
                                                TVfcMetadataAttributeAccessorField<&TVfaGridColumn::Width>::Create(),
                                                TVfcDataAccessorOrdinal32S::Class());
    width->Caption = "Ширина";
    TVfcMetadataAttributeEditorStatic::Create(*width, *c, TVfcEditorIntegerLine::CreateRange(0, INT32_MAX));
    TVfcMetadataAttribute::CreateEnumeration(*c, "WidthType",
                                             TVfcMetadataAttributeAccessorField<&TVfaGridColumn::WidthType>::Create(), 1,
                                             0, 1, {"Относительное", "Абсолютное"})
        ->Caption = "Измерение ширины";
}

TVfcMetadataClass* TVfaGridColumn::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    TVfcMetadataClass* c = TVfcMetadataClass::Create(
        catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(), StaticClassInfo(), 0);
    c->Caption = "Колонка";
    c->InitializeCallback =
        VfcOnInstance<void(TObject*, TObject*, bool)>::Bind<&TVfaGridColumn::InitializeInstance>();
    return c;
}

// ---------------------------------------------------------------- behaviour editor

TVfaEditorGridBehaviour::TVfaEditorGridBehaviour(TObject* client, TVfaGrid* grid)
    : TVfcEditorLookup(1, client, grid, false), FGrid(grid)
{
    VFC_ASSERT(client && grid);
    FMonitor.Init(client, &TVfaGridColumn::StaticClassInfo(), 3);
    FMonitor.SetOnCreated(TVfcInstanceMonitor::TInstanceHandler::Bind<&TVfaEditorGridBehaviour::OnCreated>(this));
    FMonitor.SetOnChanged(TVfcInstanceMonitor::TChangedHandler::Bind<&TVfaEditorGridBehaviour::OnChanged>(this));
    FMonitor.SetOnDestroyed(TVfcInstanceMonitor::TInstanceHandler::Bind<&TVfaEditorGridBehaviour::OnDestroyed>(this));
    BeginUpdate();
    AddItem(0, SBehaviourTable, 0);
    AddItem(1, "Карточка", 1);
    AddItem(2, "Множество карточек", 2);
    FMonitor.NotifyExisting();
    EndUpdate();
}

TVfaEditorGridBehaviour::~TVfaEditorGridBehaviour() { FMonitor.Finalize(); }

// Blanks and comments alone are no expression; the same test serves every
// handler, so the count is zero exactly when every column has an expression.
bool TVfaEditorGridBehaviour::LacksExpression(const std::string& text) { return TVfcScriptLexicalParser::IsBlank(text); }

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

void TVfaEditorGridBehaviour::OnChanged(TObject* instance, TObject* oldCopy)
{
    auto* column = static_cast<TVfaGridColumn*>(instance);
    int before = 0;
    if (oldCopy && oldCopy->InheritsFrom(TVfcInstanceCopy::StaticClassInfo())) {
        const auto& copy = *static_cast<TVfcInstanceCopy*>(oldCopy);
        const TVfcMetadataClass& meta = copy.MetaClass();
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
    if (column->Grid == FGrid && LacksExpression(column->ExpressionText)) Counted(-1);
}

void TVfaEditorGridBehaviour::Detach()
{
    FMonitor.Finalize();
    TVfcEditorLookup::Detach();
}

// ---------------------------------------------------------------- column index editors

namespace {

TVfaGridColumn* AsColumn(TObject* instance) { return static_cast<TVfaGridColumn*>(instance); }

// Whether an attribute of the column differs from the value in its previous version.
bool ChangedSince(TObject* column, TObject* oldCopy, const char* attribute)
{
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

bool TVfaEditorGridColumnColIndex::AcceptInstance(TObject* instance)
{
    TVfaGridColumn* edited = AsColumn(Instance());
    return edited && AsColumn(instance)->Grid == edited->Grid && AsColumn(instance)->RowIndex == edited->RowIndex;
}

void TVfaEditorGridColumnColIndex::Refresh(TObject* notificationObject)
{
    if (Instance() && ChangedSince(Instance(), notificationObject, "RowIndex")) Recount();
}

TVfaEditorGridColumnRowIndex::TVfaEditorGridColumnRowIndex(TObject* client, TObject* column,
                                                           const TVfcMetadataAttribute& attribute)
    : TVfcEditorIntegerAttributeExclusive(client, column, attribute, 0, INT32_MAX,
                                          &TVfaGridColumn::StaticClassInfo(), true)
{
}

bool TVfaEditorGridColumnRowIndex::AcceptInstance(TObject* instance)
{
    TVfaGridColumn* edited = AsColumn(Instance());
    return edited && AsColumn(instance)->Grid == edited->Grid && AsColumn(instance)->ColIndex == edited->ColIndex;
}

void TVfaEditorGridColumnRowIndex::Refresh(TObject* notificationObject)
{
    if (Instance() && ChangedSince(Instance(), notificationObject, "ColIndex")) Recount();
}

} // namespace Vek
