#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "Frameworks/Application/Classes/Catalogs.h"
#include "Frameworks/Application/Classes/Objects.h"
#include "Frameworks/Core/MetaContainers/User.h"

namespace Vek {

class TVfaPerson : public TVfaObject {
    VEK_CLASS_IN(TVfaPerson, TVfaObject, "Vek.Application.Classes.Users")
public:
    std::string CellularPhone;
    std::string Description;
    std::string Email;
    std::string FirstName;
    std::string HomePhone;
    std::string LastName;
    std::string MiddleNames;
    std::string WorkPhone;

    // "Last, First Middle", each separator only between two non-empty parts.
    std::string GetFullName() const;
    std::string ToString() const override { return GetFullName(); }

    // Whole addresses of letters, digits, ".", "_" and "-" on both sides of "@".
    static constexpr const char* EmailMask = "(\\d|[A-Z]|[a-z]|\\.|_|-)+@(\\d|[A-Z]|[a-z]|\\.|_|-)+";

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

private:
    static void RegisterAttributes(TVfcMetadataClass* metaClass);
    void ReadFullName(TObject* client, TVfcDataContainer& value);
};

class TVfaShortCutList : public TVfaDomainObject {
    VEK_CLASS_IN(TVfaShortCutList, TVfaDomainObject, "Vek.Application.Classes.Users")
public:
    explicit TVfaShortCutList(std::string caption = {}) : TVfaDomainObject(std::move(caption)) { ApplyDefaultCaption(); }
    std::string GetDefaultCaption() const override { return "Шаблон комбинаций клавиш"; }

    bool Default = false;

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

private:
    static void RegisterAttributes(TVfcMetadataClass* metaClass);
    void InitializeInstance(TObject* client, bool added);
};

class TVfaShortCut : public TVfaDomainObject {
    VEK_CLASS_IN(TVfaShortCut, TVfaDomainObject, "Vek.Application.Classes.Users")
public:
    TVfaShortCut() = default;
    TVfaShortCut(TVfaShortCutList* list, std::string caption, std::int32_t shortCutId, std::string shortCut)
        : TVfaDomainObject(std::move(caption)), List(list), ShortCut(std::move(shortCut)), ShortCutId(shortCutId)
    {
    }

    TVfaShortCutList* List = nullptr;
    std::string ShortCut;
    std::int32_t ShortCutId = 0;

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

private:
    static void RegisterAttributes(TVfcMetadataClass* metaClass);
    static void ValidateShortCut(TObject* client, TObject* instance, std::string& text);
    static TVfcEditor* NoEditor(TObject*, TObject*, TObject*, const TVfcMetadataAttribute*) { return nullptr; }
};

// An account of the application: a person with a login, a password digest
// and the store's core user that stands for it.
class TVfaUser : public TVfaPerson {
    VEK_CLASS_IN(TVfaUser, TVfaPerson, "Vek.Application.Classes.Users")
public:
    std::uint8_t AuthenticationType = 0;
    TVfcUser* CoreUser = nullptr;
    std::string Login;
    bool LoginAllowed = false;
    // The digest made by EncodePassword.
    std::string Password;
    TVfaShortCutList* ShortCutList = nullptr;

    std::string ToString() const override;
    bool IsInDomain(TObject* userDomain) const override;

    // 32 upper-case hexadecimal digits of the MD5 of the password's UTF-16LE
    // bytes (at most 255 characters), with the character count as two
    // upper-case hexadecimal digits inserted after the ninth: 34 characters.
    static std::string EncodePassword(std::string_view password);
    // The validation message of a stored password text; empty when valid.
    static std::string ValidatePasswordText(std::string_view text);
    // Whether the client's current user may edit the login, the login
    // permission and the shortcut list of the user.
    static bool CanEdit(TObject* client, const TVfaUser* user);

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

private:
    static void RegisterAttributes(TVfcMetadataClass* metaClass);
    void InitializeInstance(TObject* client, bool added);
    void InstanceDeleted(TObject* client);
    static void ValidateLogin(TObject* client, TObject* instance, std::string& text);
    static void ValidatePassword(TObject* client, TObject* instance, std::string& text);
    void ReadDomain(TObject* client, TVfcDataContainer& value);
    void WriteDomain(TObject* client, const TVfcDataContainer& value);
    static TVfcEditor* LoginEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
    static TVfcEditor* LoginAllowedEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
    static TVfcEditor* ShortCutListEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
    static TVfcEditor* DomainEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
};

// The domains a user may be given: the items of the first user-domain
// catalogue of the store, with the empty choice, when every privilege bit of
// the user's core user lies within the process's privilege mask; otherwise
// the empty choice alone. Follows the core user: a change rebinds, its
// destruction detaches the editor.
class TVfaEditorUserDomain : public TVfaEditorCatalog {
    VEK_CLASS_IN(TVfaEditorUserDomain, TVfaEditorCatalog, "Vek.Application.Classes.Users")
public:
    TVfaEditorUserDomain(TObject* client, TVfcUser* coreUser);
    ~TVfaEditorUserDomain() override;

    void Detach() override;

private:
    TVfaCatalog* ChooseCatalog() const;
    void OnCoreUserChanged(TObject* sender, const TVfcNotification& notification);
    void OnCoreUserDestroyed(TObject* sender, const TVfcNotification& notification);
    void EndSubscriptions();

    TVfcUser* FCoreUser;
    TObject* FUserClient;
    TVfcSubscription FChanged;
    TVfcSubscription FDestroyed;
};

} // namespace Vek
