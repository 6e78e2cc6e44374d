// Blocks that address the device model by attribute name, over a real store.
#include "Application/Files/Template.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Frameworks/Core/Rtl/ByteOrder.h"
#include "Frameworks/Core/Rtl/Ordering.h"
#include "Testing/DeviceModelStore.h"
#include "Testing/ModelFingerprint.h"
#include "Testing/RefusedFileTesting.h"

namespace Vek {
namespace {

// Blocks are registered per device type, so the device each TPane creates and the registrations in
// RegisterModelBlocks have to share this value.
constexpr uint16_t ModelType = 9101;

// A device item with one attribute of each value kind a file stores.
class TTimer : public TVfhNativeDeviceItem {
    VEK_CLASS(TTimer, TVfhNativeDeviceItem)
public:
    using TVfhNativeDeviceItem::TVfhNativeDeviceItem;
    TVfcDuration Delay;
    double Stamp = 0;
    std::int8_t Offset = 0;
    bool Enabled = false;
    std::uint64_t Big = 0;
    std::string Note;

    // The quoted names are what WriteAttribute and ReadAttribute are given through
    // TimerAttributes, so renaming one means changing both places. Caption is in that list but not
    // registered here, as it is not a field this class declares.
    static void RegisterAttributes(TVfcMetadataClass* c)
    {
        TVfcMetadataAttribute::CreateDuration(*c, "Delay", TVfcMetadataAttributeAccessorField<&TTimer::Delay>::Create());
        TVfcMetadataAttribute::Create(*c, "Stamp", TVfcMetadataAttributeAccessorField<&TTimer::Stamp>::Create(),
                                      TVfcDataAccessorDateTime::Class());
        TVfcMetadataAttribute::Create(*c, "Offset", TVfcMetadataAttributeAccessorField<&TTimer::Offset>::Create(),
                                      TVfcDataAccessorOrdinal8S::Class());
        TVfcMetadataAttribute::CreateBoolean(*c, "Enabled", TVfcMetadataAttributeAccessorField<&TTimer::Enabled>::Create());
        TVfcMetadataAttribute::Create(*c, "Big", TVfcMetadataAttributeAccessorField<&TTimer::Big>::Create(),
                                      TVfcDataAccessorOrdinal64U::Class());
        TVfcMetadataAttribute::Create(*c, "Note", TVfcMetadataAttributeAccessorField<&TTimer::Note>::Create(),
                                      TVfcDataAccessorString::Class());
    }
    static void RegisterMetadata(TVfcMetadataCatalogue& catalogue)
    {
        TVfcMetadataClass::Create(catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(),
                                  StaticClassInfo(), 0)
            ->Caption = "Таймер";
    }
};

// This order is the layout of a timer record after its number. Writing and reading both walk the
// array, which keeps them in step. Note stands first so that a long string can force the buffer to
// grow early; moving it would break the offsets computed in the long string test.
const char* const TimerAttributes[] = {"Note", "Delay", "Stamp", "Offset", "Enabled", "Big", "Caption"};

// Plain block with a fixed sequence of fields and no record loop. It works on the device itself,
// so reading overwrites the device's own values and creates no object.
class TSettingsBlock : public TVfhCaFileBlock {
    VEK_CLASS(TSettingsBlock, TVfhCaFileBlock)
public:
    using TVfhCaFileBlock::TVfhCaFileBlock;

protected:
    // Nothing in the body names its fields, so ReadBody must take the same four in the same order:
    // account, firmware version, serial, then a second address.
    void WriteBody(TVfhCaFileBytes& buffer, size_t& position) override
    {
        WriteAttribute(&GetDevice(), "Account", buffer, position);
        WriteAttribute(&GetDevice(), "FirmwareVersion", buffer, position);
        WriteMacAddress(buffer, position, GetDevice().Serial);
        WriteMacAddressOrAllOnes(buffer, position, "");
    }
    void ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t) override
    {
        ReadAttribute(&GetDevice(), "Account", bytes, position);
        ReadAttribute(&GetDevice(), "FirmwareVersion", bytes, position);
        GetDevice().Serial = ReadMacAddress(bytes, position);
        // The second address has no place in the model, but it is still read so that the position
        // passes over it, and its all-ones form is checked on the way.
        EXPECT_EQ(ReadMacAddress(bytes, position), "FF:FF:FF:FF:FF:FF");
    }
};

// Timers of the device in number order, found by number when read.
class TTimersBlock : public TVfhCaFileBlockCycle {
    VEK_CLASS(TTimersBlock, TVfhCaFileBlockCycle)
public:
    using TVfhCaFileBlockCycle::TVfhCaFileBlockCycle;

protected:
    // Selects every TTimer by class and leaves the filter as it was passed in. Ordering by Id
    // makes the record order independent of the order in which timers were added.
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*&, std::string& order) override
    {
        instanceClass = &TTimer::StaticClassInfo();
        order = "Id";
    }
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override
    {
        // The number goes ahead of the attributes because ReadRecord needs it to find or create
        // the timer before it has an object to read them into.
        WriteInteger(buffer, position, static_cast<TTimer*>(instance)->Id);
        for (const char* name : TimerAttributes) WriteAttribute(instance, name, buffer, position);
    }
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override
    {
        const int32_t id = ReadInteger(bytes, position);
        // The search runs through all timers without stopping, so if two shared a number the later
        // one would be filled. A timer whose number is not in the file is not touched by this
        // method.
        TTimer* timer = nullptr;
        for (TObject* o : GetClient().GetInstances(TTimer::StaticClassInfo()))
            if (static_cast<TTimer*>(o)->Id == id) timer = static_cast<TTimer*>(o);
        // A number the store lacks gets a new timer under this device. Its caption need not be
        // known yet, since Caption is among the attributes read next.
        if (!timer) timer = GetClient().AddInstance(std::make_unique<TTimer>(&GetClient(), id, "", &GetDevice()));
        for (const char* name : TimerAttributes) ReadAttribute(timer, name, bytes, position);
    }
};

// Phone numbers replaced by those of the file.
class TPhonesBlock : public TVfhCaFileBlockCycleWithReplace {
    VEK_CLASS(TPhonesBlock, TVfhCaFileBlockCycleWithReplace)
public:
    using TVfhCaFileBlockCycleWithReplace::TVfhCaFileBlockCycleWithReplace;

protected:
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*&, std::string& order) override
    {
        instanceClass = &TVfhNativeDevicePhoneNumber::StaticClassInfo();
        order = "Id";
    }
    // Id is written as an ordinary attribute here, unlike in the timers block: a phone record is
    // never matched to an existing object, so nothing has to be known before one is created.
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override
    {
        WriteAttribute(instance, "Id", buffer, position);
        WriteAttribute(instance, "Number", buffer, position);
    }
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override
    {
        // Each record makes a new object. The number 0 and the caption are only starting values:
        // Id is replaced by the next read, while the caption is not stored in the record and
        // stays.
        auto* phone = GetClient().AddInstance(
            std::make_unique<TVfhNativeDevicePhoneNumber>(&GetClient(), 0, "Тел.", &GetDevice()));
        ReadAttribute(phone, "Id", bytes, position);
        ReadAttribute(phone, "Number", bytes, position);
    }
};

void RegisterModelBlocks()
{
    // The fixture's constructor runs for each test, but registering the same id, type and version
    // again raises an assertion. The static initializer runs the registrations a single time per
    // process.
    static const bool once = [] {
        TVfhCaFile::RegisterBlock<TSettingsBlock>(27, ModelType, 1);
        TVfhCaFile::RegisterBlock<TTimersBlock>(24, ModelType, 1);
        TVfhCaFile::RegisterBlock<TPhonesBlock>(28, ModelType, 1);
        return true;
    }();
    (void)once;
}

class FileBlocksOverAStore : public ::testing::Test {
public:
    FileBlocksOverAStore() { RegisterModelBlocks(); }

    // One store with a device and its file context. The member order matters: Device is created
    // from Model, and Context refers to both, so each must be initialised after the ones it uses.
    // Tests build two panes to move a file from one store to another.
    struct TPane {
        Testing::TDeviceModelStore Model{true, [](TVfcMetadataCatalogue& c) { TTimer::RegisterMetadata(c); }};
        TVfhNativeDevice* Device = Model.Add(TVfhNativeDevice::Create(&Model.Client, ModelType));
        TVfhCaFileModelContext Context{Model.Client, *Device};
        std::vector<TTimer*> Timers() { return Sorted<TTimer>(); }
        std::vector<TVfhNativeDevicePhoneNumber*> Phones() { return Sorted<TVfhNativeDevicePhoneNumber>(); }
        // Sorts by Id so that tests can compare by index and pair objects of two stores without
        // relying on the order GetInstances returns.
        template <class T>
        std::vector<T*> Sorted()
        {
            std::vector<T*> all;
            for (TObject* o : Model.Client.GetInstances(T::StaticClassInfo())) all.push_back(static_cast<T*>(o));
            VfcSortById(all);
            return all;
        }
    };
};

TEST_F(FileBlocksOverAStore, AConfigurationWrittenReadsBackEqual)
{
    TPane source;
    source.Model.InTransaction([&] {
        source.Device->Account = 0xBEEF;
        source.Device->FirmwareVersion = 0x0305;
        source.Device->Serial = "00:0C:18:AB:01:FF";
        // The fields above were assigned directly, so the store is told of the change here.
        source.Model.Client.UpdateInstance(source.Device);
        // Added in reverse, so the ascending order in the file has to come from the block's
        // selection and not from insertion.
        for (int id : {2, 1}) {
            auto timer = std::make_unique<TTimer>(&source.Model.Client, id, "", source.Device);
            // 90 seconds as a fraction of a day, the unit in which a file stores durations.
            timer->Delay = TVfcDuration::FromDays(90.0 / 86400, true);
            // Gives 45124.25 and 45125.25. Both are exact in binary, so the doubles can be
            // compared for equality after the round trip.
            timer->Stamp = 45123.25 + id;
            timer->Offset = -5;
            timer->Enabled = true;
            // The top and the bottom bit are both set. A detour through a double, which holds 53
            // significant bits, would lose the final 1.
            timer->Big = 0x8000000000000001ull;
            // Covers both ends: an empty note, and one with Cyrillic, a symbol and an emoji that
            // takes two UTF-16 units.
            timer->Note = id == 1 ? std::string("Проверка ✓ 😀") : std::string();
            timer->Caption = "Таймер №" + std::to_string(id);
            source.Model.Client.AddInstance(std::move(timer));
        }
        for (int id = 1; id <= 2; ++id) {
            auto phone = std::make_unique<TVfhNativeDevicePhoneNumber>(&source.Model.Client, id, "", source.Device);
            phone->Number = "+7900123456" + std::to_string(id);
            source.Model.Client.AddInstance(std::move(phone));
        }
    });
    TVfhCaFileBytes file;
    TVfhCaFileWriter::WriteToBytes(source.Context, file);

    TPane target;
    target.Model.InTransaction([&] {  // three old numbers the file replaces
        for (int id = 1; id <= 3; ++id)
            target.Model.Client.AddInstance(
                std::make_unique<TVfhNativeDevicePhoneNumber>(&target.Model.Client, id, "", target.Device));
    });
    // No transaction is opened around this call, unlike the direct block.Read calls in the later
    // tests; ReadInto works through the context.
    TVfhCaFileReader(file).ReadInto(target.Context);

    EXPECT_FALSE(target.Device->Default);
    EXPECT_EQ(target.Device->Account, 0xBEEF);
    EXPECT_EQ(target.Device->FirmwareVersion, 0x0305);
    EXPECT_EQ(target.Device->Serial, "00:0C:18:AB:01:FF");
    const auto timers = target.Timers(), original = source.Timers();
    // Stops the test here on a mismatch, because the loop indexes both lists by the size of the
    // first.
    ASSERT_EQ(timers.size(), 2u);
    for (size_t i = 0; i < timers.size(); ++i) {
        EXPECT_EQ(timers[i]->Id, original[i]->Id);
        EXPECT_EQ(timers[i]->Delay.ToDays(), original[i]->Delay.ToDays());
        EXPECT_EQ(timers[i]->Stamp, original[i]->Stamp);
        EXPECT_EQ(timers[i]->Offset, -5);
        EXPECT_TRUE(timers[i]->Enabled);
        EXPECT_EQ(timers[i]->Big, 0x8000000000000001ull);
        EXPECT_EQ(timers[i]->Note, original[i]->Note);
        EXPECT_EQ(timers[i]->Caption, original[i]->Caption);
    }
    const auto phones = target.Phones();
    // Two and not three: old number 3 has no counterpart in the file, so it would still be here if
    // the block only updated matches.
    ASSERT_EQ(phones.size(), 2u);
    EXPECT_EQ(phones[0]->Number, "+79001234561");
    // Shows that the Id attribute replaced the 0 the object was created with.
    EXPECT_EQ(phones[1]->Id, 2);
    EXPECT_EQ(phones[1]->Number, "+79001234562");
}

TEST_F(FileBlocksOverAStore, ALongFirstStringGrowsTheBufferAndADurationIsStoredInDays)
{
    TPane pane;
    TTimer* timer = pane.Model.InTransaction([&] {
        auto t = std::make_unique<TTimer>(&pane.Model.Client, 1, "", pane.Device);
        t->Note = std::string(3000, 'x');
        t->Delay = TVfcDuration::FromDays(90.0 / 86400, true);
        return pane.Model.Client.AddInstance(std::move(t));
    });
    TTimersBlock block(pane.Context);
    // The note must end at 64 + 16 + 4 + 4 + 6000 = 6088. From 2048 the buffer doubles to 4096 and
    // then to 8192, and the few fields after the note still fit.
    TVfhCaFileBytes buffer(2048, 0);
    size_t position = 64;
    block.Write(buffer, position);
    EXPECT_EQ(buffer.size(), 8192u);
    // Header, the number, then the note: count and UTF-16 units.
    EXPECT_EQ(LoadLE32(&buffer[64 + 16 + 4]), 3000u);
    // Start 64, block header 16, timer number 4, character count 4, then 3000 units of two bytes:
    // 6088, where Delay follows Note.
    const size_t delayAt = 64 + 16 + 4 + 4 + 6000;
    double days = 0;
    // The eight bytes are loaded as a little-endian integer and their bits copied into a double,
    // which avoids reading the buffer through a mistyped pointer.
    const uint64_t raw = LoadLE64(&buffer[delayAt]);
    std::memcpy(&days, &raw, sizeof days);
    EXPECT_EQ(days, 90.0 / 86400);

    // Clears the value so that the checks below can only pass on what was read from the buffer.
    // The timer itself stays, and the record finds it by number 1.
    pane.Model.InTransaction([&] { timer->Delay = TVfcDuration(); });
    // Read takes the body alone: it starts past the 16-byte header, and the length is what remains
    // up to the end of the write.
    size_t at = 64 + 16;
    pane.Model.InTransaction([&] { block.Read(buffer, at, position - at); });
    EXPECT_EQ(timer->Delay.ToDays(), 90.0 / 86400);
    // The day fraction comes back as a count of 90, not merely as an equal length of time.
    EXPECT_EQ(timer->Delay.Count, 90);
    // Reading consumed exactly what was written.
    EXPECT_EQ(at, position);
}

TEST_F(FileBlocksOverAStore, ATruncatedBodyIsRefusedAndTheStoreKept)
{
    TPane pane;
    pane.Model.InTransaction([&] {
        pane.Model.Client.AddInstance(std::make_unique<TTimer>(&pane.Model.Client, 1, "Первый", pane.Device));
    });
    TTimersBlock block(pane.Context);
    TVfhCaFileBytes buffer(64, 0);
    size_t position = 0;
    block.Write(buffer, position);
    // Three body lengths that end too early: 1 is inside the four-byte number, 9 is one byte into
    // Delay after the number and the empty note's count, and position - 17 is the whole body less
    // its last byte, since the header takes 16. The last one fails only after the earlier
    // attributes were read into the timer.
    for (size_t cut : {size_t(1), size_t(9), position - 17}) {
        SCOPED_TRACE(cut);
        // Reset for each cut, since Read moves the position it is given.
        size_t at = 16;
        EXPECT_THROW(pane.Model.InTransaction([&] { block.Read(buffer, at, cut); }), EVfhCaFileUnknownFormat);
        EXPECT_EQ(pane.Timers().size(), 1u);
        EXPECT_EQ(pane.Timers()[0]->Caption, "Первый");
    }
    // An empty selection is a block of length 0.
    TPhonesBlock phones(pane.Context);
    TVfhCaFileBytes empty(64, 0);
    size_t end = 0;
    phones.Write(empty, end);
    EXPECT_EQ(end, 16u);
    EXPECT_EQ(LoadLE32(&empty[8]), 0u);
}

// The blocks write fields straight into the device and the timers and never
// tell the store; a file whose last block raises partway must still leave
// every stored value of every object as it was.
TEST_F(FileBlocksOverAStore, AFileRefusedPartwayUndoesWhatItsBlocksWroteUntold)
{
    TPane source;
    source.Model.InTransaction([&] {
        source.Device->Account = 0xBEEF;
        source.Device->Serial = "00:0C:18:AB:01:FF";
        source.Model.Client.UpdateInstance(source.Device);
        // The file holds timers 1 to 3 while the target has 1 and 2, so reading it both overwrites
        // existing timers and adds one. Undoing it has to cover both, as well as the replaced
        // phone.
        for (int id = 1; id <= 3; ++id) {
            auto timer = std::make_unique<TTimer>(&source.Model.Client, id, "Таймер", source.Device);
            timer->Note = "из файла";
            timer->Enabled = true;
            timer->Big = 77;
            source.Model.Client.AddInstance(std::move(timer));
            source.Model.Client.AddInstance(std::make_unique<TVfhNativeDevicePhoneNumber>(
                &source.Model.Client, id, "", source.Device));
        }
    });
    TVfhCaFileBytes file;
    TVfhCaFileWriter::WriteToBytes(source.Context, file);

    TPane target;
    target.Model.InTransaction([&] {
        target.Device->Account = 0x0101;
        target.Model.Client.UpdateInstance(target.Device);
        for (int id : {1, 2}) {
            auto timer = std::make_unique<TTimer>(&target.Model.Client, id, "Свой", target.Device);
            timer->Note = "свой";
            target.Model.Client.AddInstance(std::move(timer));
        }
        target.Model.Client.AddInstance(
            std::make_unique<TVfhNativeDevicePhoneNumber>(&target.Model.Client, 5, "", target.Device));
    });
    // Taken from the target before any cut file is read, so it holds the target's own values.
    TVfhCaFileBytes reset;
    TVfhCaFileWriter::WriteToBytes(target.Context, reset);

    // The plain blocks of the settings (account first), then the timers
    // and the phones, each cut short as the file's last block.
    const Testing::TCutFilesResult result = Testing::ExpectCutFilesRefusedWhole(
        target.Model.Client, [&](const TVfhCaFileBytes& f) { TVfhCaFileReader(f).ReadInto(target.Context); }, file,
        ModelType, reset);
    // A lower bound, so that the test cannot pass with hardly any file having been refused.
    EXPECT_GE(result.Refused, 5u);
    // Account is the first field of the settings block, so it is the value most exposed to a
    // partial read; 0xBEEF here would mean the file's value had stayed.
    EXPECT_EQ(target.Device->Account, 0x0101);
}

} // namespace
} // namespace Vek
