// The Wendal layout's record fields against what its generator writes
// (Testing/PanelLayoutFields.h).
#include <gtest/gtest.h>

#include <string>

#include "CaWendal/WendalImageFixture.h"
#include "Testing/PanelLayoutFields.h"

namespace Vek::Testing {
namespace {

// Every ordinary user with a code (as the keypad enrols them), every GSM
// number, both communicators and the Ethernet module; inside a transaction.
void FillWendal(TVfcStorageAbstractClient* client, TVfhWendal* panel)
{
    for (std::int32_t id = 1; id <= TVfhWendalUser::Last; ++id) {
        if (id >= TVfhWendalUser::Admin && id < TVfhWendalUser::Last) continue;
        auto* user = TVfhWendalUser::Create(client, id, "Хозорган " + std::to_string(id), panel);
        user->Code = std::to_string(100000 + 7919 * id);
        client->UpdateInstance(user);
    }
    for (std::int32_t id = 1; id <= 8; ++id) {
        auto number = TVfhNativeDeviceItem::Create<TVfhWendalPhoneNumberGsm>(client, id, panel);
        number->Number = "+7916000000" + std::to_string(id);
        client->AddInstance(std::move(number));
    }
    TVfhWendalExpansion::Create<TVfhWendalExpansionNorvath>(client, panel, 2)->Serial = "00:01:0A:3C:12:FB";
    TVfhWendalExpansion::Create<TVfhWendalExpansionKalvet>(client, panel, 1);
}

TEST(WendalLayout, TheGeneratorWritesEachDeclaredFieldWhole)
{
    ExpectGenerationsWithinLayout<TWendalModel, &TVfhCaWendalIOMemorymapGenerator::Generate, &FillWendal>(
        VfhWendalPanelLayout(), VfhWendalImage::ImageSize);
}

} // namespace
} // namespace Vek::Testing
