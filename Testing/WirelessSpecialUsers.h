#pragma once
// A radio panel's users through the family's generator and parser: what a
// write gives the special users a read gives back, and a special user the
// configuration lacks is written as a new configuration holds it, with no
// code; an ordinary user comes back with the name and the phone the panel
// holds for it. Model is the family's image model fixture (Generate, Parse,
// All, InTransaction), W its traits.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Application/IO.h"

namespace Vek::Testing {

template <class Model, class W>
void ExpectSpecialUsersComeBackAsWritten()
{
    using User = typename W::User;
    const auto user = [](Model& m, std::int32_t id) -> User* {
        for (User* u : m.template All<User>())
            if (u->Id == id) return u;
        return nullptr;
    };
    const std::int32_t admin = W::OrdinaryUsers + 1;
    const std::int32_t engineer = W::OrdinaryUsers + 3;
    const std::int32_t remote = W::OrdinaryUsers + 4;
    Model m;
    m.InTransaction([&] {
        User* e = user(m, engineer);
        e->AllowArm = e->AllowZonesBypass = true;
        e->AllowDisarm = false;
        m.Client->UpdateInstance(e);
        m.Client->DeleteInstance(user(m, remote));
    });
    const auto image = m.Generate();
    Model read;
    read.Parse(image);
    EXPECT_TRUE(user(read, engineer)->AllowArm);
    EXPECT_TRUE(user(read, engineer)->AllowZonesBypass);
    EXPECT_FALSE(user(read, engineer)->AllowDisarm);
    ASSERT_NE(user(read, remote), nullptr);
    EXPECT_EQ(read.Generate(), image);

    // The administrator's slot, the configuration holding none, keeps no
    // code: neither the one it had nor the default.
    m.InTransaction([&] {
        User* a = user(m, admin);
        a->Code = "123456";
        m.Client->UpdateInstance(a);
        m.Client->DeleteInstance(a);
    });
    read.Parse(m.Generate());
    ASSERT_NE(user(read, admin), nullptr);
    EXPECT_EQ(user(read, admin)->Code, "");

    // A new panel read and written back keeps every byte of its users.
    Model fresh;
    const auto factory = fresh.Generate();
    Model again;
    again.Parse(factory);
    EXPECT_EQ(again.Generate(), factory);
}

// A user the technician left without a name comes back without one, not
// with the caption a new user takes, and a read written back keeps every
// byte. A user past the places with phones comes back without one, one in
// them with its own.
template <class Model, class W>
void ExpectOrdinaryUsersComeBackWithTheirNamesAndPhones()
{
    using User = typename W::User;
    const auto user = [](Model& m, std::int32_t id) -> User* {
        for (User* u : m.template All<User>())
            if (u->Id == id) return u;
        return nullptr;
    };
    const std::int32_t unnamed = 2, named = 3, past = W::UsersWithPhones + 1;
    Model m;
    m.InTransaction([&] {
        for (std::int32_t id : {unnamed, named, past}) {
            User* u = User::Create(m.Client, m.Panel, id, id == named ? "Охрана" : "");
            u->Name = id == named ? "Охрана" : "";
            u->Code = std::to_string(111110 + id);
            m.Client->UpdateInstance(u);
        }
        user(m, named)->PhoneNumber->Number = "79001112233";
        m.Client->UpdateInstance(user(m, named)->PhoneNumber);
    });
    ASSERT_EQ(user(m, past)->PhoneNumber, nullptr);
    const auto image = m.Generate();
    Model read;
    read.Parse(image);
    for (std::int32_t id : {unnamed, named, past}) ASSERT_NE(user(read, id), nullptr) << id;
    EXPECT_EQ(user(read, unnamed)->Name, "");
    EXPECT_EQ(user(read, named)->Name, "Охрана");
    ASSERT_NE(user(read, unnamed)->PhoneNumber, nullptr);
    EXPECT_TRUE(user(read, unnamed)->PhoneNumber->HoldsNothing());
    ASSERT_NE(user(read, named)->PhoneNumber, nullptr);
    EXPECT_EQ(user(read, named)->PhoneNumber->Number, "79001112233");
    EXPECT_EQ(user(read, past)->PhoneNumber, nullptr);
    EXPECT_EQ(read.Generate(), image);
}

// What the panel keeps of every user, shown as a write gives it: the
// remote-control rights granted (the image holds them so whatever the model
// says), and a special user's name on every code page of the panel: one the
// page cannot hold is not written as the blanks the page would make of it,
// and a read keeps the caption; one it holds comes back.
template <class Model, class W>
void ExpectEveryUserShownAsTheWriteGivesIt()
{
    using User = typename W::User;
    const auto user = [](Model& m, std::int32_t id) -> User* {
        for (User* u : m.template All<User>())
            if (u->Id == id) return u;
        return nullptr;
    };
    const auto granted = [](User* u) { return u->AllowRCArm && u->AllowRCDisarm && u->AllowRCOutputManagement; };
    const std::int32_t admin = W::OrdinaryUsers + 1, second = W::OrdinaryUsers + 2;
    for (const std::uint8_t page : {0, 1, 2}) {
        SCOPED_TRACE("code page index " + std::to_string(page));
        Model m;
        for (User* u : m.template All<User>()) EXPECT_TRUE(granted(u)) << "new user " << u->Id;
        m.InTransaction([&] {
            m.Panel->CodePage = page;
            m.Client->UpdateInstance(m.Panel);
            User* ordinary = User::Create(m.Client, m.Panel, 1, "Guard");
            ordinary->AllowRCArm = ordinary->AllowRCDisarm = false;
            m.Client->UpdateInstance(ordinary);
            // A name read from a panel that held one the page has.
            user(m, second)->Name = "Admin 2";
            m.Client->UpdateInstance(user(m, second));
        });
        const auto image = m.Generate();
        Model read;
        read.Parse(image);
        ASSERT_EQ(read.Panel->CodePage, page);
        for (const std::int32_t id : {admin, second}) {
            ASSERT_NE(user(read, id), nullptr) << id;
            EXPECT_EQ(user(read, id)->Name, user(m, id)->Name) << "user " << id;
        }
        for (User* u : read.template All<User>()) EXPECT_TRUE(granted(u)) << "read user " << u->Id;
        EXPECT_EQ(read.Generate(), image);
    }
}

// A panel on page 1250 or 1252 whose special users' names were written in
// 1251 (its page changed after): the bytes are the captions' in another
// page, which this page shows as letters of its own ("Àäìèí."); a read shows
// the captions. A name that is text of the page ("Admin 2") stays.
template <class Model, class W>
void ExpectSpecialUsersNamedInAnotherPageReadAsTheirCaptions()
{
    using User = typename W::User;
    const auto user = [](Model& m, std::int32_t id) -> User* {
        for (User* u : m.template All<User>())
            if (u->Id == id) return u;
        return nullptr;
    };
    const std::vector<std::string> captions = {"Админ.", "Админ.2", "Инженер", "Удалённый", "Система"};
    const std::int32_t kept = W::OrdinaryUsers + 2;
    for (const std::uint8_t page : {0, 2}) {
        const int codePage = page == 0 ? 1250 : 1252;
        SCOPED_TRACE("code page " + std::to_string(codePage));
        Model m;
        // The generator writes what the page holds: these names' bytes are
        // exactly the captions' in 1251.
        m.InTransaction([&] {
            m.Panel->CodePage = page;
            m.Client->UpdateInstance(m.Panel);
            for (std::int32_t i = 0; i < 5; ++i) {
                User* u = user(m, W::OrdinaryUsers + 1 + i);
                ASSERT_NE(u, nullptr);
                u->Name = W::OrdinaryUsers + 1 + i == kept
                              ? std::string("Admin 2")
                              : DecodeCodePageText(codePage, EncodeCodePageText(1251, captions[std::size_t(i)]));
                m.Client->UpdateInstance(u);
            }
        });
        if (page == 2) {
            ASSERT_EQ(user(m, W::OrdinaryUsers + 1)->Name, "Àäìèí.");
        }
        Model read;
        read.Parse(m.Generate());
        for (std::int32_t i = 0; i < 5; ++i) {
            const std::int32_t id = W::OrdinaryUsers + 1 + i;
            ASSERT_NE(user(read, id), nullptr) << id;
            EXPECT_EQ(user(read, id)->Name, id == kept ? std::string("Admin 2") : captions[std::size_t(i)]) << id;
        }
    }
}

} // namespace Vek::Testing
