/*
 * Exercises the application's classes against a real storage: unique names, catalogues, icons and
 * texts, users and their rights, persons, grids, and the validation that runs at each apply. Tests
 * change objects in transactions and then look either at the validation messages of an instance or
 * at an editor made earlier, which is expected to have followed the change. Password, name and
 * mask tests need no storage and work on plain values. The last fixture uses a caching client
 * instead of the ordinary one and counts how often columns are checked.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Frameworks/Application/Classes/ApplicationModel_test.h"
#include "Frameworks/Application/Registration.h"
#include "Frameworks/Application/Classes/Shells.h"
#include "Frameworks/Core/Metadata/Qualifiers.h"
#include "Frameworks/Core/MetaContainers/InstanceFactory.h"

namespace Vek {
namespace {

using Testing::TApplicationStore;

class ApplicationClasses : public ::testing::Test, public TApplicationStore {
protected:
    template <class T>
    std::unique_ptr<T> Prepared()
    {
        // Prepares the instance through the factory instead of calling the constructor alone, so
        // it carries the defaults that metadata gives a new object.
        TVfcInstanceFactory factory(&Client, T::StaticClassInfo());
        factory.Prepare();
        std::unique_ptr<TObject> instance = factory.ExtractInstanceForced();
        // Ownership moves from the base pointer to the typed one. The cast holds because the
        // factory was given T's own class.
        return std::unique_ptr<T>(static_cast<T*>(instance.release()));
    }
    TVfcEditor* EditorOf(TObject* instance, const char* attribute)
    {
        // The editor comes from the metadata of the instance's actual class. It can be null, as
        // for a login that the client's user may not edit.
        TVfcMetadataClass* meta = Store.Catalogue().GetMetadata(instance);
        return meta->GetAttributeByName(attribute)->GetEditor(&Client, instance, *meta);
    }
};

TEST_F(ApplicationClasses, FiltersAreCaptionedAndMustHaveUniqueNames)
{
    auto prepared = Prepared<TVfaFilter>();
    EXPECT_EQ(prepared->Caption, "Фильтр");
    TVfaFilter* first = Add(std::move(prepared));
    EXPECT_TRUE(MessagesOf(first).empty());
    // Differs from "Фильтр" only in the case of its first letter: names are compared without
    // regard to case, in Cyrillic too.
    TVfaFilter* second = Add(std::make_unique<TVfaFilter>("фильтр"));
    EXPECT_EQ(MessagesOf(second), (std::vector<std::string>{"Фильтр с указанным названием уже существует"}));
    Change(second, [](TVfaFilter& f) { f.Caption = "Другой"; });
    EXPECT_TRUE(MessagesOf(second).empty());

    // The target class is chosen among the registered classes, by caption.
    TVfcAutoRef<TVfcEditor> editor(EditorOf(first, "TargetClass"));
    auto* lookup = static_cast<TVfcEditorLookup*>(editor.Get());
    EXPECT_EQ(lookup->Items().NodeCount(), 2);
    TVfcDataContainer value;
    // Turns a class caption, as a user would pick it, into a class value; the attribute is then
    // set through its metadata, as an editor would do it.
    ASSERT_TRUE(lookup->ParseDisplayValue(TVfcDataAccessorString::FromValue("Учётная запись пользователя"),
                                          TVfcDataAccessorInstanceClass::Class(), value));
    VfcInTransaction(Client, [&] {
        Store.Catalogue().GetMetadata(first)->GetAttributeByName("TargetClass")->SetValue(&Client, first, value);
    });
    EXPECT_EQ(first->TargetClass, &TVfaUser::StaticClassInfo());
}

TEST_F(ApplicationClasses, CatalogueItemsAreUniqueWithinTheirCatalogueAndOfferedByItsEditor)
{
    TVfaCatalogStatic* colours = Add(std::make_unique<TVfaCatalogStatic>("Цвета"));
    TVfaCatalogStatic* sizes = Add(std::make_unique<TVfaCatalogStatic>("Размеры"));
    EXPECT_EQ(TVfaCatalogStatic().Caption, "Статический справочник");
    // Differs from "Цвета" only in case, so it counts as the same name.
    TVfaCatalogStatic* again = Add(std::make_unique<TVfaCatalogStatic>("ЦВЕТА"));
    EXPECT_EQ(MessagesOf(again), (std::vector<std::string>{"Справочник с указанным названием уже существует"}));

    TVfaCatalogStaticItem* red = Add(std::make_unique<TVfaCatalogStaticItem>("Red", colours));
    Add(std::make_unique<TVfaCatalogStaticItem>("Red", sizes));  // another catalogue: no clash
    TVfaCatalogStaticItem* twin = Add(std::make_unique<TVfaCatalogStaticItem>("RED", colours));
    EXPECT_EQ(MessagesOf(twin),
              (std::vector<std::string>{"Элемент статического справочника с указанным названием уже существует"}));

    TVfcAutoRef<TVfaEditorCatalog> editor(new TVfaEditorCatalog(&Client, colours, true));
    // Both items have the same order number, so they follow their keys, which are instance
    // addresses. Which one comes first depends on where they were allocated, so the expected text
    // is chosen by comparing the pointers. The empty choice has key 0 and leads.
    EXPECT_EQ(editor->GetItemsText(), std::string("<Пусто>, ") + (red < twin ? "Red, RED" : "RED, Red"));
    TVfcDataContainer value;
    ASSERT_TRUE(editor->GetDefaultValue(value));
    // The default is the empty choice, given as a null instance, although two items are available.
    EXPECT_EQ(TVfcDataAccessorInstance::GetValue(value), nullptr);
    // The item still exists but no longer refers to this catalogue, so the change must remove its
    // choice.
    Change(twin, [&](TVfaCatalogStaticItem& i) { i.Catalog = sizes; });
    EXPECT_EQ(editor->GetItemsText(), "<Пусто>, Red");
    VfcInTransaction(Client, [&] { Client.DeleteInstance(colours); });  // the items go with it
    EXPECT_EQ(editor->MonitorClient(), nullptr);  // detached itself
    EXPECT_EQ(editor->Items().NodeCount(), 0);
}

TEST_F(ApplicationClasses, RegisteredIconIdsAndTextsFollowTheClassTree)
{
    RegisterApplicationFramework();  // made at start-up already: a second call adds nothing
    std::string id;
    ASSERT_TRUE(TVfaClassIconIds::FindIconId(TVfaCatalogStatic::StaticClassInfo(), id));
    EXPECT_EQ(id, "Vek.Application.CatalogStatic");
    ASSERT_TRUE(TVfaClassIconIds::FindIconId(TVfaCatalogUserDomains::StaticClassInfo(), id));
    // The user domains class gets the same id as the static catalogue it derives from: the search
    // goes up the class tree.
    EXPECT_EQ(id, "Vek.Application.CatalogStatic");
    ASSERT_TRUE(TVfaClassIconIds::FindIconId(TVfaImageList::StaticClassInfo(), id));
    EXPECT_EQ(id, "Vek.Application.Image");
    // Neither the class nor an ancestor has an icon, so the search fails instead of giving a
    // general one.
    EXPECT_FALSE(TVfaClassIconIds::FindIconId(TVfaPerson::StaticClassInfo(), id));

    std::string add, del, question;
    ASSERT_TRUE(TVfaClassManagementStrings::Find(TVfaCatalogStatic::StaticClassInfo(), add, del, question));
    EXPECT_EQ(add, "Добавить новый статический или динамический справочник");
    ASSERT_TRUE(TVfaClassManagementStrings::Find(TVfaSecurityRole::StaticClassInfo(), add, del, question));
    // Unlike the icon search, this one succeeds for a class without texts of its own and gives
    // general wording.
    EXPECT_EQ(add, "Добавить новый элемент");
    EXPECT_EQ(del, "Удалить выбранный элемент");
    EXPECT_EQ(question, "Вы действительно хотите удалить выбранный элемент");
}

TEST(Users, PasswordDigestsCarryTheirLengthAfterTheNinthCharacter)
{
    const std::string abc = TVfaUser::EncodePassword("abc");
    EXPECT_EQ(abc, "CE1473CF8030C6B3FDA8E3DFC006ADC315");
    // 32 hexadecimal digits plus two for the length. For "abc" these read 03 and stand at
    // positions 9 and 10, counted from zero.
    EXPECT_EQ(abc.size(), 34u);
    EXPECT_EQ(abc.substr(9, 2), "03");
    // The digits after the ninth character read 07: six Cyrillic letters and one digit count as 7
    // characters, though they take 13 bytes in UTF-8.
    EXPECT_EQ(TVfaUser::EncodePassword("пароль1"), "BCDF62156DEC7876A5364127C30F217563");
    // Longer passwords are cut to 255 characters.
    const std::string longest = TVfaUser::EncodePassword(std::string(255, 'x'));
    // 255 is FF, the largest length two hexadecimal digits can hold, which is why longer passwords
    // are cut there.
    EXPECT_EQ(longest.substr(9, 2), "FF");
    EXPECT_EQ(TVfaUser::EncodePassword(std::string(300, 'x')), longest);
    EXPECT_EQ(TVfaUser::EncodePassword("").substr(9, 2), "00");
}

TEST(Users, StoredPasswordTextsAreChecked)
{
    // The password itself is not known here, so its length is judged by the digits stored after
    // the ninth character: 04 passes and 03 is too short. An empty text is accepted, and so are
    // lower-case digits. A wrong total length is a format error. The text ending in G also carries
    // the length 03 but is reported as incorrect, so the digits are checked before the length. The
    // "Error:" texts stand for failures found earlier and are turned into their messages.
    struct {
        std::string Text;
        const char* Message;
    } const cases[] = {
        {"", ""},
        {TVfaUser::EncodePassword("abcd"), ""},
        {TVfaUser::EncodePassword("abc"), "Пароль должен содержать не менее четырех символов"},
        {"CE1473CF8030C6B3FDA8E3DFC006ADC31G", "Введен некорректный пароль"},
        {"ce1473cf8040c6b3fda8e3dfc006adc315", ""},
        {"CE1473CF8030C6B3FDA8E3DFC006ADC31", "Неверный формат пароля"},
        {"Error:PasswordMismatch",
         "Пароль не подтвержден, убедитесь, что пароль и подтверждение пароля совпадают"},
        {"Error:PasswordIncorrect", "Введен некорректный пароль"},
    };
    for (const auto& c : cases) EXPECT_EQ(TVfaUser::ValidatePasswordText(c.Text), c.Message) << c.Text;
}

TEST_F(ApplicationClasses, ANewUserGetsLoginPermissionACoreUserAndTheDefaultShortcuts)
{
    auto standard = std::make_unique<TVfaShortCutList>("Стандартный");
    // Marks the list whose shortcuts are copied into new lists and which new users are given.
    standard->Default = true;
    TVfaShortCutList* defaults = Add(std::move(standard));
    Add(std::make_unique<TVfaShortCut>(defaults, "Сохранить", 7, "Ctrl+S"));
    Add(std::make_unique<TVfaShortCut>(defaults, "Открыть", 8, "Ctrl+O"));

    // Adding an empty list is enough: the copies of the default shortcuts are made as part of it.
    TVfaShortCutList* mine = Add(std::make_unique<TVfaShortCutList>("Мой"));
    std::vector<std::string> copied;
    // Goes through the shortcuts of all lists, so the default list's originals have to be left out
    // by their List.
    for (TObject* o : Client.GetInstances(TVfaShortCut::StaticClassInfo()))
        if (static_cast<TVfaShortCut*>(o)->List == mine)
            copied.push_back(static_cast<TVfaShortCut*>(o)->ShortCut + "=" +
                             std::to_string(static_cast<TVfaShortCut*>(o)->ShortCutId));
    // Sorted so that the expectation does not rest on the order in which the storage returns
    // instances.
    std::sort(copied.begin(), copied.end());
    EXPECT_EQ(copied, (std::vector<std::string>{"Ctrl+O=8", "Ctrl+S=7"}));

    // Clashes with the copied Ctrl+S though caption and id differ: only the key combination
    // counts, without regard to case. The message quotes it as typed.
    TVfaShortCut* clash = Add(std::make_unique<TVfaShortCut>(mine, "Ещё", 9, "ctrl+s"));
    EXPECT_EQ(MessagesOf(clash), (std::vector<std::string>{"Комбинация клавиш \"ctrl+s\" уже используется в данном списке"}));

    auto user = std::make_unique<TVfaUser>();
    user->Login = "ivan";
    TVfaUser* ivan = Add(std::move(user));
    EXPECT_TRUE(ivan->LoginAllowed);
    // The account was added without a core user, so this one was made during the add and stored
    // along with it.
    ASSERT_NE(ivan->CoreUser, nullptr);
    EXPECT_EQ(ivan->CoreUser->Identity, 0u);
    EXPECT_TRUE(Client.ContainsInstance(ivan->CoreUser));
    EXPECT_EQ(ivan->ShortCutList, defaults);
    EXPECT_TRUE(MessagesOf(ivan).empty());

    auto other = std::make_unique<TVfaUser>();
    other->Login = "IVAN";
    // A digest of a three-letter password, so that the account breaks the password rule and the
    // login rule at once.
    other->Password = TVfaUser::EncodePassword("abc");
    TVfaUser* twin = Add(std::move(other));
    EXPECT_EQ(MessagesOf(twin), (std::vector<std::string>{"Пароль должен содержать не менее четырех символов",
                                                          "Пользователь с указанным логином уже существует"}));
    // An empty login gives its own message instead of a clash, and an empty password is allowed,
    // so exactly one message remains.
    Change(twin, [](TVfaUser& u) {
        u.Login.clear();
        u.Password.clear();
    });
    EXPECT_EQ(MessagesOf(twin), (std::vector<std::string>{"Логин не может быть пустым"}));
}

TEST_F(ApplicationClasses, OnlyPrivilegedUsersGetEditorsForAnotherUsersLogin)
{
    auto prepared = std::make_unique<TVfaUser>();
    prepared->Login = "petr";
    TVfaUser* petr = Add(std::move(prepared));
    EXPECT_EQ(EditorOf(petr, "Login"), nullptr);  // the client works for nobody

    TVfcUser* admin = Add(std::make_unique<TVfcUser>());
    Change(admin, [](TVfcUser& u) { u.Identity = vfcUserAdministrator; });
    // A second client on the same storage that works as this user; rights are judged by the
    // client's user, not by the storage.
    TVfcStorageClient adminClient(Store, 0, admin);
    EXPECT_TRUE(TVfaUser::CanEdit(&adminClient, petr));
    TVfcUser* privileged = Add(std::make_unique<TVfcUser>());
    Change(privileged, [](TVfcUser& u) { u.Identity = vfcUserPrivileged; });
    TVfcStorageClient privilegedClient(Store, 0, privileged);
    EXPECT_TRUE(TVfaUser::CanEdit(&privilegedClient, petr));
    // Only the core user's identity changes from here on. A privileged user may edit an ordinary
    // account but not an administrator's; an administrator may edit another administrator's but
    // not the system user's.
    Change(petr->CoreUser, [](TVfcUser& u) { u.Identity = vfcUserAdministrator; });
    EXPECT_FALSE(TVfaUser::CanEdit(&privilegedClient, petr));
    EXPECT_TRUE(TVfaUser::CanEdit(&adminClient, petr));
    Change(petr->CoreUser, [](TVfcUser& u) { u.Identity = vfcUserSystem; });
    EXPECT_FALSE(TVfaUser::CanEdit(&adminClient, petr));
}

TEST_F(ApplicationClasses, ADeletedUsersObjectsPassToTheCurrentUser)
{
    auto prepared = std::make_unique<TVfaUser>();
    prepared->Login = "olga";
    TVfaUser* olga = Add(std::move(prepared));
    TVfcUser* core = olga->CoreUser;
    TVfcUser* admin = Add(std::make_unique<TVfcUser>());
    // Works as the account's core user, so the filter added through it belongs to that user, as
    // the owner check below confirms.
    TVfcStorageClient asOlga(Store, 0, core);
    TVfaFilter* hers = VfcInTransaction(asOlga, [&] { return asOlga.AddInstance(std::make_unique<TVfaFilter>("Её")); });
    ASSERT_EQ(Client.GetInstanceOwner(hers), core);
    // The account has no domain set: a null domain matches, and any other object does not.
    EXPECT_TRUE(olga->IsInDomain(nullptr));
    EXPECT_FALSE(olga->IsInDomain(hers));

    TVfcStorageClient asAdmin(Store, 0, admin);
    // Deleted through the administrator's client, so "current user" means the administrator, who
    // then owns the filter. The fixture's own client works for nobody.
    VfcInTransaction(asAdmin, [&] { asAdmin.DeleteInstance(olga); });
    EXPECT_FALSE(Client.ContainsInstance(core));  // owned by the account, gone with it
    EXPECT_EQ(Client.GetInstanceOwner(hers), admin);
}

TEST_F(ApplicationClasses, TheUserDomainEditorOffersTheDomainsCatalogueWhileThePrivilegesAllow)
{
    TVfaCatalogUserDomains* domains = Add(std::make_unique<TVfaCatalogUserDomains>("Домены"));
    Add(std::make_unique<TVfaCatalogStaticItem>("Главный", domains));
    auto prepared = std::make_unique<TVfaUser>();
    prepared->Login = "anna";
    TVfaUser* anna = Add(std::move(prepared));
    // The catalogue is not passed in: the editor finds the user domains catalogue by itself. An
    // editor is given here even though the client works for nobody.
    TVfcAutoRef<TVfcEditor> editor(EditorOf(anna, "Domain"));
    auto* lookup = static_cast<TVfaEditorUserDomain*>(editor.Get());
    EXPECT_EQ(lookup->GetItemsText(), "<Пусто>, Главный");
    // Changes the core user, not the account, so the editor has to watch that object too. A
    // privileged account cannot be given a domain by this client, and only the empty choice is
    // left.
    Change(anna->CoreUser, [](TVfcUser& u) { u.Identity = vfcUserPrivileged; });
    EXPECT_EQ(lookup->GetItemsText(), "<Пусто>");
    VfcInTransaction(Client, [&] { Client.DeleteInstance(anna); });  // the core user goes with it
    EXPECT_EQ(lookup->Catalog(), nullptr);
    editor->Detach();
}

TEST(Persons, FullNamesJoinOnlyTheNonEmptyParts)
{
    // A comma follows the last name only if another part comes after it; first and middle names
    // are joined by a space. Without a last name there is no comma: "Иван Петрович".
    struct {
        const char *Last, *First, *Middle, *Full;
    } const cases[] = {
        {"Иванов", "", "", "Иванов"},
        {"Иванов", "Иван", "", "Иванов, Иван"},
        {"", "Иван", "Петрович", "Иван Петрович"},
        {"Иванов", "Иван", "Петрович", "Иванов, Иван Петрович"},
        {"Иванов", "", "Петрович", "Иванов, Петрович"},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        TVfaPerson p;
        p.LastName = c.Last;
        p.FirstName = c.First;
        p.MiddleNames = c.Middle;
        EXPECT_EQ(p.GetFullName(), c.Full);
    }
    TVfaUser user;
    user.Login = "ivan";
    // Without any name the login stands alone; with one, it follows the full name in brackets.
    EXPECT_EQ(user.ToString(), "ivan");
    user.LastName = "Иванов";
    EXPECT_EQ(user.ToString(), "Иванов (ivan)");
}

TEST(Persons, TheEmailMaskAcceptsOrdinaryAddresses)
{
    TVfcEditorStringMasked editor(TVfaPerson::EmailMask);
    // Dots, underscores, hyphens and digits are allowed, and the part after the sign needs no dot.
    // The refused texts have a space, an empty side, no sign or a doubled one.
    for (const char* good : {"ivan.petrov@mail.example", "a_b-c@d", "X1@Y2"}) EXPECT_TRUE(editor.MatchesMask(good)) << good;
    for (const char* bad : {"ivan petrov@mail", "@mail", "ivan@", "ivan", "ivan@@mail"})
        EXPECT_FALSE(editor.MatchesMask(bad)) << bad;
}

TEST_F(ApplicationClasses, GridViewsAndColumnNumbersFollowTheColumns)
{
    // The second argument is the behaviour: the validation test below uses 0 for a table and 1 for
    // a card.
    TVfaGrid* grid = Add(std::make_unique<TVfaGrid>(&TVfaUser::StaticClassInfo(), 1, "", ""));
    TVfcAutoRef<TVfcEditor> behaviour(EditorOf(grid, "Behaviour"));
    auto* views = static_cast<TVfcEditorLookup*>(behaviour.Get());
    EXPECT_EQ(views->GetItemsText(), "Таблица, Карточка, Множество карточек");

    TVfaGridColumn* first = Add(std::make_unique<TVfaGridColumn>(grid));
    EXPECT_TRUE(first->Visible);
    EXPECT_EQ(first->SortingIndex, -1);
    // The new column has no expression, which a table needs, so the table view is withdrawn until
    // each column of the grid has one.
    EXPECT_EQ(views->GetItemsText(), "Карточка, Множество карточек");
    Change(first, [](TVfaGridColumn& c) { c.ExpressionText = "$.[Login]"; });
    EXPECT_EQ(views->GetItemsText(), "Таблица, Карточка, Множество карточек");
    TVfaGridColumn* second = Add(std::make_unique<TVfaGridColumn>(grid));
    EXPECT_EQ(views->GetItemsText(), "Карточка, Множество карточек");
    TVfaGrid* other = Add(std::make_unique<TVfaGrid>());
    // The column without an expression leaves the grid, so the editor must react to a column that
    // no longer refers to its grid.
    Change(second, [&](TVfaGridColumn& c) { c.Grid = other; });  // moved away
    EXPECT_EQ(views->GetItemsText(), "Таблица, Карточка, Множество карточек");
    Change(second, [&](TVfaGridColumn& c) { c.Grid = grid; });

    // Column numbers are unique within a row; other rows may reuse them.
    Change(second, [](TVfaGridColumn& c) {
        c.ColIndex = 1;
        c.RowIndex = 1;
    });
    TVfcAutoRef<TVfcEditor> colEditor(EditorOf(first, "ColIndex"));
    auto* cols = static_cast<TVfcEditorIntegerLine*>(colEditor.Get());
    // Line holds the numbers the edited column may take. The other column has number 1, but in row
    // 1, so it does not block it.
    EXPECT_TRUE(cols->Line.Contains(1));
    // Both columns are now in the same row, so number 1 is taken.
    Change(second, [](TVfaGridColumn& c) { c.RowIndex = 0; });
    EXPECT_FALSE(cols->Line.Contains(1));
    Change(first, [](TVfaGridColumn& c) { c.RowIndex = 2; });  // the edited column changes row
    // The editor also follows the column it edits: in row 2 nothing else uses number 1.
    EXPECT_TRUE(cols->Line.Contains(1));
    colEditor->Detach();
    behaviour->Detach();
}

// A pane's caching client validates every instance at each apply; stored
// grids and columns are validated again only when one of them has changed,
// and then all of them, since a column's messages follow its grid and the
// grid's other columns.
class GridValidationAtApply : public ::testing::Test {
public:
    GridValidationAtApply()
    {
        // Adds a check to the Width attribute that does nothing but count, so a test can tell
        // whether columns were validated at all.
        TVfcMetadataClass* columns = Store.Store.Catalogue().GetMetadataByInstanceClass(&TVfaGridColumn::StaticClassInfo());
        TVfcMetadataAttributeValidation::Create(*columns->GetAttributeByName("Width"), *columns,
                                                TVfcAttributeValidationEvent::FromFunction<&Counted>());
        Caching.ValidateAll = true;
        // The counter is shared by all instances of the fixture, so each one starts it again from
        // zero.
        ColumnChecks = 0;
    }
    // Leaves the text empty, so it adds no message that Flagged would report.
    static void Counted(TObject*, TObject*, std::string&) { ++ColumnChecks; }

    template <class T>
    T* Add(std::unique_ptr<T> instance)
    {
        // Works on the caching client, not the ordinary one of the store. Each call is one
        // transaction and therefore one apply with its validation.
        return VfcInTransaction(Caching, [&] { return Caching.AddInstance(std::move(instance)); });
    }
    template <class T, class F>
    void Change(T* instance, F&& change)
    {
        VfcInTransaction(Caching, [&] {
            change(*instance);
            Caching.UpdateInstance(instance);
        });
    }
    TVfaGridColumn* Column(TVfaGrid* grid, const char* expression, std::int32_t colIndex)
    {
        // All fields are set before the add, so the column is complete when it is first checked.
        auto column = std::make_unique<TVfaGridColumn>(grid);
        column->Caption = "Колонка";
        column->ExpressionText = expression;
        column->ColIndex = colIndex;
        return Add(std::move(column));
    }
    // The attributes of the instance with a message.
    std::string Flagged(TObject* instance) const
    {
        // Gives "Name: text" for each message, separated by spaces, and stays empty when the
        // instance has none; the test only compares it with the empty text.
        std::string names;
        Caching.ValidationTree()->ForEach([&](const TVfcMetadataValidationMessage& m) {
            if (m.Instance == instance) names += (names.empty() ? "" : " ") + m.Attribute->Name() + ": " + m.Text;
        });
        return names;
    }
    // The caching client is given a change event, but the test reads the validation tree itself,
    // so nothing is done here.
    void OnMessage(TVfcMetadataValidationTree*, const TVfcMetadataValidationMessage&, TVfcInstanceState) {}

    // Static because Counted is a plain function without access to the fixture object.
    static inline int ColumnChecks = 0;
    // Must stay before Caching, which is constructed on its storage and destroyed first.
    TApplicationStore Store;
    TVfcStorageCachingClient Caching{
        Store.Store, TVfcStorageAbstractClient::vfcClientNotifiedAfterCommit, nullptr, true,
        TVfcMetadataValidationTree::TChangeEvent::Bind<&GridValidationAtApply::OnMessage>(this)};
};

TEST_F(GridValidationAtApply, ColumnsAreCheckedAgainWhenAGridOrColumnChangesAndKeepTheirMessagesOtherwise)
{
    TVfaGrid* users = Add(std::make_unique<TVfaGrid>(&TVfaUser::StaticClassInfo(), 0, "", ""));
    TVfaGrid* cards = Add(std::make_unique<TVfaGrid>(&TVfaUser::StaticClassInfo(), 1, "", ""));
    TVfaGridColumn* login = Column(users, "$.[Login]", 1);
    TVfaGridColumn* unknown = Column(users, "$.[NoSuchAttribute]", 2);
    TVfaGridColumn* blank = Column(users, "", 3);       // a table's column needs an expression
    // Has the same number as the login column but in another grid, so the two do not clash.
    TVfaGridColumn* cardBlank = Column(cards, "", 1);  // a card's need not
    // Checked in one pass, each column by its own grid's rules.
    VfcInTransaction(Caching, [&] { Caching.UpdateInstance(login); });
    // The login column was updated without a real change; that is enough to have all grids and
    // columns checked together.
    EXPECT_EQ("", Flagged(login));
    EXPECT_NE("", Flagged(unknown));
    EXPECT_NE("", Flagged(blank));
    EXPECT_EQ("", Flagged(cardBlank));

    // Nothing of the grids changes: their messages stay, unchecked.
    const int checks = ColumnChecks;
    // Adding and changing a filter are two applies that touch no grid, so the count must not move
    // while the earlier messages stay readable.
    TVfaFilter* filter = Add(std::make_unique<TVfaFilter>());
    Change(filter, [](TVfaFilter& f) { f.Caption = "Фильтр"; });
    EXPECT_EQ(ColumnChecks, checks);
    EXPECT_NE("", Flagged(unknown));
    EXPECT_NE("", Flagged(blank));

    // The grid changes: its columns are checked again though none of them changed.
    Change(users, [](TVfaGrid& g) { g.Behaviour = 1; });
    EXPECT_GT(ColumnChecks, checks);
    // The unknown attribute is wrong in either view, whereas the missing expression stops being a
    // fault once the grid shows cards.
    EXPECT_NE("", Flagged(unknown));
    EXPECT_EQ("", Flagged(blank));
    // A column takes another's number: both are told, the other unchanged.
    Change(blank, [](TVfaGridColumn& c) { c.ColIndex = 1; });
    // Both columns now have number 1 in the same row of one grid. The login column gets a message
    // although it was not part of the transaction.
    EXPECT_NE("", Flagged(login));
    EXPECT_NE("", Flagged(blank));
    // Undone by a rollback, the messages go again.
    Caching.BeginTransaction();
    // The move to number 3 would end the clash, but it is cancelled: the column is back at 1 and
    // the login column keeps its message.
    blank->ColIndex = 3;
    Caching.UpdateInstance(blank);
    Caching.CancelTransaction();
    EXPECT_NE("", Flagged(login));
    // Deleting the other holder of number 1 clears the login column's message without touching
    // that column.
    VfcInTransaction(Caching, [&] { Caching.DeleteInstance(blank); });
    EXPECT_EQ("", Flagged(login));
}

} // namespace
} // namespace Vek
