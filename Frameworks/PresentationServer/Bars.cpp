/*
 * Keeps collapsible groups in the presentation store and, for a bar made from settings, in step
 * with the stored settings in both directions. The bar's constructor chooses the item manager: a
 * wrapper for groups added through Create, or a monitored one that selects the bar's item
 * settings. A group made from a setting gets its model in ItemCreated; later setting changes pass
 * through Refresh into the model, and model changes return through ModelChanged. A group without a
 * setting skips both directions.
 */
#include "Frameworks/PresentationServer/Bars.h"

#include "Frameworks/Application/Classes/Objects.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Presentation/Icons.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Configurations.h"
#include "Frameworks/PresentationServer/Media.h"

namespace Vek {

// ---------------------------------------------------------------------------
// TVpsExplorerBar

TVpsExplorerBar::TVpsExplorerBar(TVpsApplication& application, std::int32_t configurationId)
    : TVpsControl(&application)
{
    FModel = PresentationClient().AddInstance(std::make_unique<TVfpExplorerBar>());
    SetModel(FModel);
    // FSetting stays nil on this path, which is how the other methods tell a bar made in code.
    if (configurationId == 0) {
        FItems = std::make_unique<TVpsItemManagerWrapper>(*this, TVpsItemControl::StaticClassInfo(),
                                                          vpsFollowModelChanges);
        return;
    }
    TObject* setting = application.FindConfiguration(configurationId);
    VFC_ASSERT(setting && setting->Is<TVpsConfigurationExplorerBar>());
    FSetting = static_cast<TVpsConfigurationExplorerBar*>(setting);
    TVfcStorageAbstractClient& domain = *application.DomainClient();
    // Item settings of all bars share one class, so the predicate keeps those whose ExplorerBar
    // attribute is this bar's setting.
    TVfcScriptPredicateRef ofThisBar =
        TVfcScriptBuilder::EqualsInstance(TVfcScriptBuilder::Attribute(TVfcScriptBuilder::Instance(), "ExplorerBar"),
                                          FSetting)
            .PreparePredicate(&domain, TVpsConfigurationExplorerBarItem::StaticClassInfo());
    FItems = std::make_unique<TVpsItemManagerMonitored>(*this, TVpsItemControl::StaticClassInfo(),
                                                        TVpsConfigurationExplorerBarItem::StaticClassInfo(),
                                                        ofThisBar.Get(), nullptr, TVpsItemEvent(),
                                                        vpsFollowModelChanges);
}

TVpsExplorerBar::~TVpsExplorerBar()
{
    BeginDestroy();
    // The groups' models go with the bar's model.
    FItems.reset();
}

// Make returns a group with no bar or model yet; ItemCreated fills in both once the link is there.
TVpsControlFactory TVpsExplorerBar::GetItemControlClass() const { return &TVpsExplorerBarItem::Make; }

TVpsExplorerBarItem* TVpsExplorerBar::ItemControlByConfigurationId(std::int32_t configurationId) const
{
    // A set FSetting also proves that FItems is the monitored manager, which the downcast below
    // depends on.
    VFC_ASSERT(FSetting);
    TObject* setting = Application()->FindConfiguration(configurationId);
    TVpsItem* item = static_cast<TVpsItemManagerApplication&>(*FItems).FindItemByInstance(setting);
    // The setting exists but has no group here, for instance because it belongs to another bar. An
    // unknown id fails earlier, in FindConfiguration.
    if (!item) return nullptr;
    return static_cast<TVpsExplorerBarItem*>(static_cast<TVpsItemControl*>(item)->Control());
}

// ---------------------------------------------------------------------------
// TVpsExplorerBarItem

TVpsExplorerBarItem* TVpsExplorerBarItem::Create(TVpsExplorerBar& bar, std::string caption, TVfpIcon* icon)
{
    auto* item = new TVpsExplorerBarItem(*bar.Application());
    item->FBar = &bar;
    auto model = std::make_unique<TVfpExplorerBarItem>();
    model->Parent = bar.Model();
    model->Caption = std::move(caption);
    model->Icon = icon;
    // Counted before this group is linked, so the number is its zero-based place: in a bar with
    // two groups the new one gets 2.
    model->Order = static_cast<std::int32_t>(bar.Items().Count());
    item->FModel = item->PresentationClient().AddInstance(std::move(model));
    item->SetModel(item->FModel);
    bar.AttachChild(*item);
    item->CreateItemLink(bar.Items());
    return item;
}

TVpsExplorerBarItem* TVpsExplorerBarItem::CreateForClass(TVpsExplorerBar& bar, std::string caption,
                                                         const ClassInfo& cls)
{
    std::string id;
    TVfpIcon* icon =
        TVfaClassIconIds::FindIconId(cls, id) ? bar.Application()->ResourceIconManager().GetIcon(id) : nullptr;
    return Create(bar, std::move(caption), icon);
}

void TVpsExplorerBarItem::ItemCreated()
{
    TVpsItemControl* link = ItemLink();
    VFC_ASSERT(link && link->Manager() && link->Instance());
    FBar = static_cast<TVpsExplorerBar*>(&link->Manager()->Owner());
    FSetting = static_cast<TVpsConfigurationExplorerBarItem*>(link->Instance());
    auto model = std::make_unique<TVfpExplorerBarItem>();
    model->Parent = FBar->Model();
    // The plain pointer is taken before the model is moved into the store, because Refresh writes
    // through FModel.
    FModel = model.get();
    // Filling the model before AddInstance lets it enter the store complete, so the result of
    // Refresh isn't needed and no update follows.
    Refresh();
    PresentationClient().AddInstance(std::move(model));
    SetModel(FModel);
    FBar->AttachChild(*this);
}

bool TVpsExplorerBarItem::Refresh()
{
    // The setting's own icon wins over the one registered for its class. With neither, without an
    // icon manager, or for a class with no icon id, the group shows none.
    TVfpIcon* icon = nullptr;
    if (FSetting->Icon) {
        if (TVpsItemManagerManual* icons = Application()->IconManager())
            icon = static_cast<TVfpIcon*>(icons->Add(FSetting->Icon)->Model());
    } else if (FSetting->IconByClass) {
        std::string id;
        if (TVfaClassIconIds::FindIconId(*FSetting->IconByClass, id))
            icon = Application()->ResourceIconManager().GetIcon(id);
    }
    // This comparison also stops an echo. If the user moves a group from Order 2 to 0,
    // ModelChanged stores 0 in the setting; when that change is reported back, the values already
    // match and the model isn't updated again.
    if (FModel->Caption == FSetting->Caption && FModel->Icon == icon && FModel->Order == FSetting->Order &&
        FModel->Collapsable == FSetting->Collapsible && FModel->Collapsed == FSetting->Collapsed)
        return false;
    FModel->Caption = FSetting->Caption;
    FModel->Icon = icon;
    FModel->Order = FSetting->Order;
    FModel->Collapsable = FSetting->Collapsible;
    FModel->Collapsed = FSetting->Collapsed;
    return true;
}

void TVpsExplorerBarItem::ItemInstanceChanged()
{
    if (!FSetting) return;
    // Refresh runs inside the transaction because it changes the stored model directly;
    // UpdateInstance follows only when something differed.
    VfcInTransaction(PresentationClient(), [&] {
        if (Refresh()) PresentationClient().UpdateInstance(FModel);
    });
}

// Only Collapsed and Order travel back to the setting. Caption, icon and Collapsable are governed
// by the setting, so a change made to them in the model alone isn't stored and is overwritten by
// the next Refresh.
void TVpsExplorerBarItem::ModelChanged(const TVfcNotification&)
{
    if (!FSetting) return;
    TVfcStorageAbstractClient& domain = *Application()->DomainClient();
    VfcInTransaction(domain, [&] {
        FSetting->Collapsed = FModel->Collapsed;
        FSetting->Order = FModel->Order;
        domain.UpdateInstance(FSetting);
    });
}

} // namespace Vek
