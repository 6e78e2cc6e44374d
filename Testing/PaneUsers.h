#pragma once
// A pane's users as the tests reach them: by their class and number, and
// given a code as an editor gives it.
#include <cstdint>
#include <string>

#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Native/Conventional/Application/Devices.h"
#include "Presentation/So/CaDevicePanes.h"

namespace Vek::Testing {

// How a family's user list makes a user.
using TPaneUserMaker = TObject* (*)(TVfcStorageAbstractClient* client, TVfhNativeDevice* panel, std::int32_t id);

// The pane's user numbered `id` of the class; null where it has none.
inline TObject* PaneUser(TVfhSoCaDevicePane& pane, const ClassInfo& cls, std::int32_t id)
{
    for (TObject* o : pane.Client().GetInstances(cls))
        if (auto* user = static_cast<TVfhNativeDeviceItem*>(o); user->Device == pane.Device() && user->Id == id) return o;
    return nullptr;
}

// The user numbered `id` given the code, made first where the pane lacks him.
inline void GivePaneUserCode(TVfhSoCaDevicePane& pane, const ClassInfo& cls, TPaneUserMaker make, std::int32_t id,
                             const std::string& code)
{
    TVfcStorageAbstractClient& client = pane.Client();
    TObject* user = PaneUser(pane, cls, id);
    if (!user) user = VfcInTransaction(client, [&] { return make(&client, pane.Device(), id); });
    VfcInTransaction(client, [&] {
        client.Catalogue().GetMetadata(user)->GetAttributeByName("Code")->SetValue(
            &client, user, TVfcDataAccessorString::FromValue(code));
    });
}

} // namespace Vek::Testing
