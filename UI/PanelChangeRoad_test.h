#pragma once
// The road of a panel that changes at its own keypad while a technician
// works on its configuration, in every panel family with users: the pane's
// own jobs to the project's simulated panel on a pseudo-terminal, the
// panel's bytes changed between the read and the write as its keypad would
// change them, and the write's question answered as the technician answers
// it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Native/Ambrel/Application/Ambrel.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Application/DeviceImages.h"
#include "Native/Cordane/Application/Cordane.h"
#include "Native/Delvan/Application/Delvan.h"
#include "Native/Elvost/Application/Elvost.h"
#include "Native/Farrin/Application/Farrin.h"
#include "Native/Fennik/Application/Fennik.h"
#include "Native/Gravet/Application/Gravet.h"
#include "Native/Quendral/Application/Quendral.h"
#include "Native/Tesolin/Application/Tesolin.h"
#include "Native/Wendal/Application/Wendal.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/PaneImage.h"
#include "Testing/PaneUsers.h"
#include "Testing/RandomPaneConfiguration.h"
#include "Testing/RandomRegistration.h"
#include "UI/DeviceRoadFixture_test.h"

namespace Vek::Testing {

using TChangeBytes = std::vector<std::uint8_t>;

struct TChangeFamily {
    const char* Name;
    std::uint16_t Type;
    const ClassInfo* UserClass;
    TObject* (*NewUser)(TVfcStorageAbstractClient* client, TVfhNativeDevice* panel, std::int32_t id);
    // Its model holds the panel's whole image, the users' codes as they are.
    bool WholeImage;
    // What validation asks of a new configuration; nil: nothing.
    void (*Settle)(TVfhSoCaDevicePane& pane) = nullptr;
    // The class of its zones.
    const ClassInfo* ZoneClass = nullptr;
    // A module (a radio device where the panel enrols those) added as the
    // panel's keypad or bus adds it; nil where the family has none.
    void (*AddModule)(TVfhSoCaDevicePane& pane) = nullptr;
    // Its list of GSM phone numbers (numbered from 1, without gaps), and
    // how the list makes one.
    const ClassInfo* NumberClass = nullptr;
    TObject* (*NewNumber)(TVfcStorageAbstractClient* client, TVfhNativeDevice* panel, std::int32_t id) = nullptr;
};
template <class User>
TObject* ChangeRoadUser(TVfcStorageAbstractClient* client, TVfhNativeDevice* panel, std::int32_t id)
{
    return User::Create(client, panel, id);
}
template <class User, class Panel>
TObject* ChangeRoadRadioUser(TVfcStorageAbstractClient* client, TVfhNativeDevice* panel, std::int32_t id)
{
    return User::Create(client, static_cast<Panel*>(panel), id);
}
template <class Number>
TObject* ChangeRoadNumber(TVfcStorageAbstractClient* client, TVfhNativeDevice* panel, std::int32_t id)
{
    Number* number = client->AddInstance(std::make_unique<Number>(client, id, panel));
    number->InitializeDefaults(client);
    return number;
}
inline TObject* ChangeRoadFarrinNumber(TVfcStorageAbstractClient* client, TVfhNativeDevice* panel, std::int32_t id)
{
    auto* number = client->AddInstance(std::make_unique<TVfhFarrinPhoneNumberGsm>(client, panel, id));
    number->InitializeDefaults(client);
    return number;
}
inline TObject* ChangeRoadWendalUser(TVfcStorageAbstractClient* client, TVfhNativeDevice* panel, std::int32_t id)
{
    return TVfhWendalUser::Create(client, id, std::string(), panel);
}
// The first module of the class the panel lacks (module 1 stands on every
// new keypad panel), with the serial and version it reports.
template <class Panel, class Expansion, class T>
void ChangeRoadModule(TVfhSoCaDevicePane& pane)
{
    TVfcStorageAbstractClient& client = pane.Client();
    std::int32_t id = 1;
    for (TObject* o : client.GetInstances(T::StaticClassInfo()))
        if (auto* module = static_cast<T*>(o); module->Master == pane.Device() && module->Id >= id) id = module->Id + 1;
    VfcInTransaction(client, [&] {
        TVfhNativeDevice* module = Expansion::template Create<T>(&client, static_cast<Panel*>(pane.Device()), id);
        module->Serial = "00:0A:51:62:73:02";
        module->FirmwareVersion = 0x0104;
        client.UpdateInstance(module);
    });
}
// A radio device the panel enrolled.
inline void ChangeRoadRadioDevice(TVfhSoCaDevicePane& pane)
{
    TSeededRandom random(7);
    RegisterRandomRadioDevices(pane, random);
}

inline const std::vector<TChangeFamily>& ChangeRoadFamilies()
{
    static const std::vector<TChangeFamily> families = {
        {"Cordane", TVfhCordaneTraits::PanelTypeId, &TVfhCordaneUser::StaticClassInfo(),
         &ChangeRoadUser<TVfhCordaneUser>, false, nullptr, &TVfhCordaneZone::StaticClassInfo(),
         &ChangeRoadModule<TVfhCordane, TVfhCordaneExpansion, TVfhCordaneExpansionJorral>,
         &TVfhCordanePhoneNumberGsm::StaticClassInfo(), &ChangeRoadNumber<TVfhCordanePhoneNumberGsm>},
        {"Delvan", TVfhDelvanTraits::PanelTypeId, &TVfhDelvanUser::StaticClassInfo(), &ChangeRoadUser<TVfhDelvanUser>,
         false, nullptr, &TVfhDelvanZone::StaticClassInfo(),
         &ChangeRoadModule<TVfhDelvan, TVfhDelvanExpansion, TVfhDelvanExpansionJorral>,
         &TVfhDelvanPhoneNumberGsm::StaticClassInfo(), &ChangeRoadNumber<TVfhDelvanPhoneNumberGsm>},
        {"Wendal", TVfhWendalTraits::PanelTypeId, &TVfhWendalUser::StaticClassInfo(), &ChangeRoadWendalUser, false,
         nullptr, &TVfhWendalZone::StaticClassInfo(),
         &ChangeRoadModule<TVfhWendal, TVfhWendalExpansion, TVfhWendalExpansionKalvet>,
         &TVfhWendalPhoneNumberGsm::StaticClassInfo(), &ChangeRoadNumber<TVfhWendalPhoneNumberGsm>},
        {"Ambrel", TVfhAmbrelTraits::PanelTypeId, &TVfhAmbrelUser::StaticClassInfo(), &ChangeRoadUser<TVfhAmbrelUser>,
         false, nullptr, &TVfhAmbrelZone::StaticClassInfo(), nullptr, &TVfhAmbrelPhoneNumberGsm::StaticClassInfo(),
         &ChangeRoadNumber<TVfhAmbrelPhoneNumberGsm>},
        {"Elvost", TVfhElvostTraits::PanelTypeId, &TVfhElvostUser::StaticClassInfo(), &ChangeRoadUser<TVfhElvostUser>,
         false, nullptr, &TVfhElvostZone::StaticClassInfo(), nullptr, &TVfhElvostPhoneNumberGsm::StaticClassInfo(),
         &ChangeRoadNumber<TVfhElvostPhoneNumberGsm>},
        {"Farrin", VfhFarrin::TypeId, &TVfhFarrinUser::StaticClassInfo(), &ChangeRoadUser<TVfhFarrinUser>, false,
         nullptr, &TVfhFarrinZone::StaticClassInfo(), nullptr, &TVfhFarrinPhoneNumberGsm::StaticClassInfo(),
         &ChangeRoadFarrinNumber},
        {"Tesolin", TVfhTesolinTraits::PanelTypeId, &TVfhTesolinUser::StaticClassInfo(),
         &ChangeRoadRadioUser<TVfhTesolinUser, TVfhTesolin>, true, nullptr, &TVfhTesolinZone::StaticClassInfo(),
         &ChangeRoadRadioDevice, &TVfhTesolinPhoneNumberGsm::StaticClassInfo(),
         &ChangeRoadNumber<TVfhTesolinPhoneNumberGsm>},
        {"Fennik", TVfhFennikTraits::PanelTypeId, &TVfhFennikUser::StaticClassInfo(),
         &ChangeRoadRadioUser<TVfhFennikUser, TVfhFennik>, true, nullptr, &TVfhFennikZone::StaticClassInfo(),
         &ChangeRoadRadioDevice, &TVfhFennikPhoneNumberGsm::StaticClassInfo(),
         &ChangeRoadNumber<TVfhFennikPhoneNumberGsm>},
        {"Gravet", TVfhGravetTraits::PanelTypeId, &TVfhGravetUser::StaticClassInfo(),
         &ChangeRoadRadioUser<TVfhGravetUser, TVfhGravet>, true, &GiveGroupsAnAccount<TVfhGravetGroup>,
         &TVfhGravetZone::StaticClassInfo(), &ChangeRoadRadioDevice, &TVfhGravetPhoneNumberGsm::StaticClassInfo(),
         &ChangeRoadNumber<TVfhGravetPhoneNumberGsm>},
    };
    return families;
}

// The families with users, and the Quendral, whose model holds its whole
// image and has no users with codes and no modules.
inline const std::vector<TChangeFamily>& ChangeRoadFamiliesAndQuendral()
{
    static const std::vector<TChangeFamily> families = [] {
        std::vector<TChangeFamily> all = ChangeRoadFamilies();
        all.push_back({"Quendral", TVfhQuendralTraits::PanelTypeId, nullptr, nullptr, true, nullptr,
                       &TVfhQuendralZone::StaticClassInfo(), nullptr, &TVfhQuendralPhoneNumberGsm::StaticClassInfo(),
                       &ChangeRoadNumber<TVfhQuendralPhoneNumberGsm>});
        return all;
    }();
    return families;
}

inline void PrintTo(const TChangeFamily& family, std::ostream* out) { *out << family.Name; }

struct TChangeFamilyName {
    std::string operator()(const ::testing::TestParamInfo<TChangeFamily>& info) const { return info.param.Name; }
};

// User 1's code as the panels keep it (its digits two to a byte), and the
// code the user gives himself at the keypad.
inline constexpr const char* kChangeRoadCode = "246802";
inline const TChangeBytes kChangeRoadCodeBytes = {0x24, 0x68, 0x02};
inline constexpr const char* kChangeRoadKeypadCode = "864200";
inline const TChangeBytes kChangeRoadKeypadBytes = {0x86, 0x42, 0x00};
// The user enrolled at the keypad, and his code.
inline constexpr std::int32_t kChangeRoadEnrolled = 7;
inline constexpr const char* kChangeRoadEnrolledCode = "555500";
// The name a zone is given at the panel.
inline constexpr const char* kChangeRoadZoneName = "Склад";

// The panel's memory reads the simulated panel answered.
inline int ChangeRoadMemoryReads(const TSimulatedGildoran& panel)
{
    int reads = 0;
    for (const TChangeBytes& r : panel.Requests()) reads += r.size() > 3 && r[0] == 0x91 && r[3] == 0x0A;
    return reads;
}

// Where the bytes lie in the image (the first place), or npos.
inline std::size_t ChangeRoadWhere(const TChangeBytes& image, const TChangeBytes& bytes)
{
    const auto at = std::search(image.begin(), image.end(), bytes.begin(), bytes.end());
    return at == image.end() ? std::string::npos : std::size_t(at - image.begin());
}

inline std::string ChangeRoadHex(const TChangeBytes& image, std::size_t at, std::size_t count)
{
    std::string text;
    char byte[4];
    for (std::size_t i = at; i < at + count && i < image.size(); ++i) {
        std::snprintf(byte, sizeof byte, "%02X", image[i]);
        text += (text.empty() ? "" : " ") + std::string(byte);
    }
    return text;
}

class PanelChangeRoad : public DeviceRoadFixture, public ::testing::WithParamInterface<TChangeFamily> {
protected:
    void Drop() override
    {
        DeviceRoadFixture::Drop(Pane);
        DeviceRoadFixture::Drop(Maker);
    }
    const TChangeFamily& F() const { return GetParam(); }

    TObject* UserOf(TVfhSoCaDevicePane& pane, std::int32_t id) const
    {
        return F().UserClass ? PaneUser(pane, *F().UserClass, id) : nullptr;
    }
    void SetCode(TVfhSoCaDevicePane& pane, std::int32_t id, const std::string& code) const
    {
        GivePaneUserCode(pane, *F().UserClass, F().NewUser, id, code);
    }
    static TChangeBytes ImageOf(TVfhSoCaDevicePane& pane)
    {
        const TVfcByteDynArray image = TPaneImage::Of(pane);
        return {image.begin(), image.end()};
    }
    // The pane's first zone of the family, or null.
    TObject* FirstZone(TVfhSoCaDevicePane& pane) const
    {
        TVfhNativeDeviceItem* first = nullptr;
        for (TObject* o : pane.Client().GetInstances(*F().ZoneClass))
            if (auto* zone = static_cast<TVfhNativeDeviceItem*>(o);
                zone->Device == pane.Device() && (!first || zone->Id < first->Id))
                first = zone;
        return first;
    }
    // An attribute set as an editor sets it.
    static void SetAttribute(TVfhSoCaDevicePane& pane, TObject* o, const char* name, const TVfcDataContainer& value)
    {
        TVfcStorageAbstractClient& client = pane.Client();
        VfcInTransaction(client, [&] {
            TVfcMetadataAttribute* a = client.Catalogue().GetMetadata(o)->GetAttributeByName(name);
            TVfcDataContainer container = a->EmptyValue();
            container = value;
            a->SetValue(&client, o, container);
        });
    }
    // The attribute a zone's name is kept in; null where zones have none.
    const TVfcMetadataAttribute* ZoneNameAttribute(TVfhSoCaDevicePane& pane) const
    {
        const TVfcMetadataClass* zone = pane.Client().Catalogue().GetMetadataByInstanceClass(F().ZoneClass);
        TVfcMetadataAttribute* a = nullptr;
        for (const char* name : {"Name", "Caption"})
            if (zone->TryGetAttributeByName(name, a)) return a;
        return nullptr;
    }
    bool HasZoneNames()
    {
        std::unique_ptr<TVfhSoCaDevicePane> probe = NewPane(F().Type);
        const bool has = ZoneNameAttribute(*probe) != nullptr;
        DeviceRoadFixture::Drop(probe);
        return has;
    }
    void NameFirstZone(TVfhSoCaDevicePane& pane, const std::string& name) const
    {
        const TVfcMetadataAttribute* a = ZoneNameAttribute(pane);
        if (!a) return;
        TObject* zone = FirstZone(pane);
        ASSERT_NE(zone, nullptr) << "a new configuration of " << F().Name << " holds no zone";
        SetAttribute(pane, zone, a->Name().c_str(), TVfcDataAccessorString::FromValue(name));
    }

    // What a panel changes at its own keypad (or its bus) between the
    // configuration's base and the write.
    enum TKeypadChange : unsigned {
        CodeChanged = 1,    // user 1 gives himself another code
        UserEnrolled = 2,   // a user enrolled with a code of his own
        ZoneRenamed = 4,    // a zone's name, where zones have one
        ModuleAdded = 8,    // a module (a radio device) added
        EveryChange = 15,
    };
    // What the technician changes in the pane meanwhile: user 2's code and
    // the panel's account, fields none of the keypad's changes touch.
    static constexpr const char* kTechnicianCode = "975310";
    static constexpr std::uint16_t kTechnicianAccount = 0x2345;

    // The configuration the panel holds first (an account, users 1 and 2
    // with codes), made in the maker pane.
    void MakeHeld(TVfhSoCaDevicePane& maker) const
    {
        if (F().Settle) F().Settle(maker);
        // A remote image is saved only with an account.
        VfcInTransaction(maker.Client(), [&] {
            maker.Device()->Account = 0x1234;
            maker.Client().UpdateInstance(maker.Device());
        });
        if (!F().UserClass) return;
        SetCode(maker, 1, kChangeRoadCode);
        SetCode(maker, 2, "135791");
    }
    void ApplyKeypad(TVfhSoCaDevicePane& pane, unsigned changes) const
    {
        if (changes & CodeChanged) SetCode(pane, 1, kChangeRoadKeypadCode);
        if (changes & UserEnrolled) SetCode(pane, kChangeRoadEnrolled, kChangeRoadEnrolledCode);
        if (changes & ZoneRenamed) NameFirstZone(pane, kChangeRoadZoneName);
        if ((changes & ModuleAdded) && F().AddModule) F().AddModule(pane);
    }
    void ApplyTechnician(TVfhSoCaDevicePane& pane) const
    {
        SetCode(pane, 2, kTechnicianCode);
        VfcInTransaction(pane.Client(), [&] {
            pane.Device()->Account = kTechnicianAccount;
            pane.Client().UpdateInstance(pane.Device());
        });
    }
    // The image the panel holds after the keypad's changes (and, with
    // `technician`, the technician's edits over them too).
    TChangeBytes Image(unsigned changes, bool technician = false)
    {
        return Generated(Edits(changes, technician), nullptr);
    }

    // The same configuration written over a panel holding `panel`: what it
    // does not hold stays the panel's (the bytes no editor shows, a
    // module's serial), the rest is the configuration's.
    TChangeBytes ImageOver(unsigned changes, bool technician, const TChangeBytes& panel)
    {
        return Generated(Edits(changes, technician), &panel);
    }

    // What a configuration made and then changed by `change` (after the
    // held one) generates: alone, or over a panel holding `panel` (what the
    // configuration does not hold stays the panel's there).
    using TPaneChange = std::function<void(TVfhSoCaDevicePane&)>;
    TChangeBytes ImageMade(const TPaneChange& change) { return Generated(change, nullptr); }
    TChangeBytes ImageMadeOver(const TPaneChange& change, const TChangeBytes& panel)
    {
        return Generated(change, &panel);
    }
    TPaneChange Edits(unsigned changes, bool technician) const
    {
        return [this, changes, technician](TVfhSoCaDevicePane& maker) {
            ApplyKeypad(maker, changes);
            if (technician) ApplyTechnician(maker);
        };
    }
    TChangeBytes Generated(const TPaneChange& change, const TChangeBytes* panel)
    {
        DeviceRoadFixture::Drop(Maker);
        Maker = NewPane(F().Type);
        MakeHeld(*Maker);
        if (change) change(*Maker);
        EXPECT_EQ(TRandomPaneConfiguration::Messages(*Maker), "");
        TVfhNativeDevice* device = Maker->Device();
        if (panel) {
            TVfhPanelIdentity identity;
            identity.TypeId = device->TypeId;
            identity.Serial = "00:00:00:00:00:63";
            identity.Connection = VfhNextConnectionNumber();
            VfhDevicePanelConnected(device, identity);
            VfhRememberDeviceImage(device, *panel);
        }
        TChangeBytes image = ImageOf(*Maker);
        if (panel) VfhDevicePanelDisconnected(device);
        DeviceRoadFixture::Drop(Maker);
        return image;
    }

    // The pane's zone numbered `id`, or null.
    TObject* ZoneOf(TVfhSoCaDevicePane& pane, std::int32_t id) const
    {
        for (TObject* o : pane.Client().GetInstances(*F().ZoneClass))
            if (auto* zone = static_cast<TVfhNativeDeviceItem*>(o); zone->Device == pane.Device() && zone->Id == id)
                return zone;
        return nullptr;
    }
    void NameZone(TVfhSoCaDevicePane& pane, std::int32_t id, const std::string& name) const
    {
        const TVfcMetadataAttribute* a = ZoneNameAttribute(pane);
        ASSERT_NE(a, nullptr);
        TObject* zone = ZoneOf(pane, id);
        ASSERT_NE(zone, nullptr) << F().Name << " holds no zone " << id;
        SetAttribute(pane, zone, a->Name().c_str(), TVfcDataAccessorString::FromValue(name));
    }
    // The pane's GSM phone number `id`, or null.
    TObject* NumberOf(TVfhSoCaDevicePane& pane, std::int32_t id) const
    {
        for (TObject* o : pane.Client().GetInstances(*F().NumberClass))
            if (auto* number = static_cast<TVfhNativeDeviceItem*>(o); number->Device == pane.Device() && number->Id == id)
                return number;
        return nullptr;
    }
    // Number `id` given its digits, made first where the list lacks it.
    void SetNumber(TVfhSoCaDevicePane& pane, std::int32_t id, const std::string& digits) const
    {
        TVfcStorageAbstractClient& client = pane.Client();
        TObject* number = NumberOf(pane, id);
        if (!number) number = VfcInTransaction(client, [&] { return F().NewNumber(&client, pane.Device(), id); });
        SetAttribute(pane, number, "Number", TVfcDataAccessorString::FromValue(digits));
        // A family that takes numbers in the international form alone.
        if (digits.starts_with('8') && TRandomPaneConfiguration::Messages(pane).find(".Number:") != std::string::npos)
            SetAttribute(pane, number, "Number", TVfcDataAccessorString::FromValue("+7" + digits.substr(1)));
    }
    // An item deleted as the list's remove tool deletes it.
    static void DeleteItem(TVfhSoCaDevicePane& pane, TObject* item)
    {
        ASSERT_NE(item, nullptr);
        VfcInTransaction(pane.Client(), [&] { pane.Client().DeleteInstance(item); });
    }

    std::unique_ptr<TDeviceRoadLine> LineHolding(const TChangeBytes& image)
    {
        TDevicePaneDescriptor entry;
        EXPECT_TRUE(TVfhSoDevicePaneFactory::Instance()->FindByDeviceType(F().Type, entry)) << F().Type;
        std::unique_ptr<TDeviceRoadLine> line = Steps().MakeLine(entry, false);
        if (line) line->PanelLine->Panel.SetImage(image);
        return line;
    }

    // The write's question while it waits for its answer.
    TVfpDialogConfirmation* WriteQuestion()
    {
        for (TObject* o : Renderer.GetInstances(TVfpDialogExecuteEvent::StaticClassInfo()))
            if (auto* box = dynamic_cast<TVfpDialogConfirmation*>(static_cast<TVfpDialogExecuteEvent*>(o)->Sender);
                box && (box->Message.find("Записать настройки?") != std::string::npos ||
                        box->Message.find("Оставить изменения, сделанные на приборе?") != std::string::npos))
                return box;
        return nullptr;
    }
    void Answer(TVfpDialogConfirmation* question, std::uint8_t answer)
    {
        for (TObject* o : Renderer.GetInstances(TVfpDialogExecuteEvent::StaticClassInfo()))
            if (static_cast<TVfpDialogExecuteEvent*>(o)->Sender == question)
                VfcInTransaction(Renderer, [&] { Renderer.DeleteInstance(o); });
        VfcInTransaction(Renderer, [&] {
            Renderer.AddInstance(std::make_unique<TVfpDialogResultEvent>(question, answer, nullptr));
        });
        Pump.PumpUntil([] { return false; }, std::chrono::milliseconds(200));
    }
    // The answer the question offers first (Enter gives it).
    static std::uint8_t DefaultAnswer(const TVfpDialogConfirmation& question)
    {
        switch (question.DefaultButton) {
        case vfpDefaultYes: return vfpResultYes;
        case vfpDefaultNo: return vfpResultNo;
        default: return vfpResultCancelled;
        }
    }
    // "Записать" pressed: the question it asks, or null once it ended without one.
    TVfpDialogConfirmation* PressWrite()
    {
        TRoadJobHeard heard(*Pane);
        Steps().Press(Pane->WriteAction());
        EXPECT_TRUE(Pump.PumpUntil([&] { return WriteQuestion() != nullptr || heard.Ended; }, std::chrono::seconds(60)))
            << Pane->StatusText();
        if (TVfpDialogConfirmation* question = WriteQuestion()) return question;
        EXPECT_TRUE(Pump.PumpUntil([&] { return !TDeviceRoad::Has(*Pane, TVfhSoCaDevicePane::StateBusy); },
                                   std::chrono::seconds(60)));
        return nullptr;
    }
    void WaitIdle()
    {
        ASSERT_TRUE(Pump.PumpUntil([&] { return !TDeviceRoad::Has(*Pane, TVfhSoCaDevicePane::StateBusy); },
                                   std::chrono::seconds(60)))
            << Pane->StatusText();
    }
    // The write ended well: sent, or nothing to send (the panel held every
    // byte it would have sent).
    bool Written() const
    {
        const std::string status = Pane->StatusText();
        return status.rfind("Настройки записаны в устройство", 0) == 0 ||
               status.rfind("Изменений нет: запись не требуется", 0) == 0;
    }
    // The users the last question took as changed on the panel.
    std::vector<std::int32_t> ChangedOnPanel() const
    {
        std::vector<std::int32_t> ids;
        if (const TVfhDeviceWriteNotes* notes = VfhDeviceWriteNotes(Pane->Device()))
            for (const TVfhUserChange& change : notes->Users)
                if (change.ChangedOnPanel) ids.push_back(std::int32_t(change.Record));
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    std::unique_ptr<TVfhSoCaDevicePane> Pane;
    std::unique_ptr<TVfhSoCaDevicePane> Maker;
};

} // namespace Vek::Testing
