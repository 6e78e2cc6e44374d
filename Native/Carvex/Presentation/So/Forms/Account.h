#pragma once
// The form of a main account of the Carvex receiver: its card, its additional
// accounts and its description (unit
// Vek.Hardware.Native.Carvex.Presentation.So.Forms.Account).
#include <cstdint>
#include <memory>
#include <string>

#include "Frameworks/PresentationServer/Forms.h"

namespace Vek {

class TVfcStorageAbstractClient;
class TVpsTooledGrid;

class TVfhCarvexSoFormAccount : public TVpsForm {
    VEK_CLASS_IN(TVfhCarvexSoFormAccount, TVpsForm, "Vek.Hardware.Native.Carvex.Presentation.So.Forms.Account")
public:
    enum : std::int32_t {
        Bar = 19100,
        AccountItem = 19101,
        AdditionalItem = 19102,
        DescriptionItem = 19103,
        AccountGrid = 19104,
        AdditionalGrid = 19105,
    };

    static constexpr const char* SDeleteHint =
        "Удалить аккаунт из конфигурации. Из приемника он будет удален при записи настроек (\"Записать\")";
    // Once deleted the form says so too, where the technician looks after
    // the click, not in a hint he may never hover.
    static constexpr const char* SDeletedNotice =
        "Аккаунт удален из конфигурации. В приемнике он останется до записи настроек (\"Записать\")";

    // Caller's presentation transaction; anything but a main account is a
    // programming error.
    TVfhCarvexSoFormAccount(TVpsFormManager& manager, std::uint8_t mode, TObject* account);

    TVpsTooledGrid* Additional() const noexcept { return FAdditional; }
    // The delete tool's work: a stored account leaves the configuration at
    // once, as from the list, once the user agreed; a new one, never
    // applied, leaves the form.
    void DeleteAccount();
    // The delete tool's question for a stored account, naming it as the list does.
    std::string DeleteQuestion() const;

    std::string DeletedNotice() const override { return SDeletedNotice; }

protected:
    void ReleaseContent() override;

private:
    void OnDelete(TObject*);

    TVpsTooledGrid* FAdditional = nullptr;
    // What the delete question's answer finds of the form: nil once it is released.
    std::shared_ptr<TVfhCarvexSoFormAccount*> FSelf = std::make_shared<TVfhCarvexSoFormAccount*>(this);
};

} // namespace Vek
