#pragma once
// The device pane of a radio panel family, written once over the control
// panels' pane (CaPanelPane.h): the navigation is the radio panels' mode
// controller (CaWirelessController.h), a card presented to the panel while it
// registers devices is given to a user, and deleting a radio device ends the
// registration. A family's pane derives from TVfhSoCaWirelessPaneT over its
// pane data (P): what TVfhSoCaPanelPaneT asks for, with
//
//   using Controller (a TVfhSoCaWirelessController with a static Kinds()),
//   User (the family's user class: Device, Id, CardCode) and Expansion (the
//   base of its radio devices).
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

#include "Frameworks/Core/MetaContainers/InstanceFactory.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/LogSink.h"
#include "Frameworks/Core/Metadata/Catalogue.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Classes.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Application/IOController.h"
#include "Native/Conventional/Application/Wireless.h"
#include "Presentation/So/CaPanelPane.h"
#include "Presentation/So/CaWirelessController.h"

namespace Vek {

// The control panels' navigation slot of a radio pane, never used: the radio
// pane makes its own controller.
class TVfhSoCaWirelessNoPanelController : public TVfhSoCaPanelController {
public:
    using TVfhSoCaPanelController::TVfhSoCaPanelController;
    static const TVfhSoCaPanelKinds& Kinds()
    {
        static const TVfhSoCaPanelKinds none{};
        return none;
    }
};

template <class P>
struct TVfhSoCaWirelessPaneData : P {
    using Controller = TVfhSoCaWirelessNoPanelController;
};

// A card code of a source-state record: the five bytes after its flags as
// ten upper-case hexadecimal digits; empty when the record carries none.
inline std::string VfhWirelessCardCode(const TVfhNativeMcSourceState& state)
{
    if (state.Kind != 10 || !(state.Flags & TVfhNativeMcSourceState::HasAuxStates)) return {};
    std::string text;
    char digits[3];
    for (std::uint8_t byte : state.AuxStates) {
        std::snprintf(digits, sizeof digits, "%02X", byte);
        text += digits;
    }
    return text;
}

template <class P>
class TVfhSoCaWirelessPaneT : public TVfhSoCaPanelPaneT<TVfhSoCaWirelessPaneData<P>> {
    using Base = TVfhSoCaPanelPaneT<TVfhSoCaWirelessPaneData<P>>;

public:
    using Base::Base;
    using User = typename P::User;

    ~TVfhSoCaWirelessPaneT() override
    {
        // Before the base lets the store go; a pane whose making failed
        // early holds neither.
        if (this->Controller()) this->Controller()->OnSourceStates = nullptr;
        if (FExpansionDestroyed.Id != 0) VfcUnsubscribe(FExpansionDestroyed, &this->Client());
    }

    typename P::Controller& WirelessController() const
    {
        return static_cast<typename P::Controller&>(*this->ModeController());
    }

    // The controller's hook after a batch of the panel's source states was
    // applied (inside the store transaction that applied them): while the
    // panel registers devices and the users' folder is shown, each card
    // presented goes to the user who holds it, to the listed user, or to a
    // new user, whose form opens.
    void SourceStatesApplied(TVfhNativeDevice* device, std::span<const TVfhNativeMcSourceState> states)
    {
        auto* panel = this->Panel();
        if (device != panel || !panel->HasState(VfhStateRegistering)) return;
        typename P::Controller& controller = WirelessController();
        const TVfhSoCaWirelessKinds& kinds = controller.Kinds();
        if (controller.FolderTree().GetSelectedKind() != kinds.UsersKind) return;
        for (const TVfhNativeMcSourceState& state : states) {
            const std::string code = VfhWirelessCardCode(state);
            if (code.empty()) continue;
            User* user = CardHolder(code);
            if (!user) {
                auto* listed = dynamic_cast<User*>(controller.UnitList().GetSelectedInstance());
                if (listed && listed->Id >= kinds.CardUserFirst && listed->Id <= kinds.CardUserLast &&
                    listed->CardCode != code) {
                    VfcInTransaction(this->Client(), [&] {
                        listed->CardCode = code;
                        this->Client().UpdateInstance(listed);
                    });
                    continue;
                }
                user = NewCardUser(code);
                // Every user number taken: the card waits for a free one.
                if (!user) LogMessage(1, "Card " + code + " presented while registering: no user number is free");
            }
            if (user)
                VfcInTransaction(this->PresentationClient(), [&] { controller.Forms().OpenFormFor(user); });
        }
    }

protected:
    std::unique_ptr<TVpsSoModeController> CreateModeController(typename TVfhSoCaDevicePane::TModeParts& parts) override
    {
        using C = typename P::Controller;
        TVfhSoCaWirelessController::TParts own;
        TVfhSoCaWirelessController::MakeParts(*this, C::Kinds(), own);
        auto controller =
            std::make_unique<C>(*this->Application(), TVfhSoCaWirelessController::PaneFlags, C::Kinds(), this->Panel(), own);
        parts.Tree = std::move(own.Tree);
        parts.UnitList = std::move(own.UnitList);
        parts.DetailPane = std::move(own.DetailPane);
        return controller;
    }

    // Made once the pane's controller is there, with the pane's actions.
    void CreateFamilyActions() override
    {
        Base::CreateFamilyActions();
        this->Controller()->OnSourceStates = [this](TVfhNativeDevice* device,
                                                    const TVfhNativeMcEventSourceStatePublish& event) {
            SourceStatesApplied(device, event.States);
        };
        TVfcSubscriptionRequest::ForClass(P::Expansion::StaticClassInfo())
            .From(&this->Client())
            .OnState(vfcInstanceDestroyed)
            .WithOrigins(3)
            .SubscribeWithOrigins(
                TVfcNotificationHandler::template Bind<&TVfhSoCaWirelessPaneT::ExpansionDestroyed>(this),
                FExpansionDestroyed);
    }

private:
    void ExpansionDestroyed(TObject*, const TVfcNotification&) { this->StopRegisterExpansions(); }

    User* CardHolder(const std::string& code) const
    {
        for (TObject* instance : this->Client().GetInstances(User::StaticClassInfo())) {
            auto* user = static_cast<User*>(instance);
            if (user->Device == this->Panel() && VfcSameText(user->CardCode, code)) return user;
        }
        return nullptr;
    }

    // A new user of the panel holding the card; nil when the new user's
    // values are not all valid.
    User* NewCardUser(const std::string& code)
    {
        TVfcStorageCachingClient& client = this->Client();
        return VfcInTransaction(client, [&]() -> User* {
            TVfcInstanceFactory factory(&client, User::StaticClassInfo());
            factory.AddAttributeDefinition("Device", TVfcDataAccessorInstance::FromValue(this->Panel()));
            factory.Prepare();
            std::unique_ptr<TObject> made = factory.ExtractInstance();
            if (!made) return nullptr;
            auto* user = static_cast<User*>(made.get());
            user->CardCode = code;
            made.release();
            client.AddInstance(std::unique_ptr<User>(user));
            TVfcInstanceFactory::InitializeAddedInstance(&client, user);
            return user;
        });
    }

    TVfcSubscription FExpansionDestroyed;
};

} // namespace Vek
