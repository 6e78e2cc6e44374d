#include "Frameworks/Core/MetaContainers/AttributeEditors.h"

#include <gtest/gtest.h>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Testing/StoreModel.h"

namespace Vek {
namespace {

using Testing::TTestItem;

// Only the items of one group take part.
class TGroupExclusive : public TVfcEditorIntegerAttributeExclusive {
public:
    using TVfcEditorIntegerAttributeExclusive::TVfcEditorIntegerAttributeExclusive;
    bool AcceptInstance(TObject* instance) override
    {
        return static_cast<TTestItem*>(instance)->Group == static_cast<TTestItem*>(Instance())->Group;
    }
};

class ExclusiveEditor : public ::testing::Test {
public:
    TTestItem* Add(std::int32_t value)
    {
        return VfcInTransaction(Client, [&] { return Client.AddInstance(Testing::MakeItem("i", value)); });
    }
    void Set(TTestItem* item, std::int32_t value)
    {
        VfcInTransaction(Client, [&] {
            item->Value = value;
            Client.UpdateInstance(item);
        });
    }
    std::vector<std::int32_t> Allowed(TVfcEditorIntegerLine& editor, std::int32_t from = -2, std::int32_t to = 12)
    {
        std::vector<std::int32_t> values;
        for (std::int32_t v = from; v <= to; ++v)
            if (editor.Line.Contains(v)) values.push_back(v);
        return values;
    }
    void OnModify(TVfcEditor*) { ++Modifications; }
    const TVfcMetadataAttribute& ValueAttribute() const
    {
        return *Store.Catalogue().GetMetadataByInstanceClass(&TTestItem::StaticClassInfo())->GetAttributeByName("Value");
    }

    TVfcStorage Store{Testing::MakeTestCatalogue()};
    TVfcStorageClient Client{Store};
    int Modifications = 0;
};

TEST_F(ExclusiveEditor, OffersTheRangeWithoutTheValuesOthersUseAndFollowsTheStore)
{
    TTestItem* edited = Add(3);
    Add(2);
    TTestItem* five = Add(5);
    TVfcAutoRef<TVfcEditorIntegerAttributeExclusive> editor(
        TVfcEditorIntegerAttributeExclusive::Create(&Client, edited, ValueAttribute(), 1, 8));
    EXPECT_EQ(Allowed(*editor), (std::vector<std::int32_t>{1, 3, 4, 6, 7, 8}));
    std::string error;
    editor->Validate(TVfcDataAccessorOrdinal32S::FromValue(3), error);  // its own value stays allowed
    EXPECT_EQ(error, "");
    editor->Validate(TVfcDataAccessorOrdinal32S::FromValue(5), error);
    EXPECT_EQ(error, "Значение поля выходит за границы");

    editor->AddModifyHandler(TVfcEditorModifyEvent::Bind<&ExclusiveEditor::OnModify>(this));
    Set(five, 6);
    EXPECT_EQ(Modifications, 1);
    EXPECT_EQ(Allowed(*editor), (std::vector<std::int32_t>{1, 3, 4, 5, 7, 8}));

    TTestItem* late = Add(1);
    EXPECT_EQ(Allowed(*editor), (std::vector<std::int32_t>{3, 4, 5, 7, 8}));
    Set(edited, 4);  // the edited instance never counts
    EXPECT_EQ(Allowed(*editor), (std::vector<std::int32_t>{3, 4, 5, 7, 8}));

    VfcInTransaction(Client, [&] { Client.DeleteInstance(five); });
    EXPECT_EQ(Allowed(*editor), (std::vector<std::int32_t>{3, 4, 5, 6, 7, 8}));
    Set(late, 20);  // out of range: 1 comes back, 20 never appears
    EXPECT_EQ(Allowed(*editor, -2, 30), (std::vector<std::int32_t>{1, 3, 4, 5, 6, 7, 8}));
    VfcInTransaction(Client, [&] { Client.DeleteInstance(late); });
    EXPECT_EQ(Allowed(*editor, -2, 30), (std::vector<std::int32_t>{1, 3, 4, 5, 6, 7, 8}));
    editor->Detach();
}

TEST_F(ExclusiveEditor, AValueTwoOthersShareStaysForbiddenUntilBothLeaveIt)
{
    TTestItem* edited = Add(0);
    TTestItem* a = Add(5);
    TTestItem* b = Add(5);
    TVfcAutoRef<TVfcEditorIntegerAttributeExclusive> editor(
        TVfcEditorIntegerAttributeExclusive::Create(&Client, edited, ValueAttribute(), 1, 8));
    Set(a, 6);
    EXPECT_FALSE(editor->Line.Contains(5));
    VfcInTransaction(Client, [&] { Client.DeleteInstance(b); });
    EXPECT_TRUE(editor->Line.Contains(5));
    editor->Refresh(nullptr);
    EXPECT_EQ(Allowed(*editor), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 7, 8}));
    editor->Detach();
    Set(a, 7);  // detached: no longer listening
    EXPECT_FALSE(editor->Line.Contains(1));
}

TEST_F(ExclusiveEditor, ASubclassCountsOnlyTheInstancesItAccepts)
{
    auto groups = VfcInTransaction(Client, [&] {
        return std::pair{Client.AddInstance(std::make_unique<Testing::TTestGroup>()),
                         Client.AddInstance(std::make_unique<Testing::TTestGroup>())};
    });
    auto addIn = [&](Testing::TTestGroup* group, std::int32_t value) {
        return VfcInTransaction(Client, [&] {
            auto item = Testing::MakeItem("i", value);
            item->Group = group;
            return Client.AddInstance(std::move(item));
        });
    };
    TTestItem* edited = addIn(groups.first, 0);
    addIn(groups.first, 1);
    TTestItem* other = addIn(groups.second, 2);
    TVfcAutoRef<TGroupExclusive> editor(
        TVfcEditorIntegerAttributeExclusive::Create<TGroupExclusive>(&Client, edited, ValueAttribute(), 1, 4));
    EXPECT_EQ(Allowed(*editor), (std::vector<std::int32_t>{2, 3, 4}));
    VfcInTransaction(Client, [&] {
        other->Group = groups.first;
        Client.UpdateInstance(other);
    });
    EXPECT_EQ(Allowed(*editor), (std::vector<std::int32_t>{3, 4}));
    VfcInTransaction(Client, [&] {
        other->Group = groups.second;
        Client.UpdateInstance(other);
    });
    EXPECT_EQ(Allowed(*editor), (std::vector<std::int32_t>{2, 3, 4}));
    editor->Detach();
}

} // namespace
} // namespace Vek
