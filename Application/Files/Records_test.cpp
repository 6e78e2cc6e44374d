// Records declared as field tables: each form written and read back, code
// tables, held values, owner paths, and stepping over a record.
#include "Application/Files/Records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "Frameworks/Core/Metadata/Attributes.h"
#include "Testing/DeviceModelStore.h"

namespace Vek {
namespace {

// Test item holding the kinds of value the field tables carry: a boolean, integers of 16 and 8
// bits, a string and two references. The members start at fixed defaults, so a test sees at once
// what a read assigned.
class TRecordItem : public TVfhNativeDeviceItem {
    VEK_CLASS(TRecordItem, TVfhNativeDeviceItem)
public:
    using TVfhNativeDeviceItem::TVfhNativeDeviceItem;
    bool Enabled = true;
    std::uint16_t Port = 0;
    std::uint8_t Kind = 0;
    std::string Name;
    TRecordItem* Other = nullptr;
    TRecordItem* Child = nullptr;
    // Counts runs of WriteKind, which lets a test tell a code assigned through the setter from one
    // stored straight into Kind.
    int KindWrites = 0;

    void WriteKind(TObject*, const TVfcDataContainer& value)
    {
        Kind = static_cast<std::uint8_t>(value.ToInteger());
        ++KindWrites;
    }

    static void RegisterAttributes(TVfcMetadataClass* c)
    {
        // The names given here are what the field tables look up, as in VfhWord32("Port"). An
        // owner path such as "Child" goes through a reference attribute of that name.
        VfcAttribute<&TRecordItem::Enabled>(*c, "Enabled", "Включен");
        VfcAttribute<&TRecordItem::Port>(*c, "Port", "Порт");
        // The second template argument makes WriteKind the setter, so a write through the
        // attribute raises KindWrites while a direct one does not.
        VfcAttribute<&TRecordItem::Kind, &TRecordItem::WriteKind>(*c, "Kind", "Вид");
        VfcAttribute<&TRecordItem::Name>(*c, "Name", "Название");
        VfcAttribute<&TRecordItem::Other>(*c, "Other", "Другой", {.Reference = vfcRefClear});
        VfcAttribute<&TRecordItem::Child>(*c, "Child", "Вложенный", {.Reference = vfcRefClear});
    }
    static void RegisterMetadata(TVfcMetadataCatalogue& catalogue)
    {
        TVfcMetadataClass::Create(catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(),
                                  StaticClassInfo(), 0)
            ->Caption = "Запись";
    }
};

// A link from one item to another.
class TRecordLink : public TVfaObject {
    VEK_CLASS(TRecordLink, TVfaObject)
public:
    TRecordLink() = default;
    TRecordLink(TRecordItem* from, TRecordItem* to) : From(from), To(to) {}
    TRecordItem* From = nullptr;
    TRecordItem* To = nullptr;

    static void RegisterAttributes(TVfcMetadataClass* c)
    {
        VfcAttribute<&TRecordLink::From>(*c, "From", "Откуда", {.Reference = vfcRefClear});
        VfcAttribute<&TRecordLink::To>(*c, "To", "Куда", {.Reference = vfcRefClear});
    }
};

// Passed to the fixture's store, which needs the metadata of both classes before a test adds
// instances of them.
void RegisterRecordClasses(TVfcMetadataCatalogue& catalogue)
{
    TRecordItem::RegisterMetadata(catalogue);
    const auto attributes = TVfcMetadataRegistrationEvent::FromFunction<&TRecordLink::RegisterAttributes>();
    TVfcMetadataClass::Create(catalogue, attributes, TRecordLink::StaticClassInfo(), 0)->Caption = "Связь";
}

// A block that only lends its read primitives to the records.
class TRecordBlock : public TVfhCaFileBlock {
    VEK_CLASS(TRecordBlock, TVfhCaFileBlock)
public:
    using TVfhCaFileBlock::TVfhCaFileBlock;
    using TVfhCaFileBlock::GetClient;

protected:
    void WriteBody(TVfhCaFileBytes&, size_t&) override {}
    // With an empty body, Block.Read just sets FReadEnd, the limit the read primitives check
    // against. That is how the tests open a byte range for a record read without a surrounding
    // block.
    void ReadBody(const TVfhCaFileBytes&, size_t&, size_t) override {}
};

// Indexed by the attribute's value, giving the byte in the file: value 2 is written as 9.
constexpr std::int16_t kCodes[] = {0, 5, 9};
// The inverse, indexed by the file's byte: 5 gives 1 and 9 gives 2. An entry of -1 marks a byte
// inside the table that has no value.
constexpr std::int16_t kValues[] = {0, -1, -1, -1, -1, 1, -1, -1, -1, 2};
constexpr TVfhCaFileCodeTable kKinds{kCodes, kValues};
// The third argument is the value for bytes past the end of kValues. Without it, as in kKinds,
// such a byte is refused.
constexpr TVfhCaFileCodeTable kKindsOrZero{kCodes, kValues, 0};

class FileRecords : public ::testing::Test {
public:
    FileRecords()
    {
        Model.InTransaction([&] {
            // Ids 1 and 2 are the numbers the key fields hold in the tests' byte lists. Item
            // refers to Child through both references, while Child's own references stay null.
            Item = Model.Client.AddInstance(std::make_unique<TRecordItem>(&Model.Client, 1, "", Device));
            Child = Model.Client.AddInstance(std::make_unique<TRecordItem>(&Model.Client, 2, "", Device));
            Item->Child = Child;
            Item->Other = Child;
        });
    }

    // Reads a record into the item inside a transaction; the bytes must all be read.
    std::vector<TVfcDataContainer> Read(const TVfhCaFileBytes& bytes, TVfhCaFileFields fields)
    {
        // Collects what the table's key and held fields read, as these are handed back instead of
        // being assigned.
        std::vector<TVfcDataContainer> held;
        Model.InTransaction([&] {
            size_t at = 0;
            Block.Read(bytes, at, bytes.size());  // only sets the end of what may be read
            at = 0;
            TVfhCaFileRecord(Block, Model.Client).Read(Item, fields, bytes, at, &held);
            EXPECT_EQ(at, bytes.size());
        });
        return held;
    }
    TVfhCaFileBytes Write(TVfhCaFileFields fields)
    {
        TVfhCaFileBytes bytes;
        size_t at = 0;
        TVfhCaFileRecord(Block, Model.Client).Write(Item, fields, bytes, at);
        // The write primitives grow the buffer by doubling, so the surplus past the last written
        // byte is cut off before comparing.
        bytes.resize(at);
        return bytes;
    }

    // Declaration order matters from here on: Device is added to Model, Context refers to both,
    // and Block refers to Context. The constructor body runs after them and fills Item and Child.
    Testing::TDeviceModelStore Model{true, &RegisterRecordClasses};
    TVfhNativeDevice* Device = Model.Add(TVfhNativeDevice::Create(&Model.Client, 9102));
    TVfhCaFileModelContext Context{Model.Client, *Device};
    TRecordBlock Block{Context};
    TRecordItem* Item = nullptr;
    TRecordItem* Child = nullptr;
};

TEST_F(FileRecords, EachFormIsWrittenAsTheFileHoldsIt)
{
    Model.InTransaction([&] {
        Item->Enabled = false;
        Item->Port = 30001;
        Item->Kind = 2;
        Item->Name = "Я";
        Child->Port = 0x0102;
    });
    const TVfhCaFileField fields[] = {VfhFlag("Enabled"),   VfhWord32("Port"),    VfhCode("Kind", kKinds, false),
                                      VfhReserved(7),       VfhKey("Other"),      VfhDropped("Name"),
                                      VfhField("Port", "Child")};
    // False is 2; 30001 is 0x7531, so 31 75 00 00; Kind 2 is code 9; the reserved byte is 7; Other
    // is Child's Id 2. The dropped Name is still written, as a count of 1 and the unit 0x042F.
    // Child's Port 0x0102 ends the record, low byte first.
    EXPECT_EQ(Write(fields),
              (TVfhCaFileBytes{2, 0x31, 0x75, 0, 0, 9, 7, 2, 0, 0, 0, 1, 0, 0, 0, 0x2F, 0x04, 0x02, 0x01}));
    Model.InTransaction([&] { Item->Other = nullptr; });
    // The subspan picks the VfhKey("Other") field alone; a null reference is written as key 0.
    EXPECT_EQ(Write(std::span(fields).subspan(4, 1)), (TVfhCaFileBytes{0, 0, 0, 0}));
}

TEST_F(FileRecords, ReadingAssignsThroughTheSetterOrIntoTheFieldAndHandsBackHeldValues)
{
    // Flag bytes: only 1 is true. The port is the low half of the int32.
    const TVfhCaFileField flag[] = {VfhFlag("Enabled")};
    for (auto [byte, expected] : {std::pair{1, true}, {2, false}, {0, false}, {255, false}}) {
        Read({static_cast<std::uint8_t>(byte)}, flag);
        EXPECT_EQ(Item->Enabled, expected) << byte;
    }
    const TVfhCaFileField port[] = {VfhWord32("Port")};
    // The bytes make 0x12347531, whose low 16 bits are 0x7531, or 30001. The upper half is let go
    // without an error.
    Read({0x31, 0x75, 0x34, 0x12}, port);
    EXPECT_EQ(Item->Port, 30001);

    // A code goes through the attribute's setter unless direct; one without a
    // value leaves the attribute alone.
    const TVfhCaFileField kind[] = {VfhCode("Kind", kKinds, false)};
    Read({9}, kind);
    EXPECT_EQ(Item->Kind, 2);
    EXPECT_EQ(Item->KindWrites, 1);
    // Byte 3 lies inside the table but maps to -1, so neither the value nor the setter count
    // moves.
    Read({3}, kind);
    EXPECT_EQ(Item->Kind, 2);
    EXPECT_EQ(Item->KindWrites, 1);
    const TVfhCaFileField direct[] = {VfhCode("Kind", kKindsOrZero, true)};
    Read({5}, direct);
    EXPECT_EQ(Item->Kind, 1);
    Read({200}, direct);  // past the table: its Beyond value
    EXPECT_EQ(Item->Kind, 0);
    EXPECT_EQ(Item->KindWrites, 1);
    // 10 is the first byte past the ten entries of kValues, and kKinds has no value for that case.
    EXPECT_THROW(Read({10}, kind), EVfhCaFileUnknownFormat);

    // Keys and held fields come back in table order and change nothing;
    // dropped and reserved fields are read past.
    const TVfhCaFileField held[] = {VfhKey("Other"), VfhReserved(), VfhFieldHeld("Port", "Child"),
                                    VfhDropped("Enabled"), VfhField("Name")};
    // Key 7, one reserved byte, 0x3039 or 12345 for Child's Port, then 1 for the dropped flag. The
    // name follows as a counted string.
    TVfhCaFileBytes bytes{7, 0, 0, 0, 0xEE, 0x39, 0x30, 1};
    size_t at = bytes.size();
    TVfhCaFileBlock::WriteString(bytes, at, "Имя");
    bytes.resize(at);
    // The dropped byte is 1, so starting from false would reveal an assignment that should not
    // happen.
    Item->Enabled = false;
    const std::vector<TVfcDataContainer> values = Read(bytes, held);
    ASSERT_EQ(values.size(), 2u);
    // 7 is the Id of neither item, which shows that a key comes back as a plain number without
    // being looked up.
    EXPECT_EQ(values[0].ToInteger(), 7);
    EXPECT_EQ(values[1].ToInteger(), 12345);
    EXPECT_EQ(Child->Port, 0);
    EXPECT_FALSE(Item->Enabled);
    EXPECT_EQ(Item->Name, "Имя");
}

TEST_F(FileRecords, AnOwnerPathThatEndsNowhereRefusesAndSkippingReadsAWholeRecord)
{
    // Item's Child is set but that child's own Child is null, so the path has no object to hold
    // the Port.
    const TVfhCaFileField owned[] = {VfhField("Port", "Child.Child")};
    EXPECT_THROW(Read({1, 0}, owned), EVfhCaFileUnknownFormat);
    const TVfhCaFileField reached[] = {VfhField("Port", "Child")};
    Read({0x34, 0x12}, reached);
    EXPECT_EQ(Child->Port, 0x1234);

    const TVfhCaFileField fields[] = {VfhFlag("Enabled"), VfhWord32("Port"), VfhCode("Kind", kKinds, false),
                                      VfhReserved(),      VfhKey("Other"),   VfhField("Name")};
    Model.InTransaction([&] { Item->Name = "Длинное имя"; });
    const TVfhCaFileBytes bytes = Write(fields);
    size_t at = 0;
    Block.Read(bytes, at, bytes.size());
    at = 0;
    // Skip gets a class in place of an instance, so it can measure a record whose object does not
    // exist. Here that is 37 bytes: 11 before the name, then a count and 11 units of two bytes.
    TVfhCaFileRecord(Block, Model.Client).Skip(TRecordItem::StaticClassInfo(), fields, bytes, at);
    EXPECT_EQ(at, bytes.size());
    // A record cut short is a malformed file.
    const TVfhCaFileBytes cut(bytes.begin(), bytes.end() - 1);
    at = 0;
    Block.Read(cut, at, cut.size());
    at = 0;
    EXPECT_THROW(TVfhCaFileRecord(Block, Model.Client).Skip(TRecordItem::StaticClassInfo(), fields, cut, at),
                 EVfhCaFileUnknownFormat);
}

// A block of a record per item of the device the file names by Id: Port and
// Name after the Id.
class TItemsBlock : public TVfhCaFileBlockRecordsOf<TVfhCaFileBlockCycle, TRecordItem> {
    VEK_CLASS(TItemsBlock, TVfhCaFileBlockCycle)
public:
    using TVfhCaFileBlockRecordsOf::TVfhCaFileBlockRecordsOf;
    using TVfhCaFileBlockCycle::WriteBody;
    bool Skips = false;

protected:
    TVfhCaFileFields GetFields() const override
    {
        // Static storage keeps the table alive after GetFields has returned.
        static constexpr TVfhCaFileField fields[] = {VfhField("Port"), VfhField("Name")};
        return fields;
    }
    bool Has(TRecordItem* item) const override { return item->Device == &GetDevice(); }
    bool SkipsMissing() const override { return Skips; }
};

TEST_F(FileRecords, ARecordPerObjectIsReadIntoTheObjectItNamesAndAMissingOneRefusesOrIsSteppedOver)
{
    Model.InTransaction([&] {
        Item->Port = 0x1234;
        Item->Name = "Вход";
        Child->Port = 7;
    });
    TItemsBlock items{Context};
    TVfhCaFileBytes bytes;
    size_t end = 0;
    items.WriteBody(bytes, end);
    bytes.resize(end);
    // Two records of Id, Port and name count take 10 bytes apiece. The four units of Item's name
    // add 8, and Child's name is empty, giving 28.
    ASSERT_EQ(bytes.size(), 2 * (4 + 2 + 4) + 2 * 4);
    EXPECT_EQ(bytes[0], 1);   // Id order
    EXPECT_EQ(bytes[18], 2);  // past 4 + 2 + 4 + 4 * 2 bytes

    const auto readInto = [&](const TVfhCaFileBytes& body) {
        Model.InTransaction([&] {
            size_t at = 0;
            items.Read(body, at, body.size());
            EXPECT_EQ(at, body.size());
        });
    };
    Model.InTransaction([&] {
        Item->Port = 0;
        Item->Name.clear();
        Child->Port = 0;
    });
    readInto(bytes);
    EXPECT_EQ(Item->Port, 0x1234);
    EXPECT_EQ(Item->Name, "Вход");
    EXPECT_EQ(Child->Port, 7);

    // The second record names an object the device does not have.
    TVfhCaFileBytes missing = bytes;
    // Offset 18 is the low byte of the second record's Id, so that record now names item 5.
    missing[18] = 5;
    Model.InTransaction([&] { Item->Port = 0; });
    EXPECT_THROW(readInto(missing), EVfhCaFileUnknownFormat);
    items.Skips = true;
    Model.InTransaction([&] { Child->Port = 0; });
    // With skipping on, the whole body must still be consumed, as readInto checks; the first
    // record is assigned and the second leaves Child's Port at 0.
    readInto(missing);
    EXPECT_EQ(Item->Port, 0x1234);
    EXPECT_EQ(Child->Port, 0);
}

// The links from the device's items to its items, replaced by the file's.
class TLinksBlock
    : public TVfhCaFileBlockLinks<TVfhCaFileBlockCycleWithReplace, TRecordLink, TRecordItem, TRecordItem> {
    VEK_CLASS(TLinksBlock, TVfhCaFileBlockCycleWithReplace)
public:
    using TVfhCaFileBlockLinks::TVfhCaFileBlockLinks;
    using TVfhCaFileBlockCycle::WriteBody;

protected:
    TVfhCaFileFields GetLinkFields() const override
    {
        static constexpr TVfhCaFileField fields[] = {VfhKey("From"), VfhKey("To")};
        return fields;
    }
    bool HasFrom(TRecordItem* item) const override { return item->Device == &GetDevice(); }
    bool HasTo(TRecordItem* item) const override { return item->Device == &GetDevice(); }
};

TEST_F(FileRecords, LinksAreTheDevicesAndARecordNamingAnObjectItDoesNotHaveIsDropped)
{
    TVfhNativeDevice* other = Model.Add(TVfhNativeDevice::Create(&Model.Client, 9102));
    TRecordItem* stranger = nullptr;
    Model.InTransaction([&] {
        stranger = Model.Client.AddInstance(std::make_unique<TRecordItem>(&Model.Client, 3, "", other));
        Model.Client.AddInstance(std::make_unique<TRecordLink>(Item, Child));
        // This link ends in the device's item but starts in another device, so it is neither
        // written nor removed by the block.
        Model.Client.AddInstance(std::make_unique<TRecordLink>(stranger, Item));
    });
    TLinksBlock links{Context};
    TVfhCaFileBytes bytes;
    size_t end = 0;
    links.WriteBody(bytes, end);
    bytes.resize(end);
    EXPECT_EQ(bytes, (TVfhCaFileBytes{1, 0, 0, 0, 2, 0, 0, 0}));

    // Child to item, item to the other device's item, a missing item to item.
    const TVfhCaFileBytes body{2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 9, 0, 0, 0, 1, 0, 0, 0};
    Model.InTransaction([&] {
        size_t at = 0;
        // Reading first deletes the device's own link from Item to Child. Of the three records, 2
        // to 1 is kept, 1 to 3 fails HasTo and 9 to 1 names no item.
        links.Read(body, at, body.size());
        EXPECT_EQ(at, body.size());
    });
    std::vector<std::pair<TRecordItem*, TRecordItem*>> read;
    for (TObject* o : Model.Client.GetInstances(TRecordLink::StaticClassInfo()))
        read.emplace_back(static_cast<TRecordLink*>(o)->From, static_cast<TRecordLink*>(o)->To);
    // One link comes from the file and the other is the stranger's, which the replacement left
    // alone.
    EXPECT_EQ(read.size(), 2u);
    EXPECT_NE(std::find(read.begin(), read.end(), std::make_pair(Child, Item)), read.end());
    EXPECT_NE(std::find(read.begin(), read.end(), std::make_pair(stranger, Item)), read.end());
}

} // namespace
} // namespace Vek
