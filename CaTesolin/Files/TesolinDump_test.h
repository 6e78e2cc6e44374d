/*
 * Turns a store into lines of text, so that two configurations can be compared without matching
 * object pointers between stores. Dump hands the two class lists and two base classes to the
 * shared TDump and returns its lines. The round-trip test compares the dumps of two stores, and
 * the refusal test those of one store before and after a failed open. A new model class has to be
 * listed here to be handed to the dump.
 */
#pragma once
// A text of every stored attribute of a Tesolin configuration, for comparing
// the configurations of two stores (what a save and open must keep).
#include <string>
#include <vector>

#include "Native/Tesolin/Application/Tesolin.h"
#include "Testing/PanelFileTesting.h"

namespace Vek::TesolinDump {

inline const ClassInfo* const kDumped[] = {
    &TVfhTesolin::StaticClassInfo(),
    &TVfhTesolinExpansionTransmitterTavrik::StaticClassInfo(),
    &TVfhTesolinExpansionKeyboardCorvand::StaticClassInfo(),
    &TVfhTesolinExpansionKeyboardMildrew::StaticClassInfo(),
    &TVfhTesolinExpansionKeyboardGroup::StaticClassInfo(),
    &TVfhTesolinExpansionVesprin::StaticClassInfo(),
    &TVfhTesolinExpansionQuilmet::StaticClassInfo(),
    &TVfhTesolinExpansionPendant::StaticClassInfo(),
    &TVfhTesolinExpansionPendantButton::StaticClassInfo(),
    &TVfhTesolinExpansionSensorWireless::StaticClassInfo(),
    &TVfhTesolinGroup::StaticClassInfo(),
    &TVfhTesolinGroupsLinkage::StaticClassInfo(),
    &TVfhTesolinOutput::StaticClassInfo(),
    &TVfhTesolinOutputReactionGroup::StaticClassInfo(),
    &TVfhTesolinOutputReactionTrouble::StaticClassInfo(),
    &TVfhTesolinOutputReactionZone::StaticClassInfo(),
    &TVfhTesolinPhoneNumberCallback::StaticClassInfo(),
    &TVfhTesolinPhoneNumberGsm::StaticClassInfo(),
    &TVfhTesolinUser::StaticClassInfo(),
    &TVfhTesolinUserGroupControl::StaticClassInfo(),
    &TVfhTesolinUserOutputControl::StaticClassInfo(),
    &TVfhTesolinZone::StaticClassInfo(),
};
// Objects of these kinds are reached through another object, as Sim1 is through the panel's
// CommunicatorGsm or PhoneNumber through its user, and so they are passed apart from the list
// above.
inline const ClassInfo* const kOwned[] = {
    &TVfhTesolinZoneAttributes::StaticClassInfo(),
    &TVfhTesolinEventsDelivery::StaticClassInfo(),
    &TVfhTesolinCommunicatorGsm::StaticClassInfo(),
    &TVfhTesolinCommunicatorGsmSimCard::StaticClassInfo(),
    &TVfhTesolinUserPhoneNumber::StaticClassInfo(),
};

inline std::vector<std::string> Dump(TVfcStorageAbstractClient& client)
{
    return PanelFileTesting::TDump(client, kDumped, kOwned, TVfhTesolin::StaticClassInfo(), TVfhNativeDeviceItem::StaticClassInfo())
        .Lines();
}

} // namespace Vek::TesolinDump
