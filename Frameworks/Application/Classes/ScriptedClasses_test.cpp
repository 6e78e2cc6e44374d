/*
 * Exercises the attributes that hold script text (filter conditions, grid predicates and orders,
 * column expressions) against a live application store. The tests build objects through the
 * fixture's store, change an attribute, and then look at the dependent fields, the validation
 * messages or an editor that was opened earlier. Editors are opened before the change on purpose
 * in several tests, because what is being checked is that they follow the store without being
 * reopened.
 */
#include <gtest/gtest.h>

#include "Frameworks/Application/Classes/ApplicationModel_test.h"
#include "Frameworks/Core/MetaContainers/ScriptEditors.h"

namespace Vek {
namespace {

using Testing::TApplicationStore;

// Combines the googletest fixture with the application store, whose Client, Store, Add, Change and
// MessagesOf the tests use directly.
class ScriptedClasses : public ::testing::Test, public TApplicationStore {
public:
    // Bound as an editor's modify handler; it counts calls so that a test can tell one
    // notification from none or several.
    void OnModify(TVfcEditor*) { ++Modifications; }

protected:
    // Takes the same steps for any attribute: metadata of the instance's class, attribute by name,
    // then an editor for this instance. Neither lookup is checked, so the name must exist on the
    // class. Callers put the result in a TVfcAutoRef.
    TVfcEditor* EditorOf(TObject* instance, const char* attribute)
    {
        TVfcMetadataClass* meta = Store.Catalogue().GetMetadata(instance);
        return meta->GetAttributeByName(attribute)->GetEditor(&Client, instance, *meta);
    }
    // Returns the editor's error message, so an empty result means that the text was accepted.
    std::string Validate(TVfcEditor& editor, const std::string& text)
    {
        std::string error;
        editor.Validate(TVfcDataAccessorString::FromValue(text), error);
        return error;
    }
    // Writes through the attribute's SetValue inside a transaction, unlike Change, which hands the
    // test the object to modify. The tests take this route when a change of class or expression is
    // expected to update other fields.
    template <class T>
    void SetAttribute(T* instance, const char* attribute, const TVfcDataContainer& value)
    {
        VfcInTransaction(Client, [&] {
            Store.Catalogue().GetMetadata(instance)->GetAttributeByName(attribute)->SetValue(&Client, instance, value);
        });
    }

    // Starts at zero in each test, since googletest builds a new fixture object for every one.
    int Modifications = 0;
};

TEST_F(ScriptedClasses, AFilterConditionIsCheckedForItsTargetClassAndFollowsIt)
{
    TVfaFilter* filter = Add(std::make_unique<TVfaFilter>("Пользователи"));
    SetAttribute(filter, "TargetClass", TVfcDataAccessorInstanceClass::FromValue(&TVfaUser::StaticClassInfo()));
    TVfcAutoRef<TVfcEditor> editor(EditorOf(filter, "PredicateText"));
    // The cast is unchecked and relies on PredicateText having a script predicate editor.
    auto* script = static_cast<TVfcEditorScriptPredicate*>(editor.Get());
    EXPECT_EQ(script->ScriptClass(), &TVfaUser::StaticClassInfo());
    // An empty condition is valid; the unfinished comparison two lines below is not.
    EXPECT_EQ(Validate(*script, ""), "");
    EXPECT_EQ(Validate(*script, "$.[Login] = \"ivan\""), "");
    EXPECT_NE(Validate(*script, "$.[Login] ="), "");

    // Attached after the first TargetClass was set, so that assignment is not in the count.
    script->AddModifyHandler(TVfcEditorModifyEvent::Bind<&ScriptedClasses::OnModify>(this));
    Change(filter, [](TVfaFilter& f) { f.PredicateText = "$.[Login] = \"ivan\""; });
    // A new condition text alone does not count as a modification of the editor; the change of
    // target class below does.
    EXPECT_EQ(Modifications, 0);
    // Another class: the editor hears of it and the condition it cannot answer is dropped.
    SetAttribute(filter, "TargetClass",
                 TVfcDataAccessorInstanceClass::FromValue(&TVfaCatalogStaticItem::StaticClassInfo()));
    EXPECT_EQ(Modifications, 1);
    EXPECT_EQ(script->ScriptClass(), &TVfaCatalogStaticItem::StaticClassInfo());
    EXPECT_EQ(filter->PredicateText, "");
    // The message is made of the new class's caption and the attribute name, which shows that the
    // same editor now resolves names against the static catalogue item.
    EXPECT_EQ(Validate(*script, "$.[Login] = \"ivan\""),
              "Неизвестный атрибут \"Элемент статического справочника.Login\"");
    EXPECT_EQ(Validate(*script, "$.[Caption] = \"x\""), "");
    script->Detach();
}

TEST_F(ScriptedClasses, AColumnCaptionDerivedFromItsExpressionFollowsIt)
{
    TVfaGrid* grid = Add(std::make_unique<TVfaGrid>(&TVfaUser::StaticClassInfo(), 1, "", ""));
    ASSERT_EQ(grid->InstanceClass, &TVfaUser::StaticClassInfo());
    TVfaGridColumn* derived = Add(std::make_unique<TVfaGridColumn>(grid));
    // The caption comes from the last attribute of the path: here Caption of the shortcut list,
    // and in the next step ShortCutList itself, whose caption TVfaUser registers.
    SetAttribute(derived, "ExpressionText", TVfcDataAccessorString::FromValue("$.[ShortCutList].[Caption]"));
    EXPECT_EQ(derived->Caption, "Название");
    SetAttribute(derived, "ExpressionText", TVfcDataAccessorString::FromValue("$.[ShortCutList]"));
    EXPECT_EQ(derived->Caption, "Шаблон комбинаций клавиш");

    TVfaGridColumn* typed = Add(std::make_unique<TVfaGridColumn>(grid));
    SetAttribute(typed, "ExpressionText", TVfcDataAccessorString::FromValue("$.[Login]"));
    EXPECT_EQ(typed->Caption, "Логин");
    // The caption now differs from the one derived from the expression, so it counts as typed by
    // hand and must survive the next change of expression.
    Change(typed, [](TVfaGridColumn& c) { c.Caption = "Моё"; });
    SetAttribute(typed, "ExpressionText", TVfcDataAccessorString::FromValue("$.[Email]"));
    EXPECT_EQ(typed->Caption, "Моё");

    // The column's expression editor checks texts for the grid's class.
    TVfcAutoRef<TVfcEditor> editor(EditorOf(typed, "ExpressionText"));
    EXPECT_EQ(Validate(*editor, "$.[Caption]"), "Неизвестный атрибут \"Учётная запись пользователя.Caption\"");
    EXPECT_EQ(Validate(*editor, "$.[Login]"), "");
    EXPECT_EQ(Validate(*editor, ""), "");  // a card view's column may stay empty
    editor->Detach();

    // Another class for the grid clears the texts that no longer parse.
    Change(grid, [](TVfaGrid& g) {
        // Both texts are valid for TVfaUser, so their disappearance below can be put down to the
        // new class.
        g.PredicateText = "$.[Login] = \"x\"";
        g.OrderExpressionText = "$.[Login]";
    });
    // A control column on a second grid of the same class, with the same expression that the first
    // grid's change of class makes invalid.
    TVfaGridColumn* other = Add(std::make_unique<TVfaGridColumn>(Add(std::make_unique<TVfaGrid>(
        &TVfaUser::StaticClassInfo(), 1, "", ""))));
    SetAttribute(other, "ExpressionText", TVfcDataAccessorString::FromValue("$.[Login]"));
    SetAttribute(grid, "InstanceClass", TVfcDataAccessorInstanceClass::FromValue(&TVfaFilter::StaticClassInfo()));
    EXPECT_EQ(grid->PredicateText, "");
    EXPECT_EQ(grid->OrderExpressionText, "");
    EXPECT_EQ(derived->ExpressionText, "");
    EXPECT_EQ(typed->ExpressionText, "");
    EXPECT_EQ(other->ExpressionText, "$.[Login]");  // another grid's column stays
}

TEST_F(ScriptedClasses, ABlankExpressionCountsAsNoExpression)
{
    TVfaGrid* grid = Add(std::make_unique<TVfaGrid>(&TVfaUser::StaticClassInfo(), 1, "", ""));
    TVfcAutoRef<TVfcEditor> behaviour(EditorOf(grid, "Behaviour"));
    auto* views = static_cast<TVfaEditorGridBehaviour*>(behaviour.Get());
    auto column = std::make_unique<TVfaGridColumn>(grid);
    // Spaces and a comment make a text that is not empty yet holds no expression, so a plain test
    // for emptiness would miss it.
    column->ExpressionText = "  /* nothing */ ";
    // Add takes over the unique_ptr, so the test keeps the returned pointer for the later changes.
    TVfaGridColumn* blank = Add(std::move(column));
    EXPECT_EQ(views->ColumnsWithoutExpression(), 1);
    Change(blank, [](TVfaGridColumn& c) { c.ExpressionText = "$.[Login]"; });
    EXPECT_EQ(views->ColumnsWithoutExpression(), 0);
    Change(blank, [](TVfaGridColumn& c) { c.ExpressionText = " "; });
    EXPECT_EQ(views->ColumnsWithoutExpression(), 1);
    // Deleting the column must lower the count too, not only giving it an expression.
    VfcInTransaction(Client, [&] { Client.DeleteInstance(blank); });
    EXPECT_EQ(views->ColumnsWithoutExpression(), 0);
    EXPECT_EQ(views->GetItemsText(), "Таблица, Карточка, Множество карточек");
    behaviour->Detach();
}

// One validation pass checks many grids with few editors: each grid's choice
// of view must still be checked against its own columns.
TEST_F(ScriptedClasses, OnePassChecksEveryGridsViewAgainstItsOwnColumns)
{
    // Declared outside the lambda because the checks after the transaction need the pointers. All
    // five grids and their columns are created in one transaction.
    TVfaGrid *plain = nullptr, *lacking = nullptr, *carded = nullptr, *full = nullptr, *lackingToo = nullptr;
    VfcInTransaction(Client, [&] {
        auto grid = [&](std::uint8_t behaviour) {
            return Client.AddInstance(std::make_unique<TVfaGrid>(&TVfaUser::StaticClassInfo(), behaviour, "", ""));
        };
        auto column = [&](TVfaGrid* owner, const char* text) {
            auto c = std::make_unique<TVfaGridColumn>(owner);
            c->ExpressionText = text;
            Client.AddInstance(std::move(c));
        };
        // The cases are view 0 without columns, view 0 with a blank column, view 1 with an empty
        // column, view 0 with a real expression, and view 0 with one real and one blank column.
        plain = grid(0);
        lacking = grid(0);
        carded = grid(1);
        full = grid(0);
        lackingToo = grid(0);
        column(lacking, " ");
        column(carded, "");
        column(full, "$.[Login]");
        column(lackingToo, "$.[Login]");
        column(lackingToo, "/* none */");
    });
    // Counts the messages on a grid that contain the "must be chosen from the list" wording, so
    // unrelated messages do not disturb the result.
    auto refused = [&](TVfaGrid* grid) {
        int count = 0;
        for (const std::string& text : MessagesOf(grid))
            if (text.find("необходимо выбрать из списка") != std::string::npos) ++count;
        return count;
    };
    EXPECT_EQ(refused(plain), 0);
    EXPECT_EQ(refused(lacking), 1);
    // The column is as empty as the one in lacking, but view 1 accepts it.
    EXPECT_EQ(refused(carded), 0);
    EXPECT_EQ(refused(full), 0);
    // One blank column is enough for refusal, even beside a valid one.
    EXPECT_EQ(refused(lackingToo), 1);
}

TEST_F(ScriptedClasses, ADynamicCatalogueOffersWhatItsFilterAccepts)
{
    TVfaCatalogStatic* colours = Add(std::make_unique<TVfaCatalogStatic>("Цвета"));
    Add(std::make_unique<TVfaCatalogStaticItem>("Red", colours));
    TVfaCatalogStaticItem* blue = Add(std::make_unique<TVfaCatalogStaticItem>("Blue", colours));
    auto filter = std::make_unique<TVfaFilter>("Синие");
    filter->TargetClass = &TVfaCatalogStaticItem::StaticClassInfo();
    filter->PredicateText = "$.[Caption] = \"Blue\"";
    TVfaFilter* blues = Add(std::move(filter));
    auto dynamic = std::make_unique<TVfaCatalogDynamic>("Только синие");
    dynamic->Filter = blues;
    dynamic->InstanceClass = &TVfaCatalogStaticItem::StaticClassInfo();
    TVfaCatalogDynamic* catalog = Add(std::move(dynamic));

    // Built directly on the catalogue rather than through an attribute, and kept open while the
    // items change.
    TVfcAutoRef<TVfaEditorCatalog> editor(new TVfaEditorCatalog(&Client, catalog, false));
    EXPECT_EQ(editor->GetItemsText(), "Blue");
    // The renamed item no longer meets the condition, so the open editor's list must become empty.
    Change(blue, [](TVfaCatalogStaticItem& i) { i.Caption = "Navy"; });
    EXPECT_EQ(editor->GetItemsText(), "");
    Add(std::make_unique<TVfaCatalogStaticItem>("blue", colours));  // Latin case does not matter
    EXPECT_EQ(editor->GetItemsText(), "blue");
    editor->Detach();
}

} // namespace
} // namespace Vek
