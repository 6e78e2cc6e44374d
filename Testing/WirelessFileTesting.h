#pragma once
// Steps the radio families' file tests share: a full panel's file broken by a
// case's edit, and the file fuzz targets' seeds.
#include <filesystem>
#include <string>
#include <vector>

#include "Testing/FuzzSeeds.h"
#include "Testing/PanelFileTesting.h"
#include "Testing/WirelessFilesSample.h"

namespace Vek::PanelFileTesting {

// The blocks of a file saved from a panel filled to its limits, with the
// edit applied.
template <class W, class TModel>
std::vector<TBlock> FullPanelBlocksBrokenBy(const TModelEdit<std::vector<TBlock>>& edit)
{
    TModel source;
    source.Edit([&] { Testing::FillWirelessPanel<W>(source.Client, source.Panel); });
    std::vector<TBlock> blocks = Blocks(source.Save());
    edit.Apply(blocks);
    return blocks;
}

// The file fuzz target's seeds: plain bodies of a new and a full panel,
// written (or checked) into the corpus.
template <class W, class TModel>
void CheckWirelessFileSeeds(const std::filesystem::path& corpus)
{
    TModel plain;
    Testing::CheckSeed(corpus, "plain_default", 1, PlainBody(plain.Save()));
    TModel full;
    full.Edit([&] { Testing::FillWirelessPanel<W>(full.Client, full.Panel); });
    Testing::CheckSeed(corpus, "plain_full", 1, PlainBody(full.Save()));
}

// A file whose SMS users code the panel could not hold (six packed digits)
// opens, the code kept and named by a validation message, which keeps it
// from the panel and from a save, as a code typed short is.
template <class TModel>
void ExpectAnSmsUsersCodeThePanelCannotHoldOpensWithAMessage()
{
    for (const char* code : {"12G456", "1234567", "12 456", "1234", ""}) {
        TModel saved;
        saved.Edit([&] {
            saved.Panel->RemoteUserCode = code;
            saved.C().UpdateInstance(saved.Panel);
        });
        TModel opened;
        ASSERT_NO_THROW(opened.Open(saved.Save())) << code;
        EXPECT_EQ(opened.Panel->RemoteUserCode, code);
        EXPECT_FALSE(opened.Messages(opened.Panel, "RemoteUserCode").empty()) << code;
    }
}

// Users renumbered: user 2 with its phone number moved to 10 (the Id editor
// now keeps a user with a phone number in the places with phones; a
// configuration made before may hold one), user 12 (no phone number) moved
// to 3. The save writes, and the newest users version keeps the number where
// it went; a file without that version drops it, as it always has.
template <class W, class TModel>
void ExpectRenumberedUsersKeepTheirPhones(std::uint16_t fileType, TBlockKey newestUsers)
{
    using User = typename W::User;
    TModel source;
    source.Edit([&] {
        User* two = User::Create(source.Client, source.Panel, 2, "Второй");
        ASSERT_NE(two->PhoneNumber, nullptr);
        two->PhoneNumber->Number = "+79001112233";
        two->PhoneNumber->SmsArmAllowed = true;
        source.C().UpdateInstance(two->PhoneNumber);
        SetThroughEditor(source.C(), two, "Id", TVfcDataAccessorOrdinal32S::FromValue(10));
        User* twelve = User::Create(source.Client, source.Panel, 12, "Двенадцатый");
        SetThroughEditor(source.C(), twelve, "Id", TVfcDataAccessorOrdinal32S::FromValue(3));
    });
    ASSERT_NE(source.User(10), nullptr);
    ASSERT_NE(source.User(3), nullptr);
    const std::vector<TBlock> blocks = Blocks(source.Save());

    TModel target;
    target.Open(Seal(blocks, fileType));
    ASSERT_NE(target.User(10), nullptr);
    ASSERT_NE(target.User(10)->PhoneNumber, nullptr);
    EXPECT_EQ(target.User(10)->PhoneNumber->Number, "+79001112233");
    EXPECT_TRUE(target.User(10)->PhoneNumber->SmsArmAllowed);
    ASSERT_NE(target.User(3), nullptr);
    EXPECT_EQ(target.User(3)->Name, "Двенадцатый");
    // Renumbered into the places with phone numbers, it has one only if the
    // renumbering gave it one.
    EXPECT_EQ(target.User(3)->PhoneNumber == nullptr, source.User(3)->PhoneNumber == nullptr);

    TModel older;
    older.Open(Seal(Without(blocks, {newestUsers}), fileType));
    ASSERT_NE(older.User(10), nullptr);
    EXPECT_TRUE(!older.User(10)->PhoneNumber || older.User(10)->PhoneNumber->Number.empty());
    EXPECT_NE(older.User(3), nullptr);
}

} // namespace Vek::PanelFileTesting
