/*
 * Runs the shared radio-pane test suites against the Gravet pane and adds checks of this panel's
 * own folders, forms and device limit. TGravetPaneFamily hands the shared suites the pane's types,
 * the expected figures and a way to make a new configuration writable; the GravetPane fixture is
 * built from the same family. GravetForms extends that fixture with helpers that open forms,
 * create radio devices and identify a grid by its stored layout. The tests change the model
 * through Edit or SetInt and mostly look again at a form or pane already open, so the order of
 * their steps matters.
 */
#include "CaGravet/Presentation/Pane.h"

#include <gtest/gtest.h>

#include <set>


#include "Frameworks/PresentationServer/Bars.h"
#include "Frameworks/PresentationServer/Configurations.h"
#include "Frameworks/PresentationServer/EditControls.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/ToolBars.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Conventional/Presentation/So/StoredLayouts_test.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Native/Gravet/Presentation/So/Forms/Communication.h"
#include "Native/Gravet/Presentation/So/Forms/Group.h"
#include "Native/Gravet/Presentation/So/Forms/Keyboard.h"
#include "Native/Gravet/Presentation/So/Forms/Output.h"
#include "Native/Gravet/Presentation/So/Forms/Sensor.h"
#include "Native/Gravet/Presentation/So/Forms/State.h"
#include "Native/Gravet/Presentation/So/Forms/User.h"
#include "Native/Gravet/Presentation/So/Forms/Zone.h"
#include "Native/Conventional/Presentation/So/WirelessTexts_test.h"
#include "Presentation/So/WirelessPaneTests_test.h"

namespace Vek::Testing {
namespace {

// The Gravet pane as the radio panes' shared tests take it.
struct TGravetPaneFamily {
    using Pane = TVfhSoCaGravetPane;
    using Controller = TVfhSoCaGravetController;
    using Panel = TVfhGravet;
    using User = TVfhGravetUser;
    using Group = TVfhGravetGroup;
    using Zone = TVfhGravetZone;
    using CommunicationForm = TVfhGravetSoFormCommunication;
    using UserForm = TVfhGravetSoFormUser;
    using StateForm = TVfhGravetSoFormState;
    // The figures below are written out rather than taken from the pane's constants, so that a
    // change made there by mistake does not change the expectation with it.
    static constexpr std::uint16_t TypeId = 148;
    static constexpr std::int32_t Order = 9;
    static constexpr std::size_t ImageSize = 3685;
    // The count cannot be worked out from the bounds: 20900 to 21023 spans 124 numbers, while 74
    // layouts are expected. GridId searches the same range.
    static constexpr std::int32_t LayoutFirst = 20900, LayoutLast = 21023;
    static constexpr std::size_t LayoutCount = 74;
    // Takes the whole family's registration, not RegisterGravetPane alone, so the card captions
    // and the configuration-file blocks are in place as well.
    static void Register() { RegisterGravet(); }
    // A new panel's group 1 has no account, which the image refuses.
    static void MakeWritable(TVfcStorageAbstractClient& client, TVfhGravet* panel)
    {
        // Instances are fetched by class for the whole client, so the group is picked by both its
        // panel and its number. The tests in this file call this from inside Edit.
        for (TObject* o : client.GetInstances(TVfhGravetGroup::StaticClassInfo()))
            if (auto* group = static_cast<TVfhGravetGroup*>(o); group->Device == panel && group->Id == 1) {
                // Decimal 1234 is 04D2 in hexadecimal, within the 0001 to FFFE that the account's
                // message asks for.
                group->Account = 1234;
                client.UpdateInstance(group);
            }
    }
};

// The tests' bodies are in the shared header; one family per instantiation runs them all with its
// types and figures. A member that they use and the family lacks stops the build here.
INSTANTIATE_TYPED_TEST_SUITE_P(Gravet, WirelessPaneTests, TGravetPaneFamily);
INSTANTIATE_TYPED_TEST_SUITE_P(Gravet, WirelessPaneTexts, TGravetPaneFamily);

using GravetPane = WirelessPane<TGravetPaneFamily>;

TEST_F(GravetPane, ANewPaneOpensOnTheStateWithItsFolders)
{
    // The modules' folder is expected last although its kind, 8, is the lowest in the node mask,
    // and under the pane's own caption rather than the tree's.
    ExpectFoldersOpeningOnTheState({"Разделы (группы)", "Зоны", "Выходы", "Пользователи и SMS информирование",
                                    "Коммуникация (связь с пультом)", "Системные настройки", "Состояние", "Датчики",
                                    "Брелоки", "Клавиатуры", "Радиоретрансляторы",
                                    "Ethernet/WiFi модули"});
}

TEST_F(GravetPane, FoldersShowTheirListsAndOnlyGroupsZonesAndUsersAreAdded)
{
    // Each row gives the folder kind, whether a form stands in place of the list, whether items
    // can be added, and the class listed. The addable rows 11, 12 and 14 are those whose folder
    // definition names "Device"; 16, 18 and 20 have no list and so no class.
    ExpectFolderLists({
        {11, false, true, &TVfhGravetGroup::StaticClassInfo()},
        {12, false, true, &TVfhGravetZone::StaticClassInfo()},
        {13, false, false, &TVfhGravetOutput::StaticClassInfo()},
        {14, false, true, &TVfhGravetUser::StaticClassInfo()},
        {16, true, false, nullptr},
        {18, true, false, nullptr},
        {20, true, false, nullptr},
        {21, false, false, &TVfhGravetExpansionSensorWireless::StaticClassInfo()},
        {22, false, false, &TVfhGravetExpansionPendant::StaticClassInfo()},
        {23, false, false, &TVfhGravetExpansionKeyboard::StaticClassInfo()},
        {24, false, false, &TVfhGravetExpansionTavrik::StaticClassInfo()},
        {8, false, false, &TVfhGravetExpansionVesprin::StaticClassInfo()},
    });
}

TEST_F(GravetPane, AFolderLeftByAnotherRadioPaneFallsBackToTheState)
{
    // Each pair is the remembered kind and the one expected to open. Kind 2 has no bit in the
    // pane's node mask 0x1F57900, so it falls back to 20; 8, 11 and 24 have theirs and stay.
    ExpectRememberedFolders({{2u, 20}, {8u, 8}, {11u, 11}, {24u, 24}});
}

// A new configuration holds group 1 without an account, which the group
// refuses until one is given: the strip says so and why, and the account's
// editor refuses 0 with the same words.
TEST_F(GravetPane, ANewConfigurationSaysWhyItsGroupAwaitsAnAccount)
{
    // Held once because the strip and the editor must give exactly the same words.
    const std::string why = "Не задан: по нему пульт узнаёт, с какого объекта тревога, а новая конфигурация его "
                            "не содержит. Введите номер от 0001 до FFFE";
    // Looks the control up at each call, since an edit may replace it. Anything but a static text
    // counts as an empty strip.
    const auto strip = [&] {
        auto* text = dynamic_cast<TVpsStaticText*>(Pane->SecondControl());
        return text ? text->Model()->Text : std::string();
    };
    EXPECT_EQ(strip(), "Раздел 1, Пультовой номер: 0000 — " + why);
    TVfhGravetGroup* group = ById<TVfhGravetGroup>(*Pane, 1);
    ASSERT_NE(group, nullptr);
    TVfcMetadataClass* meta = C().Catalogue().GetMetadata(group);
    TVfcEditor* editor = meta->GetAttributeByName("Account")->GetEditor(&C(), group, *meta);
    ASSERT_NE(editor, nullptr);
    TVfcAutoRef<TVfcEditor> hold(editor);
    std::string error;
    editor->Validate(TVfcDataAccessorOrdinal16U::FromValue(0), error);
    EXPECT_EQ(error, why);
    // 65535 is FFFF, one past the last permitted account FFFE, so this tests the upper bound
    // exactly.
    editor->Validate(TVfcDataAccessorOrdinal16U::FromValue(65535), error);
    EXPECT_EQ(error, SVfcEditorValueOutOfBounds) << "a value above the range is refused as any other";
    // The same string has just held a refusal, so an empty one here also shows that a passing
    // value clears the earlier text.
    editor->Validate(TVfcDataAccessorOrdinal16U::FromValue(0x1234), error);
    EXPECT_EQ(error, "");

    Edit([&] {
        TGravetPaneFamily::MakeWritable(C(), Panel());
        return 0;
    });
    // The pane is not reopened: the edit alone has to clear the strip.
    EXPECT_EQ(strip(), "");
    EXPECT_EQ(Image(*Pane).size(), 3685u);
}

// Cards presented while the panel registers devices.
class GravetForms : public GravetPane {
protected:
    // Opens the form inside a server transaction and returns it as the base type; tests cast it to
    // the form they expect and check the result before use.
    TVpsForm* Open(TObject* instance)
    {
        return VfcInTransaction(Server, [&] { return Controller().Forms().OpenFormFor(instance); });
    }
    // The cast is unchecked, so use it just for forms whose content is an explorer bar.
    static TVpsExplorerBar* Bar(TVpsForm* form) { return static_cast<TVpsExplorerBar*>(form->Content()); }
    static bool ItemShown(TVpsForm* form, std::int32_t item)
    {
        // A hidden item still has its control, which is why it can be asked for its state; a
        // number the bar does not know has no place here.
        return !Bar(form)->ItemControlByConfigurationId(item)->GetHidden();
    }
    std::int32_t GridId(TVpsGridReport* report)
    {
        // Names a grid by the stored layout its definition came from. The two failures differ: 0
        // means there was no grid at all, -1 a grid whose definition is outside the family's
        // layouts.
        if (!report) return 0;
        for (const auto& [id, key] : StoredLayoutKeys(C(), 20900, 21023))
            if (key->Instance == report->Definition()) return id;
        return -1;
    }
    template <class T>
    T* Radio(std::int32_t id, std::uint16_t type = 0)
    {
        // Creates the device on the fixture's panel. Classes with a FixedTypeId are created
        // without a type, and a type passed for one of them is ignored; the others need it, as in
        // a generic sensor with type 58.
        return Edit([&] {
            if constexpr (requires { T::FixedTypeId; })
                return TVfhGravetExpansion::Create<T>(&C(), id, Panel());
            else
                return TVfhGravetExpansion::Create<T>(&C(), id, Panel(), type);
        });
    }
    TVfhGravetOutput* OutputOf(TObject* device)
    {
        // Finds the first output belonging to the given object, which may be a radio device or the
        // panel itself; null when it has none.
        for (TObject* o : C().GetInstances(TVfhGravetOutput::StaticClassInfo()))
            if (static_cast<TVfhGravetOutput*>(o)->Device == device) return static_cast<TVfhGravetOutput*>(o);
        return nullptr;
    }
};

TEST_F(GravetForms, TheOutputCardFollowsItsReactionTypeAndOwnerAtOnce)
{
    auto* valve = Radio<TVfhGravetExpansionSensorPentwick>(1, 140);
    // The test does not create the output: it comes with the sensor.
    TVfhGravetOutput* output = OutputOf(valve);
    ASSERT_NE(output, nullptr);
    Edit([&] { output->SetReactionType(&C(), 7); });
    auto* form = dynamic_cast<TVfhGravetSoFormOutput*>(Open(output));
    ASSERT_NE(form, nullptr);
    // The card is kept by reference for the whole test, so each later change of reaction type has
    // to reach the form already open.
    TVpsGridReport& card = *form->Card();
    // A sensor's output has neither a signal type nor an inversion.
    EXPECT_FALSE(VfhCardLineVisible(card, "$.[SignalType]"));
    EXPECT_FALSE(VfhCardLineVisible(card, "$.[Inversed]"));
    EXPECT_TRUE(VfhCardLineVisible(card, "$.[ReactionTroublesType]"));
    EXPECT_FALSE(VfhCardLineVisible(card, "$.[ReactionGroupsType]"));
    SetInt(output, "ReactionTroublesType", 1);
    EXPECT_TRUE(ItemShown(form, 20933));

    // The test leaves ReactionTroublesType as it set it; the new reaction type alone must hide
    // both the line and the item 20933 that depended on it.
    Edit([&] { output->SetReactionType(&C(), 8); });
    EXPECT_FALSE(VfhCardLineVisible(card, "$.[ReactionTroublesType]"));
    EXPECT_FALSE(ItemShown(form, 20933));
    EXPECT_TRUE(VfhCardLineVisible(card, "$.[ReactionGroupsType]"));
    SetInt(output, "ReactionGroupsType", 2);
    EXPECT_TRUE(ItemShown(form, 20932));

    Edit([&] { output->SetReactionType(&C(), 13); });
    EXPECT_FALSE(VfhCardLineVisible(card, "$.[Duration]"));
    EXPECT_FALSE(VfhCardLineVisible(card, "$.[ReactionGroupsType]"));
    EXPECT_TRUE(VfhCardLineVisible(card, "$.[ReactionZonesType]"));

    // The panel's own output has both.
    TVfhGravetOutput* own = OutputOf(Panel());
    ASSERT_NE(own, nullptr);
    auto* ownForm = dynamic_cast<TVfhGravetSoFormOutput*>(Open(own));
    ASSERT_NE(ownForm, nullptr);
    EXPECT_TRUE(VfhCardLineVisible(*ownForm->Card(), "$.[SignalType]"));
    EXPECT_TRUE(VfhCardLineVisible(*ownForm->Card(), "$.[Inversed]"));
}

TEST_F(GravetForms, TheGroupFormOffersNeitherTheGroupNorALinkedOneAsMaster)
{
    auto* g1 = ById<TVfhGravetGroup>(*Pane, 1);
    auto linkageOf = [&](TVpsForm* form) {
        return dynamic_cast<TVfhGravetSoFormGroup::TGroupsLinkage*>(
            Bar(form)->ItemControlByConfigurationId(20922)->Child());
    };
    // Alone on the panel, the group has no master to choose.
    auto* alone = linkageOf(Open(g1));
    ASSERT_NE(alone, nullptr);
    ASSERT_NE(alone->Lookup(), nullptr);
    // The lookup is present but disabled, so the item does not vanish from the form when there is
    // nothing to choose.
    EXPECT_TRUE(alone->Lookup()->GetDisabled());

    auto* g2 = Edit([&] { return TVfhGravetGroup::Create(&C(), Panel(), 2, "Склад"); });
    // Opened again so that the checks below see a form built with two groups on the panel.
    TVpsForm* form = Open(g1);
    EXPECT_EQ(Bar(form)->Items().Count(), 3u);
    EXPECT_TRUE(ItemShown(form, 20923));
    // Its zones are listed editable; the group is not deleted from here.
    auto* zones = dynamic_cast<TVpsGridReport*>(Bar(form)->ItemControlByConfigurationId(20923)->Child());
    ASSERT_NE(zones, nullptr);
    EXPECT_EQ(zones->Options() & TVpsGrid::ReadOnly, 0);
    // Passes both when the form has no delete button and when it has one that is hidden.
    EXPECT_FALSE(form->DeleteButton() && !form->DeleteButton()->GetHidden());
    auto* linkage = linkageOf(form);
    ASSERT_NE(linkage, nullptr);
    EXPECT_FALSE(linkage->AcceptCandidate(&C(), g1));
    EXPECT_TRUE(linkage->AcceptCandidate(&C(), g2));
    // g2 is g1's slave already: linking it as master would make a loop.
    Edit([&] { return C().AddInstance(std::make_unique<TVfhGravetGroupsLinkage>(g1, g2)); });
    EXPECT_FALSE(linkage->AcceptCandidate(&C(), g2));
}

TEST_F(GravetForms, MoreRadioDevicesThanTheTableHoldsAreRefusedBeforeAnyWrite)
{
    // Every kind to its own limit: 38 devices for 37 places.
    Edit([&] {
        // The account comes first, so that the full table is the one thing left to stop the write.
        TGravetPaneFamily::MakeWritable(C(), Panel());
        for (std::int32_t id = 1; id <= 3; ++id)
            TVfhGravetExpansion::Create<TVfhGravetExpansionTavrik>(&C(), id, Panel());
        TVfhGravetExpansion::Create<TVfhGravetExpansionKeyboardCorvand>(&C(), 1, Panel());
        TVfhGravetExpansion::Create<TVfhGravetExpansionKeyboardMildrew>(&C(), 2, Panel());
        TVfhGravetExpansion::Create<TVfhGravetExpansionVesprin>(&C(), 1, Panel());
        // Sixteen pendants and sixteen sensors join three retransmitters, two keyboards and one
        // module: 32 + 3 + 2 + 1 = 38.
        for (std::int32_t id = 1; id <= 16; ++id) {
            TVfhGravetExpansion::Create<TVfhGravetExpansionPendant>(&C(), id, Panel(), 131);
            TVfhGravetExpansion::Create<TVfhGravetExpansionSensorGeneric>(&C(), id, Panel(), 58);
        }
        return 0;
    });
    // Each device checked names itself; the write is not offered, so the
    // image is never generated.
    const std::vector<TVfcMetadataValidationMessage> messages = Pane->ValidationMessages();
    // One message is expected for each device, not one for the panel, so the user can start from
    // whichever device is to go.
    ASSERT_EQ(messages.size(), 38u);
    for (const TVfcMetadataValidationMessage& message : messages) {
        EXPECT_EQ(message.Text, VfhRadioTableFullMessage(37, 38));
        EXPECT_NE(dynamic_cast<TVfhGravetExpansion*>(message.Instance), nullptr);
    }
    EXPECT_EQ(C().State(), TVfcStorageAbstractClient::vfcClientPendingInvalid);

    // Removing any one makes the configuration writable.
    auto fob = [&] {
        // Searched afresh at each call because the pendant is deleted and later created again as
        // another object. The null is cast so that both returns give the lambda the same type.
        for (TObject* o : C().GetInstances(TVfhGravetExpansionPendant::StaticClassInfo()))
            if (static_cast<TVfhGravetExpansionPendant*>(o)->Id == 16) return o;
        return static_cast<TObject*>(nullptr);
    };
    Edit([&] { C().DeleteInstance(fob()); });
    EXPECT_EQ(Pane->ValidationMessages().size(), 0u);
    // The states are compared by order: any that comes before the invalid one will do.
    EXPECT_LT(C().State(), TVfcStorageAbstractClient::vfcClientPendingInvalid);
    EXPECT_EQ(Image(*Pane).size(), 3685u);

    // Registering it again alone is refused again, naming it among the others.
    Edit([&] { return TVfhGravetExpansion::Create<TVfhGravetExpansionPendant>(&C(), 16, Panel(), 131); });
    // Collects the devices named, since the order of the messages is not part of what is checked.
    std::set<TObject*> named;
    for (const TVfcMetadataValidationMessage& message : Pane->ValidationMessages()) {
        EXPECT_EQ(message.Text, VfhRadioTableFullMessage(37, 38));
        named.insert(message.Instance);
    }
    EXPECT_TRUE(named.count(fob()));
    EXPECT_EQ(C().State(), TVfcStorageAbstractClient::vfcClientPendingInvalid);
}

TEST_F(GravetForms, KeypadsShowTheirModelsCardAndTheirGroupsWhileListed)
{
    auto* corvand = Radio<TVfhGravetExpansionKeyboardCorvand>(1);
    auto* mildrew = Radio<TVfhGravetExpansionKeyboardMildrew>(2);
    for (auto [keypad, card] : {std::pair<TVfhGravetExpansionKeyboard*, std::int32_t>{corvand, 20917}, {mildrew, 20913}}) {
        SCOPED_TRACE(card);
        auto* form = dynamic_cast<TVfhGravetSoFormKeyboard*>(Open(keypad));
        ASSERT_NE(form, nullptr);
        // Item 21021 holds the card in both models' forms; the layout behind it tells the models
        // apart.
        EXPECT_EQ(GridId(dynamic_cast<TVpsGridReport*>(Bar(form)->ItemControlByConfigurationId(21021)->Child())),
                  card);
        // The order first keeps the groups item shown for 1 and 2, then has it hidden for 0 and 3,
        // all on one open form.
        for (std::uint8_t kind : {1, 2, 0, 3}) {
            // The keypad is a structured binding, so it is copied into a capture of its own
            // instead of being taken by reference.
            Edit([&, keypad = keypad] { keypad->SetGroupsAssignmentType(&C(), kind); });
            EXPECT_EQ(ItemShown(form, 21022), kind == 1 || kind == 2) << int(kind);
        }
    }
}

TEST_F(GravetForms, RadioDevicesOpenTheirCards)
{
    struct TCase {
        TObject* Device;
        std::int32_t Card;
    };
    const TCase cases[] = {
        {Radio<TVfhGravetExpansionVesprin>(1), 20918},
        {Radio<TVfhGravetExpansionTavrik>(1), 20916},
        {Radio<TVfhGravetExpansionSensorGeneric>(1, 58), 20960},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Card);
        auto* form = dynamic_cast<TVfhNativeSoForm*>(Open(c.Device));
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(GridId(form->Report()), c.Card);
    }
    // A pendant can be deleted from its form, unlike a group.
    EXPECT_TRUE(DeleteShown(Open(Radio<TVfhGravetExpansionPendant>(1, 131))));
}

TEST_F(GravetForms, TheZoneFormSwapsItsAttributesCardWithTheType)
{
    TVfhGravetZone* zone = ById<TVfhGravetZone>(*Pane, 1);
    // Set before the form opens, so the first check covers the card chosen at opening and the
    // later ones the swap.
    SetInt(zone, "ZoneType", 10);
    auto* form = dynamic_cast<TVfhGravetSoFormZone*>(Open(zone));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(GridId(form->AttributesCard()), 21005);
    // An arm zone's attributes are those of arming and disarming.
    SetInt(zone, "ZoneType", 11);
    // The card is asked for again after each change, as the swap may put another grid in its
    // place.
    EXPECT_EQ(GridId(form->AttributesCard()), 21004);
    // Going back shows that the swap works in both directions.
    SetInt(zone, "ZoneType", 10);
    EXPECT_EQ(GridId(form->AttributesCard()), 21005);
}

TEST_F(GravetForms, ARadioDevicesSignalAndNoiseShowInItsListAndState)
{
    auto* sensor = Radio<TVfhGravetExpansionSensorGeneric>(1, 58);
    Edit([&] {
        sensor->Communicator->Signal = -70;
        sensor->Communicator->Noise = 0;
        C().UpdateInstance(sensor->Communicator);
    });
    // Column 10 is the one the pane's kinds name as SignalColumn; it prints the stored noise of 0
    // as it is.
    EXPECT_EQ(Controller().CellText(sensor, 10), "-70/0");
    // The state form's column writes an unknown level as "?".
    EXPECT_EQ(sensor->Communicator->GetSignalNoiseText(), "-70/?");
    // The neighbouring column gives no text for the same device, and a group, having no radio
    // link, gives none in the signal column.
    EXPECT_EQ(Controller().CellText(sensor, 9), "");
    EXPECT_EQ(Controller().CellText(ById<TVfhGravetGroup>(*Pane, 1), 10), "");
}

} // namespace
} // namespace Vek::Testing
