#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Frameworks/Application/Classes/Objects.h"
#include "Frameworks/Core/Containers/Editors.h"
#include "Frameworks/Core/Containers/Info.h"

namespace Vek {

// The choices of the targets an owner may still be linked to: every
// acceptable target that no association of the association class links to
// the edited owner yet, kept current as links and targets come, change and go.
// Device models derive one small class per link kind.
//
// The hooks are virtual, so the choices are filled once the object is whole:
// make these editors (and their subclasses) with Create.
class TVfaEditorLookupAssociationItem : public TVfcEditorLookup {
    VEK_CLASS_IN(TVfaEditorLookupAssociationItem, TVfcEditorLookup, "Vek.Application.Classes.AssociationEditors")
public:
    // The client must be a storage client; both names must be attributes of
    // the association class.
    TVfaEditorLookupAssociationItem(TObject* client, TObject* instance, const ClassInfo& associationClass,
                                    std::string_view ownerAttribute, std::string_view targetAttribute,
                                    std::uint8_t orderType);
    ~TVfaEditorLookupAssociationItem() override;

    template <class T, class... Args>
    static T* Create(Args&&... args)
    {
        auto editor = std::make_unique<T>(std::forward<Args>(args)...);
        editor->Fill();
        return editor.release();
    }

    TObject* Owner() const noexcept { return FOwner; }
    const TVfcMetadataAttribute& OwnerAttribute() const noexcept { return *FOwnerAttribute; }
    const TVfcMetadataAttribute& TargetAttribute() const noexcept { return *FTargetAttribute; }
    // Whether the target is linked to the owner now.
    bool IsLinked(const TVfcDataContainer& target) const;

    virtual bool AcceptAssociation(const TVfcDataContainer& target);
    virtual void GetItemText(const TVfcDataContainer& target, std::string& text) = 0;
    virtual std::int32_t GetItemOrder(const TVfcDataContainer& target) = 0;
    // Offers every target (through AddTarget).
    virtual void FillItems() = 0;

    void Detach() override;
    void Refresh(TObject* notificationObject) override;

protected:
    TVfcDataContainer MakeValue(std::uint64_t value) const override;
    // Offers the target unless it is linked to the owner.
    void AddTarget(const TVfcDataContainer& target);
    void RemoveTarget(const TVfcDataContainer& target);
    TObject* StorageClient() const noexcept { return FStorageClient; }
    void Fill();

private:
    void OnAssociationCreated(TObject* association);
    void OnAssociationChanged(TObject* association, TObject* oldCopy);
    void OnAssociationDestroyed(TObject* association);
    void Link(TObject* association, std::uint64_t key);
    void Unlink(TObject* association);

    TObject* FStorageClient;
    TObject* FOwner;
    const TVfcMetadataAttribute* FOwnerAttribute;
    const TVfcMetadataAttribute* FTargetAttribute;
    TVfcInstanceMonitor FAssociations;
    // The associations linking the owner, with the target each links.
    std::unordered_map<TObject*, std::uint64_t> FLinks;
    // How many of them link each target.
    std::map<std::uint64_t, std::int32_t> FLinkCounts;
};

// The same over the instances of a target class, followed as they come,
// change and go.
class TVfaEditorLookupAssociationItemInstance : public TVfaEditorLookupAssociationItem {
    VEK_CLASS_IN(TVfaEditorLookupAssociationItemInstance, TVfaEditorLookupAssociationItem,
                 "Vek.Application.Classes.AssociationEditors")
public:
    TVfaEditorLookupAssociationItemInstance(TObject* client, TObject* instance, const ClassInfo& associationClass,
                                            std::string_view ownerAttribute, std::string_view targetAttribute,
                                            const ClassInfo& targetClass, std::uint8_t orderType);
    ~TVfaEditorLookupAssociationItemInstance() override;

    const ClassInfo& TargetClass() const noexcept { return *FTargetClass; }

    // The target is still in the store.
    bool AcceptAssociation(const TVfcDataContainer& target) override;
    // The target's own text (for named objects, their caption).
    void GetItemText(const TVfcDataContainer& target, std::string& text) override;
    void FillItems() override;
    virtual bool AcceptInstance(TObject* instance);

    void Detach() override;

private:
    void OnTargetCreated(TObject* instance);
    void OnTargetChanged(TObject* instance, TObject* oldCopy);
    void OnTargetDestroyed(TObject* instance);

    const ClassInfo* FTargetClass;
    TVfcInstanceMonitor FTargets;
};

} // namespace Vek
