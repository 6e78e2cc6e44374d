/*
 * Builds server editors on a test grid control and checks that the descriptors they publish keep
 * in step with their source, which is a core editor, a set of domain instances or a bound
 * attribute. Editors are made and freed in transactions of the server client, and the resulting
 * descriptors are read through the renderer client. Changes run both ways: core edits must reach
 * the descriptors, while selections and sound events written by the renderer must reach the server
 * editor and the domain. The tests free their editors explicitly and then mostly check that no
 * descriptor or modify handler stays behind.
 */
#include "Frameworks/PresentationServer/Editors.h"

#include <gtest/gtest.h>

#include "Frameworks/Application/Classes/Shells.h"
#include "Frameworks/Core/MetaContainers/ScriptEditors.h"
#include "Frameworks/Core/Scripting/Parsers/Parser.h"
#include "Frameworks/Presentation/Grids.h"
#include "Frameworks/Presentation/Icons.h"
#include "Frameworks/Presentation/Sounds.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/PresentationFixture_test.h"

namespace Vek {
namespace {

using Testing::TTestDevice;
using Testing::TTestItem;

// Form supplies the application, Host is the control the editors are created on. Editors must be
// freed before TearDown, which destroys Host first and then Form.
class ServerEditors : public Testing::PresentationFixture {
protected:
    void SetUp() override
    {
        Form = MakeMainForm(DomainClient);
        // Needs Form already built, because the grid control takes its application from it.
        Host = VfcInTransaction(Server, [&] { return std::make_unique<Testing::TTestGridControl>(*Form->Application()); });
    }
    void TearDown() override
    {
        // Reset here rather than left to the member destructors, which would run outside a server
        // transaction. Host goes first since it was built on Form's application.
        VfcInTransaction(Server, [&] {
            Host.reset();
            Form.reset();
        });
    }
    // The core is passed as a bare pointer. A test that reads the core after the editor is gone
    // must hold its own TVfcAutoRef to it.
    std::unique_ptr<TVpsEditor> Make(TVfcEditor* core)
    {
        return VfcInTransaction(Server, [&] { return CreateServerEditor(*Host, core); });
    }
    // Takes the pointer by reference, so the caller's variable is null afterwards and is not
    // destroyed a second time outside the transaction.
    void Free(std::unique_ptr<TVpsEditor>& editor)
    {
        VfcInTransaction(Server, [&] { editor.reset(); });
    }

    std::unique_ptr<TVpsMainForm> Form;
    std::unique_ptr<Testing::TTestGridControl> Host;
};

TEST_F(ServerEditors, EachCoreEditorGetsTheServerEditorOfItsMostDerivedRegisteredAncestor)
{
    // Held by its own reference so that it outlives its server editor: the handler count is read
    // from it after the loop. The other cores have no such holder and are not touched once their
    // editor is freed.
    TVfcAutoRef<TVfcEditor> masked(new TVfcEditorStringMasked("\\d+", 1, 1));
    // A script editor over a stored grid definition's class.
    auto* grid = AddDomain(DomainClient, std::make_unique<TVfaGrid>(&TTestItem::StaticClassInfo(), 0, "", ""));
    auto classExpression = TVfcScriptParser::ParseExpression("$.[InstanceClass]", &TVfaGrid::StaticClassInfo(),
                                                             &DomainClient, nullptr, false);
    // Each row gives a core editor, the class expected of its server editor and the class expected
    // of the descriptor. The classes are kept as references because they are compared by address.
    const struct {
        TVfcEditor* Core;
        const ClassInfo& Server;
        const ClassInfo& Model;
    } cases[] = {
        {new TVfcEditorString(1), TVpsEditorString::StaticClassInfo(), TVfpEditorString::StaticClassInfo()},
        // A script editor derives from the extended string editor, which derives from the string editor.
        {new TVfcEditorScriptExpression(&DomainClient, grid, classExpression.Get(), false),
         TVpsEditorStringExtended::StaticClassInfo(), TVfpEditorStringExtended::StaticClassInfo()},
        {masked.Get(), TVpsEditorStringMasked::StaticClassInfo(), TVfpEditorStringMasked::StaticClassInfo()},
        {TVfcEditorLookup::CreateWithNames(0, 1, {"Нет", "Да"}), TVpsEditorLookup::StaticClassInfo(),
         TVfpEditorLookup::StaticClassInfo()},
        {TVfcEditorIntegerLine::CreateRange(1, 5), TVpsEditorIntegerLine::StaticClassInfo(),
         TVfpEditorIntegerLine::StaticClassInfo()},
        {new TVfcEditorColor(), TVpsEditorColor::StaticClassInfo(), TVfpEditorColor::StaticClassInfo()},
        {new TVfcEditorIPAddress(), TVpsEditorIPAddress::StaticClassInfo(), TVfpEditorIPAddress::StaticClassInfo()},
        {new TVfcEditorDuration(), TVpsEditorDuration::StaticClassInfo(), TVfpEditorDuration::StaticClassInfo()},
        {new TVfcEditorDateTime(), TVpsEditorDateTime::StaticClassInfo(), TVfpEditorDateTime::StaticClassInfo()},
        {new TVfaEditorIcon(), TVpsEditorIcon::StaticClassInfo(), TVfpEditorIcon::StaticClassInfo()},
        {new TVfaEditorImageList(), TVpsEditorImageList::StaticClassInfo(), TVfpEditorImageList::StaticClassInfo()},
    };
    for (const auto& c : cases) {
        auto editor = Make(c.Core);
        ASSERT_TRUE(editor) << c.Core->ClassName();
        // Address comparison demands this exact class; an editor of a base or derived class would
        // fail.
        EXPECT_EQ(&editor->GetClassInfo(), &c.Server) << c.Core->ClassName();
        EXPECT_EQ(&editor->GetModel()->GetClassInfo(), &c.Model);
        // The server created the descriptor, yet the renderer's client must know it under the same
        // pointer.
        EXPECT_TRUE(Renderer.ContainsInstance(editor->GetModel()));
        EXPECT_EQ(editor->CoreEditor(), c.Core);
        // Freed on its own while its control lives: the descriptor goes.
        Free(editor);
        // Zero after each row also means the next one starts with no descriptors, so a leak shows
        // first at the row that caused it.
        EXPECT_EQ(CountModel(TVfpEditor::StaticClassInfo()), 0u);
    }
    auto* masked_ = static_cast<TVfcEditorStringMasked*>(masked.Get());
    // The core is still alive here, so a handler left behind by the freed server editor would be
    // counted.
    EXPECT_EQ(masked_->ModifyHandlerCount(), 0u);
    EXPECT_EQ(Make(nullptr), nullptr);
}

TEST_F(ServerEditors, ABooleanServerEditorKeepsNoCoreEditor)
{
    // This reference is the single one expected throughout. A count of 1 while the editor lives
    // shows it took none, and 1 after Free shows it released none it did not own.
    TVfcAutoRef<TVfcEditor> core(new TVfcEditorBoolean());
    auto editor = Make(core.Get());
    EXPECT_EQ(editor->CoreEditor(), nullptr);
    EXPECT_EQ(core->ModifyHandlerCount(), 0u);
    EXPECT_EQ(core->RefCount(), 1);
    Free(editor);
    EXPECT_EQ(core->RefCount(), 1);
}

TEST_F(ServerEditors, DescriptorsFollowTheSettingsOfTheirCoreEditors)
{
    TVfcAutoRef<TVfcEditor> core(new TVfcEditorStringExtended(0, 0, 10));
    auto editor = Make(core.Get());
    auto* model = static_cast<TVfpEditorStringExtended*>(editor->GetModel());
    EXPECT_EQ(model->MaxLength, 10);
    Testing::THeard renderer;
    // Listening starts after Make, so the notifications of the descriptor's creation are not
    // counted.
    renderer.Listen(Renderer, 2);

    auto* extended = static_cast<TVfcEditorStringExtended*>(core.Get());
    extended->NotifyModify();  // nothing differs
    EXPECT_TRUE(renderer.Entries.empty());
    extended->MaxLength = 20;
    extended->StringType = 2;
    // The two fields are plain writes; this call carries both over together, which is why the
    // renderer must see one change of the descriptor and not two.
    extended->NotifyModify();
    EXPECT_EQ(model->MaxLength, 20);
    EXPECT_EQ(model->StringType, 2);
    EXPECT_EQ(renderer.Count(model, vfcInstanceChanged), 1);
    Free(editor);
    EXPECT_EQ(core->ModifyHandlerCount(), 0u);

    TVfcAutoRef<TVfcEditor> durationCore(new TVfcEditorDuration(
        vfcBoundInclusive, TVfcDuration::Create(60, TVfcDurationUnits::Seconds)));
    auto duration = Make(durationCore.Get());
    auto* durationModel = static_cast<TVfpEditorDuration*>(duration->GetModel());
    auto* durationEditor = static_cast<TVfcEditorDuration*>(durationCore.Get());
    // One minute is the same bound as sixty seconds.
    durationEditor->SetBounds(vfcBoundInclusive, TVfcDuration::Create(1, TVfcDurationUnits::Minutes), vfcBoundNone, {});
    durationEditor->NotifyModify();
    // Bounds are compared by length, not by count and unit: 60 seconds equals 1 minute, so the
    // descriptor is left as it was and still says Seconds.
    EXPECT_EQ(durationModel->MinValue.Units, TVfcDurationUnits::Seconds);
    // No NotifyModify follows: SetBounds reports the change itself. Two minutes differs from sixty
    // seconds, so now the bound is copied as given, with a count of 2 rather than 120.
    durationEditor->SetBounds(vfcBoundExclusive, TVfcDuration::Create(2, TVfcDurationUnits::Minutes), vfcBoundNone, {});
    EXPECT_EQ(durationModel->MinBoundType, vfpBoundExclusive);
    EXPECT_EQ(durationModel->MinValue.Count, 2);
    Free(duration);
}

TEST_F(ServerEditors, LookupAndIntegerLineDescriptorsFollowTheCoreChoicesAndIntervals)
{
    TVfcAutoRef<TVfcEditor> core(TVfcEditorLookup::CreateWithNames(0, 2, {"Выключен", "Охрана", "Тревога"}, 1));
    auto editor = Make(core.Get());
    auto* lookup = static_cast<TVpsEditorLookup*>(editor.get());
    EXPECT_EQ(lookup->Model()->OrderType, 1);
    // Reads the store anew on each call and sorts, so the checks do not depend on the order in
    // which the store returns the items.
    auto captions = [&] {
        std::vector<std::string> texts;
        for (TObject* o : Renderer.GetInstances(TVfpEditorLookupItem::StaticClassInfo()))
            texts.push_back(static_cast<TVfpEditorLookupItem*>(o)->Caption);
        std::sort(texts.begin(), texts.end());
        return texts;
    };
    EXPECT_EQ(captions(), (std::vector<std::string>{"Выключен", "Охрана", "Тревога"}));

    auto* coreLookup = static_cast<TVfcEditorLookup*>(core.Get());
    coreLookup->AddItem(3, "Авария", 3);
    // From Выключен, Охрана, Тревога, adding Авария and removing item 0 leaves three captions.
    // Both edits reach the descriptors without a NotifyModify.
    coreLookup->RemoveItem(0);
    EXPECT_EQ(captions(), (std::vector<std::string>{"Авария", "Охрана", "Тревога"}));
    Free(editor);
    EXPECT_EQ(CountModel(TVfpEditorLookupItem::StaticClassInfo()), 0u);

    TVfcAutoRef<TVfcEditor> lineCore(TVfcEditorIntegerLine::CreateRange(1, 5, 1));
    auto line = Make(lineCore.Get());
    // Sorted as pairs, by Start and then by Finish, so the store's order does not matter.
    auto intervals = [&] {
        std::vector<std::pair<std::int32_t, std::int32_t>> found;
        for (TObject* o : Renderer.GetInstances(TVfpEditorIntegerInterval::StaticClassInfo()))
            found.emplace_back(static_cast<TVfpEditorIntegerInterval*>(o)->Start,
                               static_cast<TVfpEditorIntegerInterval*>(o)->Finish);
        std::sort(found.begin(), found.end());
        return found;
    };
    EXPECT_EQ(static_cast<TVfpEditorIntegerLine*>(line->GetModel())->ValueType, 1);
    EXPECT_EQ(intervals(), (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 5}}));
    // 10 to 12 neither touches nor overlaps 1 to 5, so it stays an interval of its own. Changing
    // Line directly is enough to update the descriptors.
    static_cast<TVfcEditorIntegerLine*>(lineCore.Get())->Line.AddInterval(10, 12);
    EXPECT_EQ(intervals(), (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 5}, {10, 12}}));
    Free(line);
    EXPECT_EQ(CountModel(TVfpEditorIntegerInterval::StaticClassInfo()), 0u);
}

TEST_F(ServerEditors, AnInstanceLookupStartsOnItsEmptyChoiceAndSelectsWhatTheRendererPicks)
{
    TTestItem* a = AddItem("Альфа", 2);
    TTestItem* b = AddItem("Бета", 1);
    auto order = TVfcScriptParser::ParseExpression("$.[Value]", &TTestItem::StaticClassInfo(), &DomainClient, nullptr,
                                                   false);
    // Created directly instead of through Make, because this lookup draws its choices from the
    // instances of a class and has no core editor.
    auto editor = VfcInTransaction(Server, [&] {
        return TVpsEditorLookup::CreateForInstances(*Host, 1, TTestItem::StaticClassInfo(), nullptr, order.Get(),
                                                    "<Нет>");
    });
    struct TChanges {
        int Count = 0;
        void On(TVpsEditorLookup*) { ++Count; }
    } changes;
    // The delegate keeps the address of a local declared after the editor, which would be
    // destroyed before it; the explicit reset at the end ends the editor first.
    editor->OnChange = Delegate<void(TVpsEditorLookup*)>::Bind<&TChanges::On>(&changes);
    TVfpEditorLookup* model = editor->Model();
    ASSERT_TRUE(editor->EmptyItem());
    EXPECT_EQ(model->SelectedItem, editor->EmptyItem());
    // Two instances and the empty choice.
    EXPECT_EQ(CountModel(TVfpEditorLookupItem::StaticClassInfo()), 3u);

    auto* itemB = static_cast<TVpsEditorLookupItem*>(
        static_cast<TVpsItemManagerApplication&>(editor->Items()).ItemByInstance(b));
    EXPECT_EQ(itemB->ModelItem()->Caption, "Бета");
    // Бета has the value 1 and Альфа 2, so Бета sorts first although it was added second. The
    // empty choice does not push it from 0.
    EXPECT_EQ(itemB->ModelItem()->Order, 0);

    // The renderer picks the empty choice again: nothing happens.
    VfcInTransaction(Renderer, [&] { Renderer.UpdateInstance(model); });
    EXPECT_EQ(changes.Count, 0);
    VfcInTransaction(Renderer, [&] {
        model->SelectedItem = itemB->ModelItem();
        Renderer.UpdateInstance(model);
    });
    EXPECT_EQ(editor->Selected(), itemB);
    EXPECT_EQ(changes.Count, 1);

    // A new instance that sorts first moves the others' Order along; the
    // selected instance leaving the store deselects it.
    AddItem("Гамма", 0);
    // Гамма's value 0 sorts before Бета's 1, moving Бета from 0 to 1.
    EXPECT_EQ(itemB->ModelItem()->Order, 1);
    VfcInTransaction(DomainClient, [&] { DomainClient.DeleteInstance(b); });
    EXPECT_EQ(editor->Selected(), nullptr);
    EXPECT_EQ(model->SelectedItem, editor->EmptyItem());
    // One change for the renderer's pick and one for the deselection; the reordering by Гамма adds
    // none.
    EXPECT_EQ(changes.Count, 2);
    (void)a;
    // Free cannot be used, as it takes a pointer to the base editor type, so the transaction is
    // opened here.
    VfcInTransaction(Server, [&] { editor.reset(); });
    EXPECT_EQ(CountModel(TVfpEditorLookupItem::StaticClassInfo()), 0u);
}

TEST_F(ServerEditors, ASoundAddedOnScreenBecomesADomainSoundAssignedToTheAttribute)
{
    TVfcAutoRef<TVfcEditor> core(new TVfaEditorSound());
    auto editor = Make(core.Get());
    ASSERT_TRUE(editor->Is<TVpsEditorSound>());
    auto* device = AddDomain(DomainClient, std::make_unique<TTestDevice>());
    // Binding tells the editor which object and attribute receive the sound that the renderer's
    // event brings.
    editor->Bind(device, Domain.Catalogue().GetMetadata(device)->GetAttributeByName("Sound"));

    auto path = std::string(::testing::TempDir()) + "/siren.wav";
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        // Three groups of four characters make the 12 bytes expected below; fputs does not write
        // the terminating null.
        std::fputs("RIFF....WAVE", f);
        std::fclose(f);
    }
    VfcInTransaction(Renderer, [&] {
        Renderer.AddInstance(std::make_unique<TVfpSoundAddEvent>(nullptr, editor->GetModel(), path));
    });
    ASSERT_NE(device->Sound, nullptr);
    EXPECT_EQ(device->Sound->Data.size(), 12u);
    EXPECT_TRUE(DomainClient.ContainsInstance(device->Sound));
    // The event is a one-time message: once handled it must be gone from the store.
    EXPECT_EQ(CountModel(TVfpSoundAddEvent::StaticClassInfo()), 0u);

    VfcInTransaction(Renderer, [&] {
        Renderer.AddInstance(std::make_unique<TVfpSoundRemoveEvent>(nullptr, editor->GetModel()));
    });
    EXPECT_EQ(device->Sound, nullptr);
    // A file that cannot be read never becomes an event.
    EXPECT_THROW(TVfpSoundAddEvent(nullptr, editor->GetModel(), path + ".missing"), EOSError);
    Free(editor);
}

} // namespace
} // namespace Vek
