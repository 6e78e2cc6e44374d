/*
 * Implements persons, user accounts, shortcut lists and the editor that picks a user's domain, all
 * driven by the metadata catalogue. RegisterMetadata creates the class entry and attaches
 * callbacks; RegisterAttributes describes the fields together with their editors and validators,
 * and the framework calls back into the static and member functions here. A user account leans on
 * a separate TVfcUser, its CoreUser, which holds the domain and the identity bits used for
 * permissions. Instances are found by enumerating the client's container, so most helpers take the
 * client as a parameter.
 */
#include "Frameworks/Application/Classes/Users.h"

#include <array>

#include "Frameworks/Core/Containers/Editors.h"
#include "Frameworks/Core/Containers/Info.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Metadata/Attributes.h"
#include "Frameworks/Core/Metadata/Qualifiers.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Rtl/Md5.h"
#include "Frameworks/Core/Rtl/Strings.h"
#include "Frameworks/Core/Rtl/Unicode.h"

namespace Vek {

namespace {

const char* const SLoginEmpty = "Логин не может быть пустым";
const char* const SLoginNotUnique = "Пользователь с указанным логином уже существует";
const char* const SPasswordIncorrect = "Введен некорректный пароль";
const char* const SPasswordTooShort = "Пароль должен содержать не менее четырех символов";
const char* const SPasswordMismatch =
    "Пароль не подтвержден, убедитесь, что пароль и подтверждение пароля совпадают";
const char* const SPasswordFormat = "Неверный формат пароля";
const char* const SShortCutInUse = "Комбинация клавиш \"%s\" уже используется в данном списке";

// The 32 hex digits of an MD5 digest plus two for the password length, as EncodePassword builds
// them.
constexpr std::size_t PasswordDigestLength = 34;
// Counted in UTF-16 units; 255 is the largest count that two hex digits can hold.
constexpr std::size_t PasswordMaxCharacters = 255;

// Replaces the first %s and returns a pattern without one unchanged. The value is inserted
// literally, so percent signs in it have no effect.
std::string FormatText(const char* pattern, const std::string& value)
{
    std::string text = pattern;
    std::size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, value);
    return text;
}

// Gives null both for a null client and for one that is not a storage client, so callers need a
// single test.
TVfcStorageAbstractClient* AsStorageClient(TObject* client)
{
    return client && client->InheritsFrom(TVfcStorageAbstractClient::StaticClassInfo())
               ? static_cast<TVfcStorageAbstractClient*>(client)
               : nullptr;
}

// Collects the instances into a vector before returning, which lets a caller add objects to the
// store while it loops over the result. The pointers are not owned. A null client, or a container
// that offers no enumeration, gives an empty list, which callers cannot tell from having no
// instances.
template <class T>
std::vector<T*> InstancesOf(TObject* client)
{
    std::vector<T*> result;
    if (!client) return result;
    TVfcContainerInfo* info = TVfcContainerInfoRepository::GetInfoByContainerClass(&client->GetClassInfo());
    if (!info || !info->Enumerate) return result;
    // The enumeration is asked for T's class, and the unchecked cast below depends on that.
    auto e = info->Enumerate(client, TVfcEnumerationParameters::Create(client, &T::StaticClassInfo()));
    while (TObject* instance = e->GetNext()) result.push_back(static_cast<T*>(instance));
    return result;
}

// If several lists are marked as default, the first in enumeration order wins; null means that
// none is marked.
TVfaShortCutList* FindDefaultList(TObject* client)
{
    for (TVfaShortCutList* list : InstancesOf<TVfaShortCutList>(client))
        if (list->Default) return list;
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------- person

std::string TVfaPerson::GetFullName() const
{
    // First and middle names are joined before the last name goes in front: Anna, Maria and Lee
    // give "Lee, Anna Maria".
    std::string first = FirstName;
    AppendWithSeparator(first, " ", MiddleNames);
    std::string full = LastName;
    AppendWithSeparator(full, ", ", first);
    return full;
}

void TVfaPerson::ReadFullName(TObject*, TVfcDataContainer& value) { value = TVfcDataAccessorString::FromValue(GetFullName()); }

void TVfaPerson::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfaPerson;
    VfcAttribute<&T::CellularPhone>(*c, "CellularPhone", "Мобильный телефон", {.Editor = new TVfcEditorString()});
    VfcAttribute<&T::Description>(*c, "Description", "Дополнительно", {.Editor = new TVfcEditorString()});
    VfcAttribute<&T::Email>(*c, "Email", "E-mail", {.Editor = new TVfcEditorStringMasked(EmailMask)});
    VfcAttribute<&T::FirstName>(*c, "FirstName", "Имя", {.Editor = new TVfcEditorString()});
    // Computed on each read by ReadFullName; no writer is given, as there is no single field to
    // store it in.
    VfcCalculatedAttribute<std::string, &T::ReadFullName>(*c, "FullName", "Полное имя");
    VfcAttribute<&T::HomePhone>(*c, "HomePhone", "Домашний телефон", {.Editor = new TVfcEditorString()});
    VfcAttribute<&T::LastName>(*c, "LastName", "Фамилия", {.Editor = new TVfcEditorString()});
    VfcAttribute<&T::MiddleNames>(*c, "MiddleNames", "Отчество", {.Editor = new TVfcEditorString()});
    VfcAttribute<&T::WorkPhone>(*c, "WorkPhone", "Рабочий телефон", {.Editor = new TVfcEditorString()});
}

TVfcMetadataClass* TVfaPerson::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    TVfcMetadataClass* c = TVfcMetadataClass::Create(
        catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(), StaticClassInfo(), 0);
    c->Caption = "Пользователь";
    return c;
}

// ---------------------------------------------------------------- shortcut lists

void TVfaShortCutList::InitializeInstance(TObject* client, bool added)
{
    // Shortcuts are copied for a newly added list only; in other cases the list keeps those it
    // has.
    if (!added) return;
    TVfaShortCutList* source = FindDefaultList(client);
    // A default list must exist by now. The first list put into a store therefore has to carry
    // Default already when it is added, and it then finds itself here.
    VFC_ASSERT(source);
    if (source == this) return;  // the default list itself has nothing to copy
    TVfcStorageAbstractClient* storage = AsStorageClient(client);
    VFC_ASSERT(storage);
    // The vector is complete before the first AddInstance, so the new shortcuts do not extend the
    // loop. Each copy belongs to this list and takes its caption, id and key combination from the
    // source.
    for (TVfaShortCut* shortCut : InstancesOf<TVfaShortCut>(client))
        if (shortCut->List == source)
            storage->AddInstance(
                std::make_unique<TVfaShortCut>(this, shortCut->Caption, shortCut->ShortCutId, shortCut->ShortCut));
}

void TVfaShortCutList::RegisterAttributes(TVfcMetadataClass* c)
{
    VfcAttribute<&TVfaShortCutList::Default>(*c, "Default", "По умолчанию",
                                             {.Captions = {"Нет", "Да"}, .Flags = vfcAttrNoDefaultEditor});
}

TVfcMetadataClass* TVfaShortCutList::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    TVfcMetadataClass* c = TVfcMetadataClass::Create(
        catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(), StaticClassInfo(), 0);
    c->Caption = "Шаблон комбинаций клавиш";
    // This binding is what makes a new list start with the default list's shortcuts.
    c->InitializeCallback =
        VfcOnInstance<void(TObject*, TObject*, bool)>::Bind<&TVfaShortCutList::InitializeInstance>();
    return c;
}

// Looks for another shortcut in the same list with an equal key combination; the same combination
// in two different lists is allowed. The instance itself is skipped, as it would match itself. The
// text stays untouched when there is no clash.
void TVfaShortCut::ValidateShortCut(TObject* client, TObject* instance, std::string& text)
{
    auto* self = static_cast<TVfaShortCut*>(instance);
    for (TVfaShortCut* other : InstancesOf<TVfaShortCut>(client))
        if (other != self && other->List == self->List &&
            TVfcDataAccessorString::CompareText(other->ShortCut, self->ShortCut) == 0) {
            text = FormatText(SShortCutInUse, self->ShortCut);
            return;
        }
}

void TVfaShortCut::RegisterAttributes(TVfcMetadataClass* c)
{
    // Caption is inherited, so it is looked up rather than created, and it must already be
    // registered on c because the result is dereferenced.
    TVfcMetadataAttributeEditor::Create(*c->GetAttributeByName("Caption"), *c,
                                        TVfcAttributeEditorEvent::FromFunction<&NoEditor>());
    using T = TVfaShortCut;
    VfcAttribute<&T::List>(*c, "List", "Шаблон комбинаций клавиш", {.Reference = vfcRefCascadeUp});
    auto* shortCut = VfcAttribute<&T::ShortCut>(*c, "ShortCut", "Значение", {.Editor = new TVfcEditorShortCut()});
    // Attached to ShortCut, although the check also depends on List.
    TVfcMetadataAttributeValidation::Create(*shortCut, *c,
                                            TVfcAttributeValidationEvent::FromFunction<&ValidateShortCut>());
    VfcAttribute<&T::ShortCutId>(*c, "ShortCutId", "Идентификатор");
}

TVfcMetadataClass* TVfaShortCut::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    TVfcMetadataClass* c = TVfcMetadataClass::Create(
        catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(), StaticClassInfo(), 0);
    c->Caption = "Комбинация клавиш";
    return c;
}

// ---------------------------------------------------------------- users

std::string TVfaUser::ToString() const
{
    // Gives "Lee, Anna (alee)" when there is a name and the bare login "alee" when there is none.
    const std::string full = GetFullName();
    return full.empty() ? Login : full + " (" + Login + ")";
}

// Without a core user the answer is false even for a null domain; with one, null matches a user
// who has no domain.
bool TVfaUser::IsInDomain(TObject* userDomain) const { return CoreUser && CoreUser->Domain == userDomain; }

// Returns 34 characters: the MD5 of the password's UTF-16 units in hex, with the unit count
// inserted as two hex digits at index 9. For "abcd" the hashed bytes are 61 00 62 00 63 00 64 00
// and characters 9 and 10 are "04". ValidatePasswordText reads the length back from there, so the
// two functions must change together.
std::string TVfaUser::EncodePassword(std::string_view password)
{
    std::u16string units = Utf8ToUtf16(password);
    // Units past 255 are neither hashed nor counted, which keeps the count within two hex digits.
    // A character outside the basic plane takes two units.
    if (units.size() > PasswordMaxCharacters) units.resize(PasswordMaxCharacters);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(units.size() * 2);
    for (char16_t u : units) {
        // Low byte first whatever the host's byte order, so U+0416 gives 16 04 and the digest is
        // the same on every machine.
        bytes.push_back(std::uint8_t(u & 0xFF));
        bytes.push_back(std::uint8_t(u >> 8));
    }
    TVfcMd5Digest digest;
    TVfcMd5Digest::Calculate(digest, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    std::string hex = TVfcMd5Digest::ToHex(digest);
    static const char digits[] = "0123456789ABCDEF";
    const std::size_t count = units.size();
    // High digit first: a count of 10 becomes "0A". The insertion moves the rest of the digest two
    // places to the right.
    hex.insert(9, {digits[(count >> 4) & 0xF], digits[count & 0xF]});
    return hex;
}

// Expects the encoded form, not the typed password, and returns an empty string when it is
// acceptable. An empty text passes, so an account may have no password set.
std::string TVfaUser::ValidatePasswordText(std::string_view text)
{
    if (text.empty()) return {};
    if (text.size() == PasswordDigestLength) {
        for (char c : text) {
            std::uint8_t nibble;
            if (!HexCharToValue(static_cast<unsigned char>(c), nibble)) return SPasswordIncorrect;
        }
        // The loop above has proved each character to be a hex digit, so these two conversions
        // succeed and both nibbles are set. "03" gives 3 and is too short, while "04" gives 4 and
        // passes.
        std::uint8_t high, low;
        HexCharToValue(static_cast<unsigned char>(text[9]), high);
        HexCharToValue(static_cast<unsigned char>(text[10]), low);
        return (high * 16 + low) < 4 ? SPasswordTooShort : std::string();
    }
    // Instead of a digest the field may hold one of two markers, each turned into its own message.
    // They are 22 and 23 characters long, so the length test above does not catch them.
    if (text == "Error:PasswordMismatch") return SPasswordMismatch;
    if (text == "Error:PasswordIncorrect") return SPasswordIncorrect;
    return SPasswordFormat;
}

// Refuses a missing user, one without a core user, a system user, and a client with no current
// user. After that an administrator may edit the account, while a privileged user may do so only
// if the account is not an administrator's.
bool TVfaUser::CanEdit(TObject* client, const TVfaUser* user)
{
    if (!user || !user->CoreUser || user->CoreUser->IsSystem()) return false;
    TVfcStorageAbstractClient* storage = AsStorageClient(client);
    const TVfcUser* current = storage ? storage->GetUser() : nullptr;
    if (!current) return false;
    if (current->Identity & vfcUserAdministrator) return true;
    return (current->Identity & vfcUserPrivileged) && !(user->CoreUser->Identity & vfcUserAdministrator);
}

// Completes a newly added account: login allowed, a fresh core user, and the default shortcut
// list, or none if no list is marked. LoginAllowed is overwritten here, so a value set before the
// account was added is lost.
void TVfaUser::InitializeInstance(TObject* client, bool added)
{
    if (!added) return;
    TVfcStorageAbstractClient* storage = AsStorageClient(client);
    VFC_ASSERT(storage);
    LoginAllowed = true;
    // The core user is created in the store and is registered below as an owned reference of this
    // account.
    CoreUser = storage->AddInstance(std::make_unique<TVfcUser>());
    ShortCutList = FindDefaultList(client);
    // The fields were assigned directly, so the storage has to be told that the account changed.
    storage->InstanceChanged(this);
}

// Passes the objects owned by the deleted account's core user to the storage's current user, so
// that they do not go on naming the removed one as owner.
void TVfaUser::InstanceDeleted(TObject* client)
{
    TVfcStorageAbstractClient* storage = AsStorageClient(client);
    if (!storage || !CoreUser) return;
    for (TVfaObject* object : InstancesOf<TVfaObject>(client))
        if (storage->GetInstanceOwner(object) == CoreUser) storage->SetInstanceOwner(object, storage->GetUser());
}

void TVfaUser::ValidateLogin(TObject* client, TObject* instance, std::string& text)
{
    auto* self = static_cast<TVfaUser*>(instance);
    // Tested first, so an empty login gets its own message and is not reported as a duplicate of
    // another empty one.
    if (self->Login.empty()) {
        text = SLoginEmpty;
        return;
    }
    for (TVfaUser* other : InstancesOf<TVfaUser>(client))
        if (other != self && VfaSameCaption(other->Login, self->Login)) {
            text = SLoginNotUnique;
            return;
        }
}

void TVfaUser::ValidatePassword(TObject*, TObject* instance, std::string& text)
{
    text = ValidatePasswordText(static_cast<TVfaUser*>(instance)->Password);
}

// The domain is stored on the core user; without one the attribute reads as null.
void TVfaUser::ReadDomain(TObject*, TVfcDataContainer& value)
{
    value = TVfcDataAccessorInstance::FromValue(CoreUser ? CoreUser->Domain : nullptr);
}

// An empty value clears the domain, and without a core user the write is ignored. Writing the
// current domain again returns early, so no change is announced.
void TVfaUser::WriteDomain(TObject* client, const TVfcDataContainer& value)
{
    if (!CoreUser) return;
    TObject* domain = value.IsEmpty() ? nullptr : TVfcDataAccessorInstance::GetValue(value);
    if (CoreUser->Domain == domain) return;
    CoreUser->Domain = domain;
    // The core user is reported as changed, not the account, because its field was written; the
    // domain editor subscribes to that same object.
    VfaInstanceChanged(client, CoreUser);
}

// A null editor is how CanEdit's refusal reaches the caller; the next two functions follow the
// same pattern.
TVfcEditor* TVfaUser::LoginEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*)
{
    return CanEdit(client, static_cast<TVfaUser*>(instance)) ? new TVfcEditorString() : nullptr;
}

TVfcEditor* TVfaUser::LoginAllowedEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*)
{
    return CanEdit(client, static_cast<TVfaUser*>(instance)) ? new TVfcEditorBoolean() : nullptr;
}

TVfcEditor* TVfaUser::ShortCutListEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*)
{
    if (!CanEdit(client, static_cast<TVfaUser*>(instance))) return nullptr;
    return TVfcEditorLookupInstanceMonitored::Create(client, &TVfaShortCutList::StaticClassInfo());
}

// The core user is required because the editor's constructor asserts it. Whether there is a
// catalogue to choose from is decided in ChooseCatalog.
TVfcEditor* TVfaUser::DomainEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*)
{
    auto* user = static_cast<TVfaUser*>(instance);
    return user->CoreUser ? new TVfaEditorUserDomain(client, user->CoreUser) : nullptr;
}

void TVfaUser::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfaUser;
    using E = TVfcAttributeEditorEvent;
    VfcAttribute<&T::AuthenticationType>(*c, "AuthenticationType", "Аутентификация", {.Captions = {"VEK", "Windows"}});
    VfcAttribute<&T::CoreUser>(*c, "CoreUser", "Системный пользователь", {.Reference = vfcRefOwned});
    // Built by hand because Domain is not a member of TVfaUser: reads and writes go through
    // ReadDomain and WriteDomain to the core user.
    auto* domain = TVfcMetadataObjectAttribute::Create(
        *c, "Domain",
        TVfcMetadataAttributeAccessorCalculated::Create(
            VfcOnInstance<void(TObject*, TObject*, TVfcDataContainer&)>::Bind<&TVfaUser::ReadDomain>(),
            VfcOnInstance<void(TObject*, TObject*, const TVfcDataContainer&)>::Bind<&TVfaUser::WriteDomain>()),
        TVfaCatalogStaticItem::StaticClassInfo(), vfcRefRestrict);
    domain->Caption = "Домен";
    TVfcMetadataAttributeEditor::Create(*domain, *c, TVfcAttributeEditorEvent::FromFunction<&DomainEditor>());
    auto* login = VfcAttribute<&T::Login>(*c, "Login", "Логин", {.EditorEvent = E::FromFunction<&LoginEditor>()});
    TVfcMetadataAttributeValidation::Create(*login, *c, TVfcAttributeValidationEvent::FromFunction<&ValidateLogin>());
    VfcAttribute<&T::LoginAllowed>(
        *c, "LoginAllowed", "Вход в систему",
        {.EditorEvent = E::FromFunction<&LoginAllowedEditor>(), .Flags = vfcAttrNoDefaultEditor});
    auto* password = VfcAttribute<&T::Password>(*c, "Password", "Пароль");
    TVfcMetadataAttributeValidation::Create(*password, *c,
                                            TVfcAttributeValidationEvent::FromFunction<&ValidatePassword>());
    VfcAttribute<&T::ShortCutList>(*c, "ShortCutList", "Шаблон комбинаций клавиш",
                                   {.EditorEvent = E::FromFunction<&ShortCutListEditor>(), .Flags = vfcAttrMayBeEmpty});
}

TVfcMetadataClass* TVfaUser::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    TVfcMetadataClass* c = TVfcMetadataClass::Create(
        catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(), StaticClassInfo(), 0);
    c->Caption = "Учётная запись пользователя";
    c->InitializeCallback = VfcOnInstance<void(TObject*, TObject*, bool)>::Bind<&TVfaUser::InitializeInstance>();
    // Needed for the handover of owned objects when an account is deleted.
    c->DeletedCallback = VfcOnInstance<void(TObject*, TObject*)>::Bind<&TVfaUser::InstanceDeleted>();
    return c;
}

// ---------------------------------------------------------------- user domain editor

TVfaEditorUserDomain::TVfaEditorUserDomain(TObject* client, TVfcUser* coreUser)
    : TVfaEditorCatalog(client, nullptr, true), FCoreUser(coreUser), FUserClient(client)
{
    // The base was given a null catalogue, since ChooseCatalog reads FCoreUser and FUserClient,
    // which are set only after the base is constructed.
    VFC_ASSERT(coreUser);
    TVfcContainerInfo* info = TVfcContainerInfoRepository::GetInfoByContainerClass(&client->GetClassInfo());
    // Unsubscribe is required as well, because EndSubscriptions depends on it later.
    VFC_ASSERT(info && info->Subscribe && info->Unsubscribe);
    info->Subscribe(client,
                    TVfcSubscriptionParameters::Create(coreUser, &coreUser->GetClassInfo(), vfcInstanceChanged, 3, false,
                                                       nullptr,
                                                       TVfcNotificationHandler::Bind<&TVfaEditorUserDomain::OnCoreUserChanged>(this)),
                    FChanged);
    info->Subscribe(client,
                    TVfcSubscriptionParameters::Create(
                        coreUser, &coreUser->GetClassInfo(), vfcInstanceDestroyed, 3, false, nullptr,
                        TVfcNotificationHandler::Bind<&TVfaEditorUserDomain::OnCoreUserDestroyed>(this)),
                    FDestroyed);
    // The first choice is made here; later ones follow from OnCoreUserChanged.
    SetCatalog(ChooseCatalog());
}

// Does nothing more after Detach, which has already cleared FUserClient.
TVfaEditorUserDomain::~TVfaEditorUserDomain() { EndSubscriptions(); }

// Offers a catalogue only while the core user's identity passes the privilege test. With several
// user domain catalogues the first in enumeration order is taken; with none the result is null.
TVfaCatalog* TVfaEditorUserDomain::ChooseCatalog() const
{
    if (!FCoreUser || !VfcPrivilegeWithinMask(FCoreUser->Identity)) return nullptr;
    std::vector<TVfaCatalogUserDomains*> catalogs = InstancesOf<TVfaCatalogUserDomains>(FUserClient);
    return catalogs.empty() ? nullptr : catalogs.front();
}

// A change to the core user may alter its identity, so the choice is made again from the start.
void TVfaEditorUserDomain::OnCoreUserChanged(TObject*, const TVfcNotification&) { SetCatalog(ChooseCatalog()); }

// Detaching drops the pointer to the core user, which must not be used once it is destroyed.
void TVfaEditorUserDomain::OnCoreUserDestroyed(TObject*, const TVfcNotification&) { Detach(); }

void TVfaEditorUserDomain::EndSubscriptions()
{
    if (!FUserClient) return;
    TVfcContainerInfo* info = TVfcContainerInfoRepository::GetInfoByContainerClass(&FUserClient->GetClassInfo());
    // Loops over pointers so that the members themselves are reset. An Id of 0 marks a
    // subscription that was not made, and the reset keeps a second call from ending the same one
    // twice.
    for (TVfcSubscription* s : {&FChanged, &FDestroyed}) {
        if (s->Id != 0 && info && info->Unsubscribe) info->Unsubscribe(FUserClient, *s);
        *s = TVfcSubscription();
    }
}

void TVfaEditorUserDomain::Detach()
{
    // Must come before FUserClient is cleared: with a null client EndSubscriptions returns at
    // once, and the handlers would stay bound to this editor.
    EndSubscriptions();
    FUserClient = nullptr;
    FCoreUser = nullptr;
    TVfaEditorCatalog::Detach();
}

} // namespace Vek
