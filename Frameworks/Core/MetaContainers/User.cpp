/*
 * Describes a user to the metadata system and carries out changes to its identity word.
 * RegisterMetadata hands RegisterAttributes over as a callback, which ties each attribute to a
 * field or to a method of the instance. A privilege change goes through SetPrivilege, so the
 * fields and the stored copy change together.
 */
#include "Frameworks/Core/MetaContainers/User.h"

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Metadata/Accessors.h"

namespace Vek {

TVfcMetadataClass* TVfcUser::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return TVfcMetadataClass::Create(catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(),
                                     StaticClassInfo(), vfcMetaClassFamilyRoot);
}

void TVfcUser::RegisterAttributes(TVfcMetadataClass* metaClass)
{
    TVfcMetadataObjectAttribute::Create(*metaClass, "Domain",
                                        TVfcMetadataAttributeAccessorField<&TVfcUser::Domain>::Create(),
                                        TObject::StaticClassInfo(), vfcRefRestrict);
    TVfcMetadataAttribute::Create(
        *metaClass, "IsSystem",
        TVfcMetadataAttributeAccessorCalculated::Create(
            VfcOnInstance<void(TObject*, TObject*, TVfcDataContainer&)>::Bind<&TVfcUser::GetIsSystem>()),
        TVfcDataAccessorBoolean::Class());
    TVfcMetadataAttribute::Create(
        *metaClass, "Privilege",
        TVfcMetadataAttributeAccessorField<&TVfcUser::Identity>::Create(
            VfcOnInstance<void(TObject*, TObject*, const TVfcDataContainer&)>::Bind<&TVfcUser::SetPrivilege>()),
        TVfcDataAccessorOrdinal32S::Class());
}

void TVfcUser::GetIsSystem(TObject*, TVfcDataContainer& value) { value = TVfcDataAccessorBoolean::FromValue(IsSystem()); }

void TVfcUser::SetPrivilege(TObject* client, const TVfcDataContainer& value)
{
    VFC_ASSERT(client && client->InheritsFrom(TVfcStorageAbstractClient::StaticClassInfo()));
    // The attribute is a signed 32-bit ordinal over an unsigned field, so a word with bit 31 set
    // reads out as a negative number; the cast turns -2147483648 back into 0x80000000.
    const auto word = static_cast<std::uint32_t>(value.ToInteger());
    // An unchanged word ends here, with Domain untouched and nothing stored.
    if (word == Identity) return;
    Identity = word;
    if (word != 0) Domain = nullptr;
    // Comes last so that the instance is stored with both the new word and the cleared Domain.
    static_cast<TVfcStorageAbstractClient*>(client)->StoreInstance(this);
}

} // namespace Vek
