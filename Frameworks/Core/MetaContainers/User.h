#pragma once
#include <cstdint>

#include "Frameworks/Core/Metadata/Catalogue.h"

namespace Vek {

// Identity word bits of a user.
enum : std::uint32_t {
    vfcUserPrivileged = 1u << 28,
    vfcUserAdministrator = 1u << 29,
    vfcUserSystem = 1u << 31,
};

// The process's privilege mask; nothing changes it, so a privilege word lies
// within it only when the word is 0.
inline constexpr std::uint32_t VfcPrivilegeMask = 0;
inline bool VfcPrivilegeWithinMask(std::uint32_t privilege) noexcept { return (privilege & ~VfcPrivilegeMask) == 0; }

// The user a storage client works for: owner of the instances it creates.
// Kept in a store like any other instance.
class TVfcUser : public TObject {
    VEK_CLASS_IN(TVfcUser, TObject, "Vek.Core.MetaContainers.Storage")
public:
    TVfcUser() = default;

    TObject* Domain = nullptr;
    std::uint32_t Identity = 0;

    bool IsSystem() const noexcept { return (Identity & vfcUserSystem) != 0; }
    bool IsPrivileged() const noexcept { return (Identity & vfcUserPrivileged) != 0; }

    // "Domain" (reference to any class, kind 0), "IsSystem" (calculated),
    // "Privilege" (the whole identity word, changed through its setter).
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

private:
    static void RegisterAttributes(TVfcMetadataClass* metaClass);
    void GetIsSystem(TObject* client, TVfcDataContainer& value);
    // Stores the word, clears Domain when it is not 0, and stores the user
    // through the client (which must be a storage client).
    void SetPrivilege(TObject* client, const TVfcDataContainer& value);
};

} // namespace Vek
