#pragma once
// A radio panel's model with its image generator and parser at hand, for the
// radio families' image and job tests: the family's fixture derives from it
// and adds the models it builds.
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "Application/IO.h"
#include "Testing/WirelessPanelModel.h"

namespace Vek::Testing {

template <class W, void (*Register)(TVfcMetadataCatalogue&),
          void (*Generator)(TVfcStorageAbstractClient*, typename W::Panel*, std::span<std::uint8_t>),
          void (*Parser)(TVfcStorageAbstractClient*, typename W::Panel*, std::span<const std::uint8_t>),
          std::uint32_t Size>
class TWirelessImageModel : public TWirelessPanelModel<W, Register> {
public:
    using TImage = std::vector<std::uint8_t>;
    explicit TWirelessImageModel(bool caching = false) : TWirelessPanelModel<W, Register>(caching) {}

    TImage Generate()
    {
        TImage image(Size);
        Generator(this->Client, this->Panel, image);
        return image;
    }
    void Parse(const TImage& image)
    {
        this->InTransaction([&] { Parser(this->Client, this->Panel, image); });
    }
    // The image read into this empty model comes back byte for byte and with
    // nothing skipped; a second read reuses every object but the group links
    // (rebuilt from the masters bits) and still comes back byte for byte.
    void ExpectReadBackTwice(const TImage& image)
    {
        Parse(image);
        EXPECT_EQ(Generate(), image);
        EXPECT_EQ(this->M.Messages(), std::vector<std::string>{});
        auto objects = [&] {
            std::set<TObject*> all;
            for (TObject* o : this->Client->GetInstances(TObject::StaticClassInfo()))
                if (!o->InheritsFrom(W::GroupsLinkage::StaticClassInfo())) all.insert(o);
            return all;
        };
        const std::set<TObject*> before = objects();
        Parse(image);
        EXPECT_EQ(objects(), before);
        EXPECT_EQ(Generate(), image);
    }
    // Output n of a radio device or of the panel.
    typename W::Output* OutputOf(const TVfhNativeDevice* device, std::int32_t n)
    {
        return this->template Item<typename W::Output>(device, n);
    }
    // What a rich model of every radio family holds besides its own parts:
    // users 1, 3 and 7 with codes, one with a lower-case card code, with
    // phones; a call-back and a GSM number; SIM 1's split texts; the servers,
    // the delivery, the firmware address and the panel's settings. Inside a
    // transaction; the users are returned for their family's lists.
    std::vector<typename W::User*> FillRichShared()
    {
        auto* c = this->Client;
        auto* panel = this->Panel;
        std::vector<typename W::User*> users;
        for (std::int32_t id : {1, 3, 7}) {
            auto* user = W::User::Create(c, panel, id);
            // A name the panel's code page below holds.
            user->Name = "User " + std::to_string(id);
            user->Code = "1" + std::to_string(id) + "2345";
            user->CardCode = id == 3 ? "00a1b2c3d4" : "";
            user->AllowZonesBypass = id == 7;
            if (user->PhoneNumber) {
                user->PhoneNumber->Number = "+7901234567" + std::to_string(id);
                user->PhoneNumber->SmsArmAllowed = true;
                user->PhoneNumber->AlarmCallBreak = id == 1;
                c->UpdateInstance(user->PhoneNumber);
            }
            c->UpdateInstance(user);
            users.push_back(user);
        }
        auto* callback = c->AddInstance(TVfhNativeDeviceItem::Create<typename W::PhoneNumberCallback>(c, 1, panel));
        callback->Number = "+79011112233";
        callback->CallType = 2;
        c->UpdateInstance(callback);
        auto* gsm = c->AddInstance(TVfhNativeDeviceItem::Create<typename W::PhoneNumberGsm>(c, 3, panel));
        gsm->Number = "+790111122334";
        gsm->SameOperator = true;
        c->UpdateInstance(gsm);
        auto* sim = panel->CommunicatorGsm->Sim1;
        sim->Login = "abcdefghijklmnop";
        sim->Password = "secret";
        sim->AccessPoint = "internet";
        c->UpdateInstance(sim);
        panel->CommunicatorGsm->ServerName1 = "srv.example";
        panel->CommunicatorGsm->ServerAddress2 = 0x01020304;
        panel->CommunicatorGsm->InternetProtocol = 1;
        c->UpdateInstance(panel->CommunicatorGsm);
        panel->EventsDelivery->AlarmProtocol = 1;
        panel->EventsDelivery->NonAlarmProtocol = 2;
        panel->EventsDelivery->AlarmEventStartedWithSms = true;
        c->UpdateInstance(panel->EventsDelivery);
        panel->FirmwareUpdateUrl = "ftp://user:pw@host.example:2121/dir/fw.bin";
        panel->Account = 1234;
        panel->CodePage = 2;
        panel->PowerCheckMode = 2;
        panel->SmsLanguage = 3;
        c->UpdateInstance(panel);
        // The radio outputs' own names ("Реле 2") are Cyrillic, which the
        // page set above (1252) has not: they are given Latin ones.
        for (TObject* o : c->GetInstances(W::Output::StaticClassInfo())) {
            auto* output = static_cast<typename W::Output*>(o);
            // (A Cyrillic letter's UTF-8 begins with 0xD0 or 0xD1.)
            if (output->Name.find_first_of("\xD0\xD1") != std::string::npos) {
                output->Name = "Out " + std::to_string(output->Id);
                c->UpdateInstance(output);
            }
        }
        // The groups' and zones' names keep what the page holds of them
        // ("Зона 1" is "1"), as the panel keeps them: nothing is left for
        // the page's message to name.
        const auto keep = [&]<class T>(T*) {
            for (TObject* o : c->GetInstances(T::StaticClassInfo())) {
                auto* item = static_cast<T*>(o);
                const std::string kept = DecodeCodePageText(1252, EncodeCodePageText(1252, item->Name));
                if (kept == item->Name) continue;
                item->Name = kept;
                c->UpdateInstance(item);
            }
        };
        keep(static_cast<typename W::Group*>(nullptr));
        keep(static_cast<typename W::Zone*>(nullptr));
        return users;
    }

    // The panel's radio device of class T and number id.
    template <class T>
    T* Expansion(std::int32_t id)
    {
        for (T* device : this->template All<T>())
            if (device->Master == this->Panel && device->Id == id) return device;
        return nullptr;
    }
};

} // namespace Vek::Testing
