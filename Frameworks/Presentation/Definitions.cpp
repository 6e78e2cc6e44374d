/*
 * Implements the parent and child links that hold a window together, and registers the root
 * classes. A link has two ends, the container's field and the child's Parent, and the replace
 * operation changes both and records the objects involved in the client's transaction. IsChildOf
 * climbs the Parent links.
 */
#include "Frameworks/Presentation/Definitions.h"

#include "Frameworks/Core/MetaContainers/Storage.h"

namespace Vek {

bool TVfpObject::IsChildOf(const TObject*) const { return false; }

TVfcMetadataClass* TVfpObject::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return VfpRegisterPlainClass<TVfpObject>(catalogue, 3);
}

// The climb ends at a control without a parent, and an object is never its own child.
bool TVfpControl::IsChildOf(const TObject* object) const
{
    if (!Parent) return false;
    return Parent == object || Parent->IsChildOf(object);
}

void TVfpControl::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpReference<&TVfpControl::Parent>(*c, "Parent", vfcRefCascadeUp, vfcAttrMayBeEmpty);
    VfpAttribute<&TVfpControl::Hidden>(*c, "Hidden");
    VfpAttribute<&TVfpControl::Locked>(*c, "Locked");
    VfpAttribute<&TVfpControl::Disabled>(*c, "Disabled");
    VfpAttribute<&TVfpControl::OccupyRestSpace>(*c, "OccupyRestSpace");
}

TVfcMetadataClass* TVfpControl::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return VfpRegisterClass<TVfpControl>(catalogue, 2);
}

void TVfpContainer::ReplaceChildControl(TVfcStorageAbstractClient& client, TVfpControl*& field, TVfpControl* child)
{
    if (field == child) return;
    // Checked before anything is written, so a refused child leaves both sides of the link
    // unchanged.
    VFC_ASSERT(!child || !child->Parent);
    if (TVfpControl* old = field) {
        old->Parent = nullptr;
        client.UpdateInstance(old);
    }
    field = child;
    if (child) {
        child->Parent = this;
        client.UpdateInstance(child);
    }
}

TVfcMetadataClass* TVfpContainer::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return VfpRegisterPlainClass<TVfpContainer>(catalogue, 2);
}

void TVfpSimpleContainer::SetControl(TVfcStorageAbstractClient& client, TVfpControl* control)
{
    if (Control == control) return;
    ReplaceChild(client, Control, control);
    // ReplaceChild records the children but not the container, whose Control field has changed
    // too.
    client.UpdateInstance(this);
}

void TVfpSimpleContainer::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpReference<&TVfpSimpleContainer::Control>(*c, "Control", vfcRefOwnedClear, vfcAttrMayBeEmpty);
}

TVfcMetadataClass* TVfpSimpleContainer::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return VfpRegisterClass<TVfpSimpleContainer>(catalogue, 2);
}

} // namespace Vek
