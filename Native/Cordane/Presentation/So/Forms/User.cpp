/*
 * Builds the user form: a card for the user and two association tables, one for the groups and one
 * for the outputs the user controls. Each table works through a lookup association object created
 * for this user on the domain client, then hosted together with the name of the user's control
 * type property.
 */
#include "Native/Cordane/Presentation/So/Forms/User.h"

#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Bars.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Cordane/Application/Cordane.h"

namespace Vek {

TVfhCordaneSoFormUser::TVfhCordaneSoFormUser(TVpsFormManager& manager, std::uint8_t mode, TObject* instance)
    : TVpsForm(manager, instance, mode)
{
    // The form accepts a user only; the association editors below are created for this same
    // instance.
    VFC_ASSERT(Instance() && Instance()->Is<TVfhCordaneUser>());
    TVpsApplication& application = *Application();
    auto owned = std::make_unique<TVpsExplorerBar>(application, Bar);
    TVpsExplorerBar* bar = owned.get();
    SetContent(std::move(owned));
    const bool readOnly = mode == ModeView;
    VfhHostCard(*bar, GeneralItem, GeneralGrid, Instance(), readOnly);

    TVfcStorageAbstractClient* client = application.DomainClient();
    // The local reference keeps the association object alive while the table is being hosted, and
    // is released when the constructor ends.
    TVfcAutoRef<TVfhEditorLookupAssociationCordaneUserGroupControl> groups(
        TVfaEditorLookupAssociationItem::Create<TVfhEditorLookupAssociationCordaneUserGroupControl>(client,
                                                                                                    Instance()));
    VfhHostAssociations(*bar, GroupsItem, GroupsGrid, groups.Get(), "GroupsControlType", "User", Instance(), readOnly);
    TVfcAutoRef<TVfhEditorLookupAssociationCordaneUserOutputControl> outputs(
        TVfaEditorLookupAssociationItem::Create<TVfhEditorLookupAssociationCordaneUserOutputControl>(client,
                                                                                                     Instance()));
    // Same pattern as the groups, with "OutputsControlType" as the property that goes with the
    // table.
    VfhHostAssociations(*bar, OutputsItem, OutputsGrid, outputs.Get(), "OutputsControlType", "User", Instance(),
                        readOnly);
}

} // namespace Vek
