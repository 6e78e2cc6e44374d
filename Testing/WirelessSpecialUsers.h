#pragma once
// A radio panel's special users through the family's generator and parser:
// what a write gives them a read gives back, and a special user the
// configuration lacks is written as a new configuration holds it, with no
// code. Model is
// the family's image model fixture (Generate, Parse, All, InTransaction), W
// its traits.
#include <gtest/gtest.h>

#include <cstdint>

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

} // namespace Vek::Testing
