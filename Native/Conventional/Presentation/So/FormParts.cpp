/*
 * Builds grids from stored definitions and places them in the items of an explorer bar, and
 * adjusts what the finished cards show. Two builders make the grids: one takes a single object as
 * its row, the other binds an object to a variable of the grid's filter. The hosting functions
 * call these builders, hand ownership of the result to the bar's item and return a plain pointer
 * for the caller to work with. The remaining functions compare attributes after a change, switch
 * card lines by their expression text, and keep a process-wide list of captions that replace
 * attribute names.
 */
#include "Native/Conventional/Presentation/So/FormParts.h"

#include <vector>

#include "Frameworks/Application/Classes/AssociationEditors.h"
#include "Frameworks/Application/Classes/Grids.h"
#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/Core/MetaContainers/InstanceFactory.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Bars.h"
#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/Grids.h"

namespace Vek {

std::unique_ptr<TVpsGridReport> VfhCardReport(TVpsApplication& application, std::int32_t gridId, TObject* instance,
                                              bool readOnly)
{
    auto report = std::make_unique<TVpsGridReport>(application, gridId, readOnly ? TVpsGrid::ReadOnly : 0);
    // Without an object the card is still made, just with no row, so callers need not treat a null
    // instance as a failure.
    if (instance) report->Rows()->Add(instance);
    return report;
}

std::unique_ptr<TVpsGridReport> VfhTableReport(TVpsApplication& application, std::int32_t gridId,
                                               const char* variable, TObject* value, bool readOnly)
{
    TVfcScriptVariableList variables;
    // The name must be spelled as the stored grid's filter spells it, since the binding is what
    // narrows the table to rows belonging to this object.
    variables.SetValue(variable, TVfcDataAccessorInstance::FromValue(value));
    return TVpsGridReport::CreateMonitored(application, gridId, nullptr, &variables,
                                           readOnly ? TVpsGrid::ReadOnly : 0);
}

TVpsGridReport* VfhHostCard(TVpsExplorerBar& bar, std::int32_t itemId, std::int32_t gridId, TObject* instance,
                            bool readOnly)
{
    std::unique_ptr<TVpsGridReport> report = VfhCardReport(*bar.Application(), gridId, instance, readOnly);
    // The plain pointer is taken before the move, because the unique_ptr is empty afterwards. The
    // caller borrows the grid; the bar's item owns it and decides how long it lives.
    TVpsGridReport* result = report.get();
    bar.ItemControlByConfigurationId(itemId)->SetChild(std::move(report));
    return result;
}

TVpsGridReport* VfhHostTable(TVpsExplorerBar& bar, std::int32_t itemId, std::int32_t gridId, const char* variable,
                             TObject* value, bool readOnly)
{
    std::unique_ptr<TVpsGridReport> report = VfhTableReport(*bar.Application(), gridId, variable, value, readOnly);
    TVpsGridReport* result = report.get();
    bar.ItemControlByConfigurationId(itemId)->SetChild(std::move(report));
    return result;
}

TVpsGridReport* VfhHostZoneAttributes(TVpsExplorerBar& bar, std::int32_t itemId, TObject* attributes, bool armZone,
                                      std::int32_t armGrid, std::int32_t commonGrid, bool readOnly)
{
    TVpsExplorerBarItem* item = bar.ItemControlByConfigurationId(itemId);
    if (!attributes) {
        // Taking the child out ends the use of a card returned by an earlier call, so a caller
        // that keeps the pointer must replace it with the null returned here.
        item->SetChild(nullptr);
        item->SetHidden(true);
        return nullptr;
    }
    auto card = VfhCardReport(*bar.Application(), armZone ? armGrid : commonGrid, attributes, readOnly);
    TVpsGridReport* result = card.get();
    item->SetChild(std::move(card));
    // An earlier call without attributes may have left the item hidden, so it is shown again
    // explicitly. This lets the function be called repeatedly as a zone gains, loses or changes
    // its attributes.
    item->SetHidden(false);
    return result;
}

TVpsTooledGrid* VfhHostDeviceList(TVpsExplorerBar& bar, std::int32_t itemId, std::int32_t gridId,
                                  const ClassInfo& instanceClass, TObject* device, bool readOnly)
{
    TVpsApplication& application = *bar.Application();
    auto tooled = std::make_unique<TVpsTooledGrid>(application);
    tooled->SetReadOnly(readOnly);
    tooled->SetGrid(VfhTableReport(application, gridId, "Device", device, readOnly));
    auto factory = std::make_unique<TVfcInstanceFactory>(application.DomainClient(), instanceClass);
    // The factory presets the same "Device" that the table's filter is bound to above. A new
    // object therefore carries this device and passes the filter; with a different name or value
    // here, it would be created but not appear in the list.
    factory->AddAttributeDefinition("Device", TVfcDataAccessorInstance::FromValue(device));
    tooled->SetInstanceFactory(std::move(factory));
    TVpsTooledGrid* result = tooled.get();
    bar.ItemControlByConfigurationId(itemId)->SetChild(std::move(tooled));
    return result;
}

void VfhHostAssociations(TVpsExplorerBar& bar, std::int32_t itemId, std::int32_t gridId,
                         TVfaEditorLookupAssociationItem* editor, const char* kindAttribute, const char* variable,
                         TObject* owner, bool readOnly)
{
    // The holder is put on the editor before anything is built, so the editor stays alive through
    // all the steps below.
    TVfcAutoRef<TVfaEditorLookupAssociationItem> held(editor);
    TVpsApplication& application = *bar.Application();
    auto tooled = std::make_unique<TVpsTooledGridAssociations>(application, kindAttribute, editor);
    tooled->SetReadOnly(readOnly);
    // The grid is read-only whatever the readOnly argument says; that argument reaches the tool
    // bar alone, which is where associations are chosen.
    tooled->SetGrid(VfhTableReport(application, gridId, variable, owner, true));
    bar.ItemControlByConfigurationId(itemId)->SetChild(std::move(tooled));
}

bool VfhAttributeChanged(TVfcStorageAbstractClient& client, TObject* instance, const TVfcNotification& notification,
                         const char* attribute)
{
    auto* old = static_cast<TVfcInstanceCopy*>(notification.OldCopy);
    // With nothing to compare, the answer leans towards "changed": a caller then refreshes once
    // too often rather than missing a change.
    if (!old) return true;
    // The attribute is looked up by name in the metadata of the instance's class and used straight
    // away, so the name passed must be one that class has.
    const TVfcMetadataAttribute* a = client.Catalogue().GetMetadata(instance)->GetAttributeByName(attribute);
    return !a->ReadCopy(*old).Equals(a->Read(instance));
}

void VfhSetDeleteToolHidden(TVpsForm& form, bool hidden)
{
    if (form.DeleteButton()) form.DeleteButton()->SetHidden(hidden);
}

namespace {

// Calls f for the card columns whose definition has exactly this expression text. Columns of
// another kind or without a definition are passed over, and several lines sharing one expression
// are all visited, so callers must expect f to run zero, one or more times.
template <class F>
void ForLines(const TVpsGridReport& card, const std::string& expression, F&& f)
{
    for (TVpsItem* item : card.Columns()->GetItems()) {
        auto* column = dynamic_cast<TVpsGridColumnReport*>(item);
        if (column && column->Definition() && column->Definition()->ExpressionText == expression) f(*column);
    }
}

} // namespace

bool VfhSetCardLineVisible(TVpsGridReport& card, const std::string& expression, bool visible)
{
    bool changed = false;
    ForLines(card, expression, [&](TVpsGridColumnReport& column) {
        TVfpGridField* model = column.Column();
        // Lines already in the wanted state are skipped, so a repeated call opens no transaction
        // and returns false.
        if (!model || model->Visible == visible) return;
        TVfcStorageAbstractClient& client = card.PresentationClient();
        VfcInTransaction(client, [&] {
            model->Visible = visible;
            client.UpdateInstance(model);
        });
        changed = true;
    });
    return changed;
}

bool VfhCardLineVisible(const TVpsGridReport& card, const std::string& expression)
{
    bool visible = false;
    ForLines(card, expression, [&](TVpsGridColumnReport& column) {
        // One visible line among several with the same expression is enough for true.
        if (column.Column() && column.Column()->Visible) visible = true;
    });
    return visible;
}

namespace {

// The class is kept as a pointer and compared by identity, while the two texts are owned copies,
// so the views given at registration need not outlive the call.
struct TCardFieldCaption {
    const ClassInfo* Class;
    std::string Attribute;
    std::string Caption;
};

// Registered at start-up, before any pane is made; read on the main thread.
std::vector<TCardFieldCaption>& CardFieldCaptions()
{
    // Created on first use, so a registration made during static initialisation in another unit
    // finds a ready list whatever order the units start in.
    static std::vector<TCardFieldCaption> captions;
    return captions;
}

} // namespace

void VfhRegisterCardFieldCaption(const ClassInfo& instanceClass, std::string_view attribute, std::string_view caption)
{
    for (TCardFieldCaption& field : CardFieldCaptions())
        if (field.Class == &instanceClass && field.Attribute == attribute) {
            // Registering the same class and attribute again replaces the caption, which keeps a
            // single entry for each pair.
            field.Caption = caption;
            return;
        }
    CardFieldCaptions().push_back({&instanceClass, std::string(attribute), std::string(caption)});
}

std::string VfhCardFieldCaption(const TObject* instance, std::string_view attribute)
{
    if (!instance) return {};
    // The search runs in order of registration and stops at the first entry whose class is the
    // object's own or an ancestor. If a base class and a derived class both caption one attribute,
    // the entry registered earlier is the one returned.
    for (const TCardFieldCaption& field : CardFieldCaptions())
        if (attribute == field.Attribute && instance->GetClassInfo().InheritsFrom(field.Class)) return field.Caption;
    return {};
}

} // namespace Vek
