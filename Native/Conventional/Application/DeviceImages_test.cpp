// The base a write to a panel starts from, as the device models keep it: the
// image read or written on the connection the model holds to the panel, while
// nothing is known to have changed that panel, else the factory image.
#include "Native/Conventional/Application/DeviceImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Native/Conventional/Application/Devices.h"
#include "Native/Conventional/Application/MemoryLayout.h"

namespace Vek {
namespace {

using TImage = std::vector<std::uint8_t>;

constexpr const char* Resource = "Vek.Testing.MemoryMaps.DeviceImageBase";

TImage FactoryImage() { return TImage(8, 0xF0); }

TImage Image(std::uint8_t fill) { return TImage(8, fill); }

TVfhPanelIdentity PanelOf(std::string serial, std::uint16_t firmware = 0x0105)
{
    TVfhPanelIdentity panel;
    panel.TypeId = 48;
    panel.FirmwareVersion = firmware;
    panel.Serial = std::move(serial);
    return panel;
}

// The panel as a new connection to it reports it.
TVfhPanelIdentity Again(TVfhPanelIdentity panel)
{
    panel.Connection = VfhNextConnectionNumber();
    return panel;
}

class DeviceImageBase : public ::testing::Test {
public:
    DeviceImageBase() { VfhRegisterMemoryMapResource(Resource, &FactoryImage); }

    std::unique_ptr<TVfhNativeDevice> NewModel() { return std::make_unique<TVfhNativeDevice>(nullptr, 48); }

    // What a generator of the model starts from.
    static TImage Base(const TVfhNativeDevice* model)
    {
        TImage area(8);
        const bool own = VfhLoadDeviceImageBase(model, Resource, area);
        EXPECT_EQ(own, area != FactoryImage());
        return area;
    }

    const TVfhPanelIdentity A = PanelOf("00:00:30:00:00:0A");
    const TVfhPanelIdentity B = PanelOf("00:00:30:00:00:0B");
};

TEST_F(DeviceImageBase, TheImageReadServesOnlyOnTheConnectionThatReadIt)
{
    auto model = NewModel();
    EXPECT_EQ(Base(model.get()), FactoryImage());

    VfhDevicePanelConnected(model.get(), A);
    VfhRememberDeviceImage(model.get(), Image(0xA1));
    EXPECT_EQ(Base(model.get()), Image(0xA1));

    // Not connected: no panel to give it back to.
    VfhDevicePanelDisconnected(model.get());
    EXPECT_EQ(Base(model.get()), FactoryImage());
    // Another panel never gets it.
    VfhDevicePanelConnected(model.get(), B);
    EXPECT_EQ(Base(model.get()), FactoryImage());
    // Nor does the same panel with other firmware.
    VfhDevicePanelConnected(model.get(), PanelOf(A.Serial, 0x0106));
    EXPECT_EQ(Base(model.get()), FactoryImage());
    // Nor does the same panel on a new connection: it may have changed at
    // its keypad meanwhile.
    VfhDevicePanelDisconnected(model.get());
    VfhDevicePanelConnected(model.get(), Again(A));
    EXPECT_EQ(Base(model.get()), FactoryImage());
    // Its connection reporting it again (a serial learnt) keeps it.
    const TVfhPanelIdentity connection = Again(A);
    VfhDevicePanelConnected(model.get(), connection);
    VfhRememberDeviceImage(model.get(), Image(0xA1));
    VfhDevicePanelConnected(model.get(), connection);
    EXPECT_EQ(Base(model.get()), Image(0xA1));

    // An image of another size is no base for this one.
    VfhRememberDeviceImage(model.get(), TImage(9, 0xA2));
    EXPECT_EQ(Base(model.get()), FactoryImage());
}

// A panel that reports no serial cannot be told from another of its type:
// its image serves for the connection it was read on only.
TEST_F(DeviceImageBase, APanelWithoutSerialKeepsItsImageForOneConnection)
{
    auto model = NewModel();
    TVfhPanelIdentity first = PanelOf("");
    first.Connection = VfhNextConnectionNumber();
    VfhDevicePanelConnected(model.get(), first);
    VfhRememberDeviceImage(model.get(), Image(0xA1));
    EXPECT_EQ(Base(model.get()), Image(0xA1));
    VfhDevicePanelDisconnected(model.get());
    TVfhPanelIdentity second = PanelOf("");
    second.Connection = VfhNextConnectionNumber();
    EXPECT_NE(second.Connection, first.Connection);
    VfhDevicePanelConnected(model.get(), second);
    EXPECT_EQ(Base(model.get()), FactoryImage());
}

// An image loaded while not connected (a file) is no panel's.
TEST_F(DeviceImageBase, AnImageLoadedWhileNotConnectedDropsTheBase)
{
    auto model = NewModel();
    VfhDevicePanelConnected(model.get(), A);
    VfhRememberDeviceImage(model.get(), Image(0xA1));
    VfhDevicePanelDisconnected(model.get());
    VfhRememberDeviceImage(model.get(), Image(0xF1));
    VfhDevicePanelConnected(model.get(), A);
    EXPECT_EQ(Base(model.get()), FactoryImage());
}

// Whatever the program does to a panel that changes what it holds drops
// every model's base of it, in every pane; a write makes what was written
// the writer's base.
TEST_F(DeviceImageBase, AChangeThroughAnyModelDropsEveryBaseOfThatPanel)
{
    auto reader = NewModel();
    auto writer = NewModel();
    auto elsewhere = NewModel();
    VfhDevicePanelConnected(reader.get(), A);
    VfhRememberDeviceImage(reader.get(), Image(0xA1));
    VfhDevicePanelConnected(elsewhere.get(), B);
    VfhRememberDeviceImage(elsewhere.get(), Image(0xB1));

    // Another pane writes panel A.
    VfhDevicePanelConnected(writer.get(), A);
    VfhRememberDeviceImage(writer.get(), Image(0xA1));
    VfhDevicePanelChanging(writer.get());
    EXPECT_EQ(Base(writer.get()), FactoryImage()) << "a write under way";
    VfhDeviceImageWritten(writer.get(), Image(0xA2));
    EXPECT_EQ(Base(writer.get()), Image(0xA2));
    EXPECT_EQ(Base(reader.get()), FactoryImage());
    EXPECT_EQ(Base(elsewhere.get()), Image(0xB1)) << "another panel's base stays";

    // A factory reset, a firmware update or a search for modules of A.
    VfhDevicePanelChanging(writer.get());
    EXPECT_EQ(Base(writer.get()), FactoryImage());
    // A read of A afterwards is its base again.
    VfhRememberDeviceImage(reader.get(), Image(0xA3));
    EXPECT_EQ(Base(reader.get()), Image(0xA3));
}

// Where a write takes a hidden code from: the record it was read from while
// that image is the base, and the record the generator put it in once the
// panel took that very image; nowhere (0) after any other image.
TEST_F(DeviceImageBase, AHiddenCodeIsFoundOnlyInTheImageItWasReadFromOrLastWritten)
{
    auto model = NewModel();
    VfhDevicePanelConnected(model.get(), A);
    VfhRememberDeviceImage(model.get(), Image(1));
    TVfhRecordSlot slot;
    VfhRecordSlotRead(model.get(), slot, 5);
    EXPECT_EQ(VfhHiddenCodeRecord(model.get(), slot, 8), 5u) << "read";
    EXPECT_EQ(VfhHiddenCodeRecord(model.get(), slot, 4), 0u) << "beyond the table";
    EXPECT_EQ(VfhHiddenCodeRecord(model.get(), TVfhRecordSlot{}, 8), 0u) << "never read";

    // Renumbered 3 and generated: the panel takes the image.
    slot.GeneratedRecord = 3;
    slot.GeneratedImage = VfhDeviceImageGenerated(model.get(), Image(2));
    EXPECT_EQ(VfhHiddenCodeRecord(model.get(), slot, 8), 5u) << "generated, not written";
    VfhDeviceImageSending(model.get(), Image(2));
    EXPECT_EQ(VfhHiddenCodeRecord(model.get(), slot, 8), 0u) << "while the panel changes";
    VfhDeviceImageWritten(model.get(), Image(2));
    EXPECT_EQ(VfhHiddenCodeRecord(model.get(), slot, 8), 3u) << "written";
    // A generation never sent (a remote image saved, a write answered "Нет")
    // moves nothing: the sent one's places stay known.
    slot.SentRecord = slot.GeneratedRecord;
    slot.SentImage = slot.GeneratedImage;
    slot.GeneratedRecord = 4;
    slot.GeneratedImage = VfhDeviceImageGenerated(model.get(), Image(6));
    EXPECT_EQ(VfhHiddenCodeRecord(model.get(), slot, 8), 3u) << "generated since, not sent";

    // Another image than the one generated, or read again.
    VfhDeviceImageWritten(model.get(), Image(3));
    EXPECT_EQ(VfhHiddenCodeRecord(model.get(), slot, 8), 0u) << "another image written";
    VfhRememberDeviceImage(model.get(), Image(2));
    EXPECT_EQ(VfhHiddenCodeRecord(model.get(), slot, 8), 0u) << "read again, not yet taken";
    VfhDevicePanelDisconnected(model.get());
    VfhRememberDeviceImage(model.get(), Image(2));
    VfhRecordSlotRead(model.get(), slot, 5);
    EXPECT_EQ(VfhHiddenCodeRecord(model.get(), slot, 8), 0u) << "no base without a panel";
}

// A record renumbered since the base is known by the one it stood in there:
// the record it was read from, or the one a generation the panel took put it
// in. A generation never sent places nothing; another image, or a file's
// base, knows nobody.
TEST_F(DeviceImageBase, ARecordIsKnownByTheRecordItStoodInInTheBase)
{
    auto model = NewModel();
    VfhDevicePanelConnected(model.get(), A);
    VfhRememberDeviceImage(model.get(), Image(1));
    TVfhRecordSlot slot;
    VfhRecordSlotRead(model.get(), slot, 5);
    EXPECT_EQ(VfhBaseRecordOf(model.get(), slot), 5u) << "read";
    EXPECT_EQ(VfhBaseRecordOf(model.get(), TVfhRecordSlot{}), 0u) << "made since";
    auto generate = [&](std::int32_t id, const TImage& image) {
        const std::uint64_t sent = VfhDeviceImageSent(model.get());
        VfhRecordSlotGenerated(slot, id, sent, VfhDeviceImageGenerated(model.get(), image));
    };
    generate(3, Image(2));
    EXPECT_EQ(VfhBaseRecordOf(model.get(), slot), 5u) << "renumbered 3, generated, not sent";
    generate(3, Image(3));
    VfhDeviceImageSending(model.get(), Image(3));
    EXPECT_EQ(VfhBaseRecordOf(model.get(), slot), 5u) << "while the panel changes: cut off, it holds the base's";
    VfhDeviceImageWritten(model.get(), Image(3));
    EXPECT_EQ(VfhBaseRecordOf(model.get(), slot), 3u) << "written";
    generate(4, Image(4));
    generate(4, Image(5));
    EXPECT_EQ(VfhBaseRecordOf(model.get(), slot), 3u) << "renumbered 4, generated twice since, not sent";
    VfhDeviceImageWritten(model.get(), Image(6));
    EXPECT_EQ(VfhBaseRecordOf(model.get(), slot), 0u) << "another image written";

    // A file's base places its items by their numbers, which tells where a
    // code would lie, not who stood there when it was saved.
    auto opened = NewModel();
    VfhSetDeviceOrigin(opened.get(), &A);
    VfhSetDeviceBase(opened.get(), Image(1), {});
    TVfhRecordSlot fromFile;
    VfhHiddenCodeOpened(opened.get(), fromFile, 5);
    EXPECT_EQ(VfhBaseRecordOf(opened.get(), fromFile), 0u) << "opened from a file";
    VfhDevicePanelConnected(opened.get(), Again(A));
    VfhRememberDeviceImage(opened.get(), Image(2));
    VfhRecordSlotRead(opened.get(), fromFile, 5);
    EXPECT_EQ(VfhBaseRecordOf(opened.get(), fromFile), 5u) << "read since";
}

// The panel a configuration came from: the one it was read from or written
// to. Every write of a family whose generation looks at the panel reads the
// panel first, however recently this model read or wrote it: the panel may
// have changed at its keypad since. Only the write the technician agreed to
// over the image just read goes over that image.
TEST_F(DeviceImageBase, AConfigurationRemembersThePanelItCameFrom)
{
    auto model = NewModel();
    EXPECT_EQ(VfhDeviceOrigin(model.get()), nullptr);
    EXPECT_EQ(VfhConnectedPanelMatch(model.get()), vfhOriginNotConnected);
    VfhDevicePanelConnected(model.get(), A);
    EXPECT_EQ(VfhConnectedPanelMatch(model.get()), vfhOriginUnknown);
    EXPECT_FALSE(VfhDeviceWantsPanelImage(model.get(), 8)) << "a generation that never looks at the panel";
    model->ImageBase().LooksAtPanel = true;
    EXPECT_TRUE(VfhDeviceWantsPanelImage(model.get(), 8)) << "a new configuration, whole image";
    EXPECT_TRUE(VfhDeviceWantsPanelImage(model.get(), 8)) << "a new configuration";
    VfhRememberDeviceImage(model.get(), Image(1));
    ASSERT_NE(VfhDeviceOrigin(model.get()), nullptr);
    EXPECT_TRUE(VfhSamePanel(*VfhDeviceOrigin(model.get()), A));
    EXPECT_EQ(VfhConnectedPanelMatch(model.get()), vfhOriginSame);
    EXPECT_TRUE(VfhDeviceWantsPanelImage(model.get(), 8)) << "read on this connection: read again";

    // Another model changes the panel: this one still came from it, its
    // image no longer serves. Its own write cut off leaves the panel as
    // nobody knows it; its own factory reset, once the panel confirmed it,
    // leaves the factory image (one that failed leaves nothing known).
    auto another = NewModel();
    VfhDevicePanelConnected(another.get(), A);
    VfhDevicePanelChanging(another.get());
    EXPECT_TRUE(VfhDeviceWantsPanelImage(model.get(), 8));
    VfhDeviceImageSending(model.get(), Image(2));
    EXPECT_TRUE(VfhDeviceWantsPanelImage(model.get(), 8)) << "its own write, cut off";
    VfhDevicePanelChanging(model.get());
    EXPECT_TRUE(VfhDeviceWantsPanelImage(model.get(), 8)) << "its own factory reset, not yet done";
    VfhDeviceFactoryReset(model.get());
    EXPECT_TRUE(VfhDeviceWantsPanelImage(model.get(), 8)) << "its own factory reset";
    VfhDevicePanelDisconnected(model.get());
    VfhDevicePanelConnected(model.get(), Again(A));
    EXPECT_TRUE(VfhDeviceWantsPanelImage(model.get(), 8)) << "connected again after its own factory reset";
    VfhDeviceImageWritten(model.get(), Image(2));
    EXPECT_TRUE(VfhDeviceWantsPanelImage(model.get(), 8)) << "written on this connection";

    // The image written serves on its connection only.
    VfhDevicePanelDisconnected(model.get());
    VfhDevicePanelConnected(model.get(), Again(A));
    EXPECT_TRUE(VfhDeviceWantsPanelImage(model.get(), 8)) << "a new connection";
    VfhDeviceImageReadForWrite(model.get(), Image(2));
    EXPECT_TRUE(VfhDeviceWantsPanelImage(model.get(), 8)) << "read for a write the technician was not asked about";

    // Another panel: not the same, read first.
    VfhDevicePanelDisconnected(model.get());
    VfhDevicePanelConnected(model.get(), B);
    EXPECT_EQ(VfhConnectedPanelMatch(model.get()), vfhOriginOther);
    EXPECT_TRUE(VfhDeviceWantsPanelImage(model.get(), 8));
    VfhDeviceImageReadForWrite(model.get(), Image(3));
    EXPECT_TRUE(VfhDeviceWantsPanelImage(model.get(), 8)) << "asked over this image first";
    VfhDeviceWriteAgreed(model.get());
    EXPECT_FALSE(VfhDeviceWantsPanelImage(model.get(), 8)) << "agreed over this image";
    VfhDevicePanelDisconnected(model.get());
    // Its firmware updated, the same panel is no other.
    VfhDevicePanelConnected(model.get(), B);
    VfhRememberDeviceImage(model.get(), Image(3));
    VfhDevicePanelDisconnected(model.get());
    VfhDevicePanelConnected(model.get(), PanelOf(B.Serial, 0x0106));
    EXPECT_EQ(VfhConnectedPanelMatch(model.get()), vfhOriginSame);

    // Without a serial, a connection's own number is no part of the panel.
    TVfhPanelIdentity unnamed = PanelOf("");
    unnamed.Connection = 7;
    VfhDevicePanelDisconnected(model.get());
    VfhDevicePanelConnected(model.get(), unnamed);
    VfhRememberDeviceImage(model.get(), Image(3));
    unnamed.Connection = 8;
    VfhDevicePanelDisconnected(model.get());
    VfhDevicePanelConnected(model.get(), unnamed);
    EXPECT_EQ(VfhConnectedPanelMatch(model.get()), vfhOriginSame);
    EXPECT_TRUE(VfhDeviceWantsPanelImage(model.get(), 8));

    // Loaded from an image without a connection, it came from no known panel.
    VfhDevicePanelDisconnected(model.get());
    VfhRememberDeviceImage(model.get(), Image(4));
    EXPECT_EQ(VfhDeviceOrigin(model.get()), nullptr);

    // As a file tells it.
    auto opened = NewModel();
    VfhSetDeviceOrigin(opened.get(), &A);
    VfhDevicePanelConnected(opened.get(), A);
    EXPECT_FALSE(VfhDeviceWantsPanelImage(opened.get(), 8)) << "a generation that never looks at the panel";
    opened->ImageBase().LooksAtPanel = true;
    EXPECT_TRUE(VfhDeviceWantsPanelImage(opened.get(), 8)) << "its own panel";
    EXPECT_TRUE(VfhDeviceWantsPanelImage(opened.get(), 8));
    VfhSetDeviceOrigin(opened.get(), nullptr);
    EXPECT_EQ(VfhConnectedPanelMatch(opened.get()), vfhOriginUnknown);
}

// A model opened from a file of the connected panel that does not carry the
// image it came from never placed its hidden codes in this run: read from
// the panel for the write, each lies in its own user's record, as the panel
// holds it now. Once a write of the model placed them, they stay where it
// placed them, and the same image read again (a panel without a serial,
// connected again) keeps them there.
TEST_F(DeviceImageBase, AHiddenCodeOfAFileLiesInItsOwnRecordOfTheImageReadForTheWrite)
{
    auto opened = NewModel();
    VfhSetDeviceOrigin(opened.get(), &A);
    VfhDevicePanelConnected(opened.get(), A);
    const TVfhRecordSlot never;
    EXPECT_EQ(VfhHiddenCodeRecord(opened.get(), never, 5, 8), 0u) << "no image yet";
    VfhDeviceImageReadForWrite(opened.get(), Image(1));
    EXPECT_EQ(Base(opened.get()), Image(1));
    EXPECT_EQ(VfhHiddenCodeRecord(opened.get(), never, 5, 8), 5u) << "no base: his own record on the panel now";
    EXPECT_EQ(VfhHiddenCodeRecord(opened.get(), never, 9, 8), 0u) << "beyond the table";
    EXPECT_EQ(VfhHiddenCodeRecord(opened.get(), never, 8), 0u) << "without its number";
    const std::vector<std::int32_t>& lost = VfhDeviceWriteNotes(opened.get())->CodesNotCarried;
    EXPECT_EQ(std::find(lost.begin(), lost.end(), 5), lost.end()) << "carried, and not said to be lost";
    // Generating an image to check the model places nothing; the panel
    // taking it does.
    TVfhRecordSlot checked;
    checked.GeneratedRecord = 5;
    checked.GeneratedImage = VfhDeviceImageGenerated(opened.get(), Image(3));
    EXPECT_EQ(VfhHiddenCodeRecord(opened.get(), checked, 5, 8), 5u) << "a generation never written";
    checked.GeneratedRecord = 6;
    checked.GeneratedImage = VfhDeviceImageGenerated(opened.get(), Image(5));
    VfhDeviceImageSending(opened.get(), Image(5));
    VfhDeviceImageWritten(opened.get(), Image(5));
    VfhDeviceImageReadForWrite(opened.get(), Image(1));
    EXPECT_EQ(VfhHiddenCodeRecord(opened.get(), checked, 5, 8), 6u) << "written at 6, moved to 5 since: his own code";

    // A model read in this run: its codes are where the read found them.
    auto read = NewModel();
    TVfhPanelIdentity unnamed = PanelOf("");
    unnamed.Connection = 1;
    VfhDevicePanelConnected(read.get(), unnamed);
    VfhRememberDeviceImage(read.get(), Image(2));
    TVfhRecordSlot slot;
    VfhRecordSlotRead(read.get(), slot, 5);
    VfhDevicePanelDisconnected(read.get());
    unnamed.Connection = 2;
    VfhDevicePanelConnected(read.get(), unnamed);
    VfhDeviceImageReadForWrite(read.get(), Image(2));
    EXPECT_EQ(VfhHiddenCodeRecord(read.get(), slot, 3, 8), 5u) << "the same image: moved to 3, its code read at 5";
    VfhDeviceImageReadForWrite(read.get(), Image(4));
    EXPECT_EQ(VfhHiddenCodeRecord(read.get(), slot, 3, 8), 5u)
        << "the panel changed since: his code where the configuration's base held it";
    // Of a configuration the panel no longer holds anything of (its own
    // factory reset), nobody knows it.
    VfhDeviceFactoryReset(read.get());
    VfhDeviceImageReadForWrite(read.get(), Image(6));
    EXPECT_EQ(VfhHiddenCodeRecord(read.get(), slot, 3, 8), 0u) << "after a factory reset";
}

// A write weighs three images field by field: the base the configuration
// came from, the panel read just before it, and the model generated over
// that panel. What only the technician changed goes out; what the panel
// changed itself is named, and kept unless he writes over it; a field both
// changed is the technician's whatever the answer. Two flags of one byte
// are two fields; a two-byte number is one.
TEST_F(DeviceImageBase, AWriteKeepsWhatOnlyThePanelChangedAndWritesWhatOnlyTheTechnicianChanged)
{
    auto model = NewModel();
    VfhDevicePanelConnected(model.get(), A);
    model->ImageBase().LooksAtPanel = true;
    const TImage base{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    VfhRememberDeviceImage(model.get(), base);
    TImage panel = base;
    panel[1] = 0x21;  // a byte field changed at the keypad
    panel[4] = 0x51;  // half of a number the technician changed too
    panel[7] ^= 0x01; // a flag
    const std::vector<TVfhImageUnit> units{{0, 1, 0xFF}, {1, 1, 0xFF}, {2, 1, 0xFF}, {3, 1, 0xFF},
                                           {4, 2, 0xFF}, {6, 1, 0xFF}, {7, 1, 0x01}, {7, 1, 0x02}};
    // The model over the panel: its own values, the technician's edits among them.
    auto generate = [&] {
        TImage image = panel;
        image[1] = base[1];
        image[3] = 0x33;
        image[4] = 0x44;
        image[5] = 0x55;
        image[7] = std::uint8_t((panel[7] & ~0x03) | (base[7] & 0x01) | ((base[7] ^ 0x02) & 0x02));
        return image;
    };
    ASSERT_TRUE(VfhDeviceWantsPanelImage(model.get(), 8));
    VfhDeviceImageReadForWrite(model.get(), panel);
    TImage image = generate();
    VfhDeviceWeighWrite(model.get(), image, units);
    EXPECT_EQ(image, generate()) << "nothing is kept before the technician answers";
    const std::vector<TVfhPanelChange>& changes = VfhDeviceWriteNotes(model.get())->PanelChanges;
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].Unit, (TVfhImageUnit{1, 1, 0xFF}));
    EXPECT_EQ(changes[0].Was, TImage{0x02});
    EXPECT_EQ(changes[0].Panel, TImage{0x21});
    EXPECT_FALSE(changes[0].ChangedHere);
    EXPECT_EQ(changes[1].Unit, (TVfhImageUnit{4, 2, 0xFF}));
    EXPECT_TRUE(changes[1].ChangedHere);
    EXPECT_EQ(changes[2].Unit, (TVfhImageUnit{7, 1, 0x01}));
    EXPECT_TRUE(VfhDeviceWriteAsks(model.get()));

    // "Да": the panel's changes stay, the technician's go out, over the image
    // he was asked over (no read again).
    VfhDeviceWriteAgreed(model.get(), TVfhWriteAnswer::KeepPanelChanges);
    EXPECT_FALSE(VfhDeviceWantsPanelImage(model.get(), 8));
    image = generate();
    VfhDeviceWeighWrite(model.get(), image, units);
    const TImage kept{0x01, 0x21, 0x03, 0x33, 0x44, 0x55, 0x07, std::uint8_t(0x08 ^ 0x01 ^ 0x02)};
    EXPECT_EQ(image, kept);
    EXPECT_TRUE(VfhDeviceTakePanelChanges(model.get()));
    EXPECT_FALSE(VfhDeviceTakePanelChanges(model.get())) << "taken once";

    // "Нет": the configuration over them.
    VfhDeviceWriteAgreed(model.get(), TVfhWriteAnswer::WriteOver);
    image = generate();
    VfhDeviceWeighWrite(model.get(), image, units);
    EXPECT_EQ(image, generate());
    EXPECT_FALSE(VfhDeviceTakePanelChanges(model.get()));

    // Once the panel took it, the image written is the base: nothing to ask.
    VfhDeviceImageWritten(model.get(), kept);
    VfhDeviceImageReadForWrite(model.get(), kept);
    image = kept;
    VfhDeviceWeighWrite(model.get(), image, units);
    EXPECT_TRUE(VfhDeviceWriteNotes(model.get())->PanelChanges.empty());
    EXPECT_FALSE(VfhDeviceWriteAsks(model.get()));
}

// The base a file carries holds no hidden code: those bytes are blanked and
// unknown, so that a code changed at the panel cannot be told, and a code the
// technician typed over one goes out unasked; without its type's layout no
// base is carried at all. Another panel, or no base, weighs nothing.
TEST_F(DeviceImageBase, AFilesBaseCarriesNoHiddenCodeAndAnotherPanelWeighsNothing)
{
    static const TVfhPanelLayout layout{.Tables = {{{0, 4, 2}, {"пользователь", "пользователи"}}},
                                        .Hidden = {{{0, 4, 2}, VfhImageField::Code(1, 2)}},
                                        .Users = {0, 4, 2}};
    auto unknownType = std::make_unique<TVfhNativeDevice>(nullptr, 4711);
    VfhDevicePanelConnected(unknownType.get(), PanelOf(A.Serial));
    VfhRememberDeviceImage(unknownType.get(), Image(1));
    TImage unknown;
    EXPECT_TRUE(VfhDeviceBaseForFile(unknownType.get(), unknown).empty());

    VfhRegisterPanelLayout(48, &layout);
    auto model = NewModel();
    VfhDevicePanelConnected(model.get(), A);
    const TImage read{0x01, 0x12, 0x34, 0x09, 0x01, 0x56, 0x78, 0x09};
    VfhRememberDeviceImage(model.get(), read);
    const TImage carried = VfhDeviceBaseForFile(model.get(), unknown);
    EXPECT_EQ(carried, (TImage{0x01, 0xFF, 0xFF, 0x09, 0x01, 0xFF, 0xFF, 0x09}));
    EXPECT_EQ(unknown, (TImage{0, 1, 1, 0, 0, 1, 1, 0}));

    // Opened from that file: user 1's code changed at the panel, user 2's
    // typed anew in the program; neither is asked about.
    auto opened = NewModel();
    VfhSetDeviceOrigin(opened.get(), &A);
    VfhSetDeviceBase(opened.get(), carried, unknown);
    VfhDevicePanelConnected(opened.get(), Again(A));
    opened->ImageBase().LooksAtPanel = true;
    const TImage panel{0x01, 0x99, 0x99, 0x09, 0x01, 0x56, 0x78, 0x09};
    VfhDeviceImageReadForWrite(opened.get(), panel);
    TImage image{0x01, 0x99, 0x99, 0x09, 0x01, 0x24, 0x68, 0x09};
    const std::vector<TVfhImageUnit> units{{0, 1, 0xFF}, {1, 2, 0xFF}, {3, 1, 0xFF},
                                           {4, 1, 0xFF}, {5, 2, 0xFF}, {7, 1, 0xFF}};
    VfhDeviceWeighWrite(opened.get(), image, units);
    EXPECT_TRUE(VfhDeviceWriteNotes(opened.get())->PanelChanges.empty());

    // Another panel: the base tells nothing of it.
    auto other = NewModel();
    VfhSetDeviceOrigin(other.get(), &A);
    VfhSetDeviceBase(other.get(), read, {});
    VfhDevicePanelConnected(other.get(), B);
    VfhDeviceImageReadForWrite(other.get(), panel);
    image = read;
    VfhDeviceWeighWrite(other.get(), image, units);
    EXPECT_TRUE(VfhDeviceWriteNotes(other.get())->PanelChanges.empty());
    EXPECT_EQ(image, read);
}

// A user enrolled at the keypad after the file was saved keeps the code he
// was enrolled with under the default answer, though the file's base never
// knew a code there; written over, he goes. A name the panel changed is
// the panel's alone, whatever bytes lay after the base's terminator.
TEST_F(DeviceImageBase, AUserEnrolledAtTheKeypadKeepsTheCodeTheFileNeverKnew)
{
    static const TVfhPanelLayout layout{.Tables = {{{0, 4, 2}, {"пользователь", "пользователи"}},
                                                   {{8, 6, 1}, {"имя зоны", "имена зон"}}},
                                        .Hidden = {{{0, 4, 2}, VfhImageField::Code(1, 2)}},
                                        .Users = {0, 4, 2}};
    VfhRegisterPanelLayout(48, &layout);
    auto model = NewModel();
    VfhSetDeviceOrigin(model.get(), &A);
    // User 1 in use, his code unknown; no user 2; a name with leftovers.
    const TImage file{0x01, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 'A', 'b', 0, 'x', 'y', 0};
    const TImage unknown{0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0};
    VfhSetDeviceBase(model.get(), file, unknown);
    VfhDevicePanelConnected(model.get(), Again(A));
    model->ImageBase().LooksAtPanel = true;
    const TImage panel{0x01, 0x12, 0x34, 0x00, 0x01, 0x56, 0x78, 0x00, 'C', 'd', 0, 'x', 'y', 0};
    VfhDeviceImageReadForWrite(model.get(), panel);
    // The model over the panel: user 1's hidden code taken from it, no user
    // 2, its own name zero-filled.
    const TImage generated{0x01, 0x12, 0x34, 0x00, 0x00, 0xFF, 0xFF, 0x00, 'A', 'b', 0, 0, 0, 0};
    const std::vector<TVfhImageUnit> units{{0, 1, 0xFF}, {1, 2, 0xFF}, {3, 1, 0xFF}, {4, 1, 0xFF},
                                           {5, 2, 0xFF}, {7, 1, 0xFF}, {8, 6, 0xFF, true}};
    TImage image = generated;
    VfhDeviceWeighWrite(model.get(), image, units);
    const std::vector<TVfhPanelChange>& changes = VfhDeviceWriteNotes(model.get())->PanelChanges;
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].Unit.Offset, 4u);
    EXPECT_EQ(changes[1].Unit.Offset, 5u) << "the enrolled user's code goes with him";
    EXPECT_EQ(changes[2].Unit.Offset, 8u);
    EXPECT_FALSE(changes[2].ChangedHere) << "the name was the base's; only the bytes after it were not";

    VfhDeviceWriteAgreed(model.get(), TVfhWriteAnswer::KeepPanelChanges);
    image = generated;
    VfhDeviceWeighWrite(model.get(), image, units);
    EXPECT_EQ(image, panel);
    VfhDeviceWriteAgreed(model.get(), TVfhWriteAnswer::WriteOver);
    image = generated;
    VfhDeviceWeighWrite(model.get(), image, units);
    EXPECT_EQ(image, generated);
}

// A record held or free on one side only goes whole: a user the technician
// deleted is gone with every field of his, whatever the keypad changed in
// him since; a user deleted at the keypad stays deleted under the default
// answer though the technician edited him; a user enrolled at the keypad is
// kept with his code. Elsewhere each field of each record is weighed alone,
// however coarsely the generation wrote it, and a field both changed is the
// technician's. No answer leaves a code in a record that ends free.
class ThreeWayRecords : public DeviceImageBase {
public:
    static bool UserHeld(std::span<const std::uint8_t> record, std::uint32_t) { return record[0] == 1; }
    static bool NumberHeld(std::span<const std::uint8_t> record, std::uint32_t)
    {
        return std::any_of(record.begin(), record.end(), [](std::uint8_t b) { return b != 0xFF; });
    }
    // Two users (in use, code, rights), two phone numbers, a name.
    static constexpr TVfhImageTable Users{0, 4, 2};
    static constexpr TVfhImageField Code = VfhImageField::Code(1, 2);
    static const TVfhPanelLayout& Layout()
    {
        static const TVfhPanelLayout layout{
            .Tables = {{Users,
                        {"пользователь", "пользователи"},
                        false,
                        {{VfhImageField::Byte(0)}, {Code, "код", TVfhFieldShow::Code}, {VfhImageField::Byte(3), "права"}},
                        &UserHeld},
                       {{8, 2, 2}, {"телефонный номер", "телефонные номера"}, false,
                        {{VfhImageField::Phone(0, 2), "", TVfhFieldShow::Phone}}, &NumberHeld},
                       {{12, 4, 1}, {"имя зоны", "имена зон", TVfhWordGender::Neuter},
                        false, {{VfhImageField::Text(0, 4), "", TVfhFieldShow::Text}}}},
            .Hidden = {{Users, Code}},
            .Users = Users};
        return layout;
    }

    // A model read from panel A, then connected again for a write over `panel`.
    std::unique_ptr<TVfhNativeDevice> ReadThenAgain(const TImage& base, const TImage& panel,
                                                    const TVfhPanelLayout& layout = Layout())
    {
        VfhRegisterPanelLayout(48, &layout);
        auto model = NewModel();
        VfhDevicePanelConnected(model.get(), A);
        model->ImageBase().LooksAtPanel = true;
        VfhRememberDeviceImage(model.get(), base);
        VfhDevicePanelConnected(model.get(), Again(A));
        VfhDeviceImageReadForWrite(model.get(), panel);
        return model;
    }
    // A model opened from a file of panel A (its base `file`, the bytes
    // `unknown` marks unknown), connected to A for a write over `panel`.
    std::unique_ptr<TVfhNativeDevice> OpenedThenConnected(const TImage& file, const TImage& unknown, const TImage& panel)
    {
        VfhRegisterPanelLayout(48, &Layout());
        auto model = NewModel();
        VfhSetDeviceOrigin(model.get(), &A);
        VfhSetDeviceBase(model.get(), file, unknown);
        VfhDevicePanelConnected(model.get(), Again(A));
        model->ImageBase().LooksAtPanel = true;
        VfhDeviceImageReadForWrite(model.get(), panel);
        return model;
    }
    // A write weighed over a panel changed since the read: what it names (a
    // field the panel changed, "both" where the technician changed it too,
    // by its number in the configuration and the panel's where it moved; a
    // record by its fate), and what «Да» writes.
    struct TRow {
        const char* Name;
        TImage Base, Panel, Here;
        std::string Named;
        TImage Kept;
    };
    void Weigh(const TVfhPanelLayout& layout, std::span<const TRow> rows)
    {
        for (const TRow& row : rows) {
            SCOPED_TRACE(row.Name);
            auto model = ReadThenAgain(row.Base, row.Panel, layout);
            TImage image = row.Here;
            const std::vector<TVfhImageUnit> written{{0, std::uint32_t(row.Here.size()), 0xFF}};
            VfhDeviceWeighWrite(model.get(), image, written);
            const TVfhDeviceWriteNotes& notes = *VfhDeviceWriteNotes(model.get());
            std::string named;
            auto add = [&](std::string what, std::int32_t table, std::uint32_t record, std::uint32_t panelRecord) {
                named += (named.empty() ? "" : "; ") + what + " " + layout.Tables[std::size_t(table)].Words.One + " " +
                         std::to_string(record) + (panelRecord ? " (" + std::to_string(panelRecord) + ")" : "");
            };
            for (const TVfhPanelChange& c : notes.PanelChanges)
                add(c.ChangedHere ? "both" : "panel", c.Table, c.Record, c.PanelRecord);
            for (const TVfhRecordChange& r : notes.Records)
                add(r.Fate == TVfhRecordFate::RemovedHere  ? "removed here"
                    : r.Fate == TVfhRecordFate::AddedBoth  ? "added both"
                    : r.Fate == TVfhRecordFate::AddedOnPanel ? "added on panel"
                                                             : "removed on panel",
                    r.Table, r.Record, r.PanelRecord);
            EXPECT_EQ(named, row.Named);
            VfhDeviceWriteAgreed(model.get(), TVfhWriteAnswer::KeepPanelChanges);
            image = row.Here;
            VfhDeviceWeighWrite(model.get(), image, written);
            EXPECT_EQ(image, row.Kept);
        }
    }

    // The users' codes unknown, as a file carries them.
    const TImage CodesUnknown{0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The units a generation writes through: every field, the numbers as one fill.
    const std::vector<TVfhImageUnit> Written{{0, 1, 0xFF}, {1, 2, 0xFF}, {3, 1, 0xFF}, {4, 1, 0xFF},
                                             {5, 2, 0xFF}, {7, 1, 0xFF}, {8, 4, 0xFF}, {12, 4, 0xFF, true}};
};

TEST_F(ThreeWayRecords, ARemovalGoesWholeAndABothChangedFieldIsTheTechnicians)
{
    const TImage base{1, 0x12, 0x34, 7, 1, 0x56, 0x78, 3, 0x11, 0x11, 0x22, 0x22, 'A', 'b', 0, 0};
    // At the keypad: user 1's code changed, user 2 deleted, number 2
    // changed, the name changed.
    const TImage panel{1, 0x99, 0x99, 7, 0, 0xFF, 0xFF, 3, 0x11, 0x11, 0x33, 0x33, 'C', 'd', 0, 0};
    // In the program: user 1 deleted, user 2's rights changed, number 1
    // deleted, the name changed.
    const TImage here{0, 0xFF, 0xFF, 0, 1, 0x56, 0x78, 0x0F, 0xFF, 0xFF, 0x22, 0x22, 'E', 'f', 0, 0};
    auto model = ReadThenAgain(base, panel);
    TImage image = here;
    VfhDeviceWeighWrite(model.get(), image, Written);
    EXPECT_EQ(image, here) << "nothing is put back before the answer";
    const TVfhDeviceWriteNotes& notes = *VfhDeviceWriteNotes(model.get());
    ASSERT_EQ(notes.Records.size(), 2u);
    EXPECT_EQ(notes.Records[0].Fate, TVfhRecordFate::RemovedHere);
    EXPECT_EQ(notes.Records[0].Record, 1u);
    ASSERT_EQ(notes.Records[0].Fields.size(), 1u) << "what the panel changed in the user deleted";
    EXPECT_EQ(notes.Records[0].Fields[0].Field, 1);
    EXPECT_EQ(notes.Records[1].Fate, TVfhRecordFate::RemovedOnPanel);
    EXPECT_EQ(notes.Records[1].Record, 2u);
    ASSERT_EQ(notes.Records[1].Fields.size(), 1u) << "what the technician changed in the user deleted at the keypad";
    EXPECT_EQ(notes.Records[1].Fields[0].Field, 2);
    ASSERT_EQ(notes.PanelChanges.size(), 2u);
    EXPECT_EQ(notes.PanelChanges[0].Table, 1);
    EXPECT_EQ(notes.PanelChanges[0].Record, 2u) << "the number the panel changed, not the one deleted beside it";
    EXPECT_EQ(notes.PanelChanges[0].Unit, (TVfhImageUnit{10, 2, 0xFF}));
    EXPECT_FALSE(notes.PanelChanges[0].ChangedHere);
    EXPECT_EQ(notes.PanelChanges[1].Table, 2);
    EXPECT_TRUE(notes.PanelChanges[1].ChangedHere);
    EXPECT_EQ(notes.PanelChanges[1].Panel, (TImage{'C', 'd', 0, 0}));
    EXPECT_EQ(notes.PanelChanges[1].Here, (TImage{'E', 'f', 0, 0}));
    EXPECT_TRUE(VfhDeviceWriteAsks(model.get()));

    VfhDeviceWriteAgreed(model.get(), TVfhWriteAnswer::KeepPanelChanges);
    image = here;
    VfhDeviceWeighWrite(model.get(), image, Written);
    EXPECT_EQ(image, (TImage{0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 3, 0xFF, 0xFF, 0x33, 0x33, 'E', 'f', 0, 0}));
    VfhDeviceWriteAgreed(model.get(), TVfhWriteAnswer::WriteOver);
    image = here;
    VfhDeviceWeighWrite(model.get(), image, Written);
    EXPECT_EQ(image, here);
}

TEST_F(ThreeWayRecords, AUserEnrolledAtTheKeypadStaysAndARecordLeftFreeKeepsNoCode)
{
    const TImage base{1, 0x12, 0x34, 7, 0, 0xFF, 0xFF, 0, 0x11, 0x11, 0xFF, 0xFF, 'A', 0, 0, 0};
    // At the keypad: user 1 deleted, his code left in the record; user 2
    // enrolled with a code and number 2 set.
    const TImage panel{0, 0x12, 0x34, 7, 1, 0x43, 0x21, 1, 0x11, 0x11, 0x44, 0x44, 'A', 0, 0, 0};
    // In the program: user 1's rights changed; no user 2, no number 2.
    const TImage here{1, 0x12, 0x34, 5, 0, 0xFF, 0xFF, 0, 0x11, 0x11, 0xFF, 0xFF, 'A', 0, 0, 0};
    auto model = ReadThenAgain(base, panel);
    TImage image = here;
    VfhDeviceWeighWrite(model.get(), image, Written);
    const TVfhDeviceWriteNotes& notes = *VfhDeviceWriteNotes(model.get());
    ASSERT_EQ(notes.Records.size(), 3u);
    EXPECT_EQ(notes.Records[0].Fate, TVfhRecordFate::RemovedOnPanel);
    EXPECT_EQ(notes.Records[1].Fate, TVfhRecordFate::AddedOnPanel);
    EXPECT_EQ(notes.Records[2].Fate, TVfhRecordFate::AddedOnPanel);
    EXPECT_EQ(notes.Records[2].Table, 1);

    VfhDeviceWriteAgreed(model.get(), TVfhWriteAnswer::KeepPanelChanges);
    image = here;
    VfhDeviceWeighWrite(model.get(), image, Written);
    EXPECT_EQ(image, (TImage{0, 0xFF, 0xFF, 7, 1, 0x43, 0x21, 1, 0x11, 0x11, 0x44, 0x44, 'A', 0, 0, 0}));
}

// An answer serves the write that starts at once over the image it was
// given for: given over a minute after the read, or followed by no write at
// once, the write reads the panel again, and the answer holds only where
// the panel is as it was.
TEST_F(ThreeWayRecords, AnAnswerHoldsOnlyForAWriteThatStartsAtOnce)
{
    static std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    VfhSetDeviceImageClock([] { return now; });
    const TImage base{1, 0x12, 0x34, 7, 0, 0xFF, 0xFF, 0, 0x11, 0x11, 0xFF, 0xFF, 'A', 0, 0, 0};
    TImage panel = base;
    panel[12] = 'B';
    auto model = ReadThenAgain(base, panel);
    VfhDeviceWriteAgreed(model.get(), TVfhWriteAnswer::KeepPanelChanges);
    EXPECT_FALSE(VfhDeviceWantsPanelImage(model.get(), 16)) << "at once";
    now += std::chrono::seconds(30);
    EXPECT_TRUE(VfhDeviceWantsPanelImage(model.get(), 16)) << "no write started at once";
    // Read again, unchanged: the same image, the answer still holds.
    VfhDeviceImageReadForWrite(model.get(), panel);
    TImage image = base;
    VfhDeviceWeighWrite(model.get(), image, Written);
    EXPECT_FALSE(VfhDeviceWriteAsks(model.get()));
    EXPECT_EQ(image[12], 'B');
    // Changed since: asked again.
    panel[13] = 'x';
    VfhDeviceImageReadForWrite(model.get(), panel);
    image = base;
    VfhDeviceWeighWrite(model.get(), image, Written);
    EXPECT_TRUE(VfhDeviceWriteAsks(model.get()));
    // An answer given two minutes after the read: the write reads again.
    now += std::chrono::minutes(2);
    VfhDeviceWriteAgreed(model.get(), TVfhWriteAnswer::KeepPanelChanges);
    EXPECT_TRUE(VfhDeviceWantsPanelImage(model.get(), 16));
    VfhSetDeviceImageClock(nullptr);
}

// A write cut off leaves the panel holding the technician's first records:
// the next write takes them for his own work, not the panel's changes.
TEST_F(ThreeWayRecords, ACutWritesRecordsAreTheTechniciansOwnNextTime)
{
    const TImage base{1, 0x12, 0x34, 7, 0, 0xFF, 0xFF, 0, 0x11, 0x11, 0xFF, 0xFF, 'A', 0, 0, 0};
    const TImage here{1, 0x12, 0x34, 5, 0, 0xFF, 0xFF, 0, 0x55, 0x55, 0xFF, 0xFF, 'Z', 0, 0, 0};
    auto model = ReadThenAgain(base, base);
    VfhDeviceImageSending(model.get(), here);
    // Cut off after the users: the rest is the old image's.
    TImage panel = base;
    std::copy(here.begin(), here.begin() + 8, panel.begin());
    VfhDevicePanelConnected(model.get(), Again(A));
    VfhDeviceImageReadForWrite(model.get(), panel);
    TImage image = here;
    VfhDeviceWeighWrite(model.get(), image, Written);
    EXPECT_TRUE(VfhDeviceWriteNotes(model.get())->PanelChanges.empty());
    EXPECT_TRUE(VfhDeviceWriteNotes(model.get())->Records.empty());
    EXPECT_FALSE(VfhDeviceWriteAsks(model.get()));
    EXPECT_EQ(image, here);
}

// Records are weighed against the record they came from: number 1 deleted
// in the program closes the list up (number 2 becomes 1) while the keypad
// changed number 2; user 1 moved to number 2 while the keypad changed his
// rights. A move alone is no edit: the panel's changes follow their records,
// named once by both numbers, and a removal removes that record only.
TEST_F(ThreeWayRecords, ARecordMovedIsWeighedAgainstTheRecordItCameFrom)
{
    const TImage base{1, 0x12, 0x34, 7, 0, 0xFF, 0xFF, 0, 0x11, 0x11, 0x22, 0x22, 'A', 0, 0, 0};
    const TImage panel{1, 0x12, 0x34, 9, 0, 0xFF, 0xFF, 0, 0x11, 0x11, 0x33, 0x33, 'A', 0, 0, 0};
    const TImage here{0, 0xFF, 0xFF, 0, 1, 0x12, 0x34, 7, 0x22, 0x22, 0xFF, 0xFF, 'A', 0, 0, 0};
    auto model = ReadThenAgain(base, panel);
    TImage image = here;
    VfhDeviceWeighWrite(model.get(), image, Written);
    EXPECT_EQ(image, here) << "nothing is put back before the answer";
    const TVfhDeviceWriteNotes& notes = *VfhDeviceWriteNotes(model.get());
    EXPECT_TRUE(notes.Records.empty()) << "no record held or free on one side only";
    ASSERT_EQ(notes.PanelChanges.size(), 2u);
    EXPECT_EQ(notes.PanelChanges[0].Table, 0);
    EXPECT_EQ(notes.PanelChanges[0].Record, 2u);
    EXPECT_EQ(notes.PanelChanges[0].PanelRecord, 1u);
    EXPECT_EQ(notes.PanelChanges[0].Unit, (TVfhImageUnit{7, 1, 0xFF}));
    EXPECT_EQ(notes.PanelChanges[0].Panel, (TImage{9}));
    EXPECT_FALSE(notes.PanelChanges[0].ChangedHere);
    EXPECT_EQ(notes.PanelChanges[1].Table, 1);
    EXPECT_EQ(notes.PanelChanges[1].Record, 1u);
    EXPECT_EQ(notes.PanelChanges[1].PanelRecord, 2u);
    EXPECT_EQ(notes.PanelChanges[1].Was, (TImage{0x22, 0x22}));
    EXPECT_EQ(notes.PanelChanges[1].Panel, (TImage{0x33, 0x33}));
    EXPECT_FALSE(notes.PanelChanges[1].ChangedHere) << "moving number 2 up is no edit of it";

    VfhDeviceWriteAgreed(model.get(), TVfhWriteAnswer::KeepPanelChanges);
    image = here;
    VfhDeviceWeighWrite(model.get(), image, Written);
    EXPECT_EQ(image, (TImage{0, 0xFF, 0xFF, 0, 1, 0x12, 0x34, 9, 0x33, 0x33, 0xFF, 0xFF, 'A', 0, 0, 0}));
}

// The number the technician deleted from the middle of the list is the one
// named when the keypad changed it, and only it: the one that closed up
// behind it is no removal.
TEST_F(ThreeWayRecords, ARemovalFromTheMiddleOfAListRemovesThatRecordOnly)
{
    const TImage base{0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0x11, 0x11, 0x22, 0x22, 'A', 0, 0, 0};
    const TImage panel{0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0x44, 0x44, 0x22, 0x22, 'A', 0, 0, 0};
    const TImage here{0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0x22, 0x22, 0xFF, 0xFF, 'A', 0, 0, 0};
    auto model = ReadThenAgain(base, panel);
    TImage image = here;
    VfhDeviceWriteAgreed(model.get(), TVfhWriteAnswer::KeepPanelChanges);
    VfhDeviceWeighWrite(model.get(), image, Written);
    const TVfhDeviceWriteNotes& notes = *VfhDeviceWriteNotes(model.get());
    ASSERT_EQ(notes.Records.size(), 1u);
    EXPECT_EQ(notes.Records[0].Fate, TVfhRecordFate::RemovedHere);
    EXPECT_EQ(notes.Records[0].Table, 1);
    EXPECT_EQ(notes.Records[0].Record, 1u);
    ASSERT_EQ(notes.Records[0].Fields.size(), 1u);
    EXPECT_EQ(notes.Records[0].Fields[0].Panel, (TImage{0x44, 0x44}));
    EXPECT_TRUE(notes.PanelChanges.empty());
    EXPECT_EQ(image, here) << "the removal stands whatever the answer";
}

// A record the technician both moved (a list closed up behind a deletion)
// and edited is weighed against the record it came from, as a diff lines
// two lists up: an edited number between two numbers he left as they were
// pairs with a number of the base between the same two, the most alike
// where two could be his, the nearer where they are as alike. Each row: the
// five numbers of the base, of the panel now and of the configuration.
TEST_F(ThreeWayRecords, ARecordMovedAndEditedIsWeighedAgainstTheRecordItCameFrom)
{
    static const TVfhPanelLayout numbers{
        .Tables = {{{0, 2, 5}, {"номер", "номера"}, false,
                    {{VfhImageField::Phone(0, 2), "", TVfhFieldShow::Phone}}, &NumberHeld}},
        .Hidden = {},
        .Users = {}};
    const TImage base{0x11, 0x11, 0x22, 0x22, 0x33, 0x33, 0x44, 0x44, 0x55, 0x55};
    const TRow rows[] = {
        {"number 3 deleted, number 5 (now 4) edited; the keypad changed number 5",
         base,
         {0x11, 0x11, 0x22, 0x22, 0x33, 0x33, 0x44, 0x44, 0x59, 0x59},
         {0x11, 0x11, 0x22, 0x22, 0x44, 0x44, 0x55, 0x56, 0xFF, 0xFF},
         "both номер 4 (5)",
         {0x11, 0x11, 0x22, 0x22, 0x44, 0x44, 0x55, 0x56, 0xFF, 0xFF}},
        {"number 3 deleted, number 4 (now 3) edited; the keypad changed numbers 3 and 4",
         base,
         {0x11, 0x11, 0x22, 0x22, 0x39, 0x39, 0x49, 0x49, 0x55, 0x55},
         {0x11, 0x11, 0x22, 0x22, 0x44, 0x46, 0x55, 0x55, 0xFF, 0xFF},
         "both номер 3 (4); removed here номер 3",
         {0x11, 0x11, 0x22, 0x22, 0x44, 0x46, 0x55, 0x55, 0xFF, 0xFF}},
        {"number 2 deleted, one appended; the keypad changed number 3",
         {0x11, 0x11, 0x22, 0x22, 0x33, 0x33, 0xFF, 0xFF, 0xFF, 0xFF},
         {0x11, 0x11, 0x22, 0x22, 0x39, 0x39, 0xFF, 0xFF, 0xFF, 0xFF},
         {0x11, 0x11, 0x33, 0x33, 0x77, 0x77, 0xFF, 0xFF, 0xFF, 0xFF},
         "panel номер 2 (3)",
         {0x11, 0x11, 0x39, 0x39, 0x77, 0x77, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"number 2 edited in its place; the keypad changed number 3",
         base,
         {0x11, 0x11, 0x22, 0x22, 0x39, 0x39, 0x44, 0x44, 0x55, 0x55},
         {0x11, 0x11, 0x22, 0x26, 0x33, 0x33, 0x44, 0x44, 0x55, 0x55},
         "panel номер 3",
         {0x11, 0x11, 0x22, 0x26, 0x39, 0x39, 0x44, 0x44, 0x55, 0x55}},
        {"number 2 or 3 deleted and the other edited: the one more alike was edited",
         base,
         {0x11, 0x11, 0x29, 0x29, 0x39, 0x39, 0x44, 0x44, 0x55, 0x55},
         {0x11, 0x11, 0x33, 0x3A, 0x44, 0x44, 0x55, 0x55, 0xFF, 0xFF},
         "both номер 2 (3); removed here номер 2",
         {0x11, 0x11, 0x33, 0x3A, 0x44, 0x44, 0x55, 0x55, 0xFF, 0xFF}},
        {"number 2 or 3 deleted and the other edited, as alike: the nearer was edited",
         base,
         {0x11, 0x11, 0x29, 0x29, 0x39, 0x39, 0x44, 0x44, 0x55, 0x55},
         {0x11, 0x11, 0x99, 0x99, 0x44, 0x44, 0x55, 0x55, 0xFF, 0xFF},
         "both номер 2; removed here номер 3",
         {0x11, 0x11, 0x99, 0x99, 0x44, 0x44, 0x55, 0x55, 0xFF, 0xFF}},
    };
    Weigh(numbers, rows);
}

// The records beside a list belong to its records and go with them, as a
// user's name does: a number's flags with their number when the list closes
// up, a phone the panel keeps for its first users alone with its user. The
// image: three numbers, their flags, four users (in use, rights), the
// phones of the first two users.
TEST_F(ThreeWayRecords, TheRecordsBesideAListGoWithTheRecordTheyBelongTo)
{
    static constexpr TVfhImageTable kNumbers{0, 2, 3}, kUsers{9, 2, 4};
    static const TVfhPanelLayout beside{
        .Tables = {{kNumbers, {"номер", "номера"}, false,
                    {{VfhImageField::Phone(0, 2), "", TVfhFieldShow::Phone}}, &NumberHeld},
                   {{6, 1, 3}, {"флаги номера", "флаги номеров"}, false, {{VfhImageField::Byte(0), "флаги"}}, nullptr,
                    kNumbers},
                   {kUsers, {"пользователь", "пользователи"}, false,
                    {{VfhImageField::Byte(0)}, {VfhImageField::Byte(1), "права"}}, &UserHeld},
                   {{17, 2, 2}, {"телефон", "телефоны"}, false,
                    {{VfhImageField::Phone(0, 2), "", TVfhFieldShow::Phone}}, &NumberHeld, kUsers}},
        .Hidden = {},
        .Users = kUsers};
    const TRow rows[] = {
        {"number 2 deleted, the list closed up; the keypad changed number 3's flags",
         {0x11, 0x11, 0x22, 0x22, 0x33, 0x33, 0x01, 0x02, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
         {0x11, 0x11, 0x22, 0x22, 0x33, 0x33, 0x01, 0x02, 0x30, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
         {0x11, 0x11, 0x33, 0x33, 0xFF, 0xFF, 0x01, 0x03, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
         "panel флаги номера 2 (3)",
         {0x11, 0x11, 0x33, 0x33, 0xFF, 0xFF, 0x01, 0x30, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"user 1 moved to 2; the keypad changed his phone",
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1, 7, 0, 0, 0, 0, 0, 0, 0x12, 0x34, 0xFF, 0xFF},
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1, 7, 0, 0, 0, 0, 0, 0, 0x12, 0x99, 0xFF, 0xFF},
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 1, 7, 0, 0, 0, 0, 0xFF, 0xFF, 0x12, 0x34},
         "panel телефон 2 (1)",
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 1, 7, 0, 0, 0, 0, 0xFF, 0xFF, 0x12, 0x99}},
    };
    Weigh(beside, rows);
}

// A free record the keypad took since, which the configuration fills with a
// user moved there: his is written over the keypad's newcomer, and the
// write says so (as taken on both sides), never silently.
TEST_F(ThreeWayRecords, ARecordEnrolledAtTheKeypadWhereTheConfigurationMovesAnotherIsNamed)
{
    const TRow rows[] = {
        {"user 1 moved to 2, where the keypad enrolled someone",
         {1, 0x12, 0x34, 7, 0, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'A', 0, 0, 0},
         {1, 0x12, 0x34, 7, 1, 0x43, 0x21, 1, 0xFF, 0xFF, 0xFF, 0xFF, 'A', 0, 0, 0},
         {0, 0xFF, 0xFF, 0, 1, 0x12, 0x34, 7, 0xFF, 0xFF, 0xFF, 0xFF, 'A', 0, 0, 0},
         "added both пользователь 2",
         {0, 0xFF, 0xFF, 0, 1, 0x12, 0x34, 7, 0xFF, 0xFF, 0xFF, 0xFF, 'A', 0, 0, 0}},
    };
    Weigh(Layout(), rows);
}

// Two records alike in bytes, one the record the base held (renumbered), the
// other made here: lined up by what they hold, the one made here would be
// weighed as the old one and take what the keypad changed in it. Where the
// generation says who the records are, the renumbered one does.
TEST_F(ThreeWayRecords, ARecordTheModelKnowsIsWeighedAsTheRecordItWasNotAsOneAlikeInBytes)
{
    const TImage base{1, 0x12, 0x34, 7, 0, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'A', 0, 0, 0};
    // At the keypad: user 1's rights changed.
    const TImage panel{1, 0x12, 0x34, 3, 0, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'A', 0, 0, 0};
    // In the program: user 1 renumbered 2, and a new user 1 just like him.
    const TImage here{1, 0x12, 0x34, 7, 1, 0x12, 0x34, 7, 0xFF, 0xFF, 0xFF, 0xFF, 'A', 0, 0, 0};
    struct TCase {
        const char* Name;
        std::vector<std::uint32_t> From;
        std::uint32_t Record, PanelRecord;
        TImage Kept;
    };
    const TCase cases[] = {
        {"nobody says who they are: the first alike", {}, 1, 1,
         {1, 0x12, 0x34, 3, 1, 0x12, 0x34, 7, 0xFF, 0xFF, 0xFF, 0xFF, 'A', 0, 0, 0}},
        {"user 2 was user 1", {0, 1}, 2, 1, {1, 0x12, 0x34, 7, 1, 0x12, 0x34, 3, 0xFF, 0xFF, 0xFF, 0xFF, 'A', 0, 0, 0}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto model = ReadThenAgain(base, panel);
        if (!c.From.empty()) model->ImageBase().Notes.RecordsFrom = {{Users, c.From}};
        VfhDeviceWriteAgreed(model.get(), TVfhWriteAnswer::KeepPanelChanges);
        TImage image = here;
        VfhDeviceWeighWrite(model.get(), image, Written);
        const TVfhDeviceWriteNotes& notes = *VfhDeviceWriteNotes(model.get());
        EXPECT_TRUE(notes.Records.empty()) << "no record held or free on one side only";
        ASSERT_EQ(notes.PanelChanges.size(), 1u);
        EXPECT_EQ(notes.PanelChanges[0].Record, c.Record);
        EXPECT_EQ(notes.PanelChanges[0].PanelRecord, c.PanelRecord == c.Record ? 0u : c.PanelRecord);
        EXPECT_EQ(image, c.Kept);
    }
}

// A user the keypad deleted whom the configuration moved, written back by
// «Нет»: he takes the code the read knew, not the bytes his free record
// holds now.
TEST_F(ThreeWayRecords, AMovedUserTheKeypadFreedIsWrittenBackWithTheCodeTheConfigurationKnows)
{
    const TImage base{1, 0x55, 0x66, 7, 0, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'A', 0, 0, 0};
    const TImage panel{0, 0x12, 0x34, 7, 0, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'A', 0, 0, 0};
    // Moved to 2, his code as his old record holds it now.
    const TImage here{0, 0xFF, 0xFF, 0, 1, 0x12, 0x34, 7, 0xFF, 0xFF, 0xFF, 0xFF, 'A', 0, 0, 0};
    auto model = ReadThenAgain(base, panel);
    VfhDeviceWriteAgreed(model.get(), TVfhWriteAnswer::WriteOver);
    TImage image = here;
    VfhDeviceWeighWrite(model.get(), image, Written);
    EXPECT_EQ(image, (TImage{0, 0xFF, 0xFF, 0, 1, 0x55, 0x66, 7, 0xFF, 0xFF, 0xFF, 0xFF, 'A', 0, 0, 0}));
}

// Through a file, which carries no code: a user moved to number 2 whose
// code is the one the panel holds now in his old record is named, since
// nobody can tell it is still his.
TEST_F(ThreeWayRecords, AMovedUsersCodeTakenFromTheRecordHeCameFromIsNamedWhereTheBaseKnowsNone)
{
    const TImage file{1, 0xFF, 0xFF, 7, 0, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'A', 0, 0, 0};
    const TImage panel{1, 0x27, 0x18, 7, 0, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'A', 0, 0, 0};
    auto model = OpenedThenConnected(file, CodesUnknown, panel);
    const TImage here{0, 0xFF, 0xFF, 0, 1, 0x27, 0x18, 7, 0xFF, 0xFF, 0xFF, 0xFF, 'A', 0, 0, 0};
    TImage image = here;
    VfhDeviceWeighWrite(model.get(), image, Written);
    const TVfhDeviceWriteNotes& notes = *VfhDeviceWriteNotes(model.get());
    ASSERT_EQ(notes.CodesTaken.size(), 1u);
    EXPECT_EQ(notes.CodesTaken[0].Record, 2u);
    EXPECT_EQ(notes.CodesTaken[0].PanelRecord, 1u);
    EXPECT_TRUE(notes.Records.empty()) << notes.Records.size();
}

// A user the keypad deleted, written back by «Нет» with whatever code bytes
// his free record holds now: he takes the code the read knew; through a
// file, which knows none, he is written without a code and named so.
TEST_F(ThreeWayRecords, AUserTheKeypadFreedIsWrittenBackWithTheCodeTheConfigurationKnows)
{
    const TImage panel{0, 0x12, 0x34, 7, 0, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'A', 0, 0, 0};
    const TImage here{1, 0x12, 0x34, 7, 0, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'A', 0, 0, 0};
    {
        SCOPED_TRACE("one connection");
        const TImage base{1, 0x55, 0x66, 7, 0, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'A', 0, 0, 0};
        auto model = ReadThenAgain(base, panel);
        VfhDeviceWriteAgreed(model.get(), TVfhWriteAnswer::WriteOver);
        TImage image = here;
        VfhDeviceWeighWrite(model.get(), image, Written);
        EXPECT_EQ(image, base);
    }
    {
        SCOPED_TRACE("the site's file");
        const TImage file{1, 0xFF, 0xFF, 7, 0, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'A', 0, 0, 0};
        auto model = OpenedThenConnected(file, CodesUnknown, panel);
        VfhDeviceWriteAgreed(model.get(), TVfhWriteAnswer::WriteOver);
        TImage image = here;
        VfhDeviceWeighWrite(model.get(), image, Written);
        EXPECT_EQ(image, (TImage{1, 0xFF, 0xFF, 7, 0, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'A', 0, 0, 0}));
        const std::vector<TVfhUserChange>& users = VfhDeviceWriteNotes(model.get())->Users;
        ASSERT_EQ(users.size(), 1u);
        EXPECT_EQ(users[0].Record, 1u);
        EXPECT_TRUE(users[0].CodeCleared);
        EXPECT_TRUE(users[0].RemovedOnPanel);
    }
}

// A user moved since the base takes the code of the record he came from
// only while the panel holds that record as the base did.
TEST_F(ThreeWayRecords, AMovedUserNeverTakesTheCodeOfWhoeverHoldsHisOldRecordNow)
{
    const TImage base{1, 0x12, 0x34, 7, 0, 0xFF, 0xFF, 0, 0x11, 0x11, 0xFF, 0xFF, 'A', 0, 0, 0};
    VfhRegisterPanelLayout(48, &Layout());
    auto model = NewModel();
    VfhDevicePanelConnected(model.get(), A);
    VfhRememberDeviceImage(model.get(), base);
    TVfhRecordSlot slot;
    VfhRecordSlotRead(model.get(), slot, 1);
    // Moved to 2 in the program; at the keypad user 1 is someone else now.
    VfhDevicePanelConnected(model.get(), Again(A));
    VfhDeviceImageReadForWrite(model.get(), base);
    EXPECT_EQ(VfhHiddenCodeRecord(model.get(), slot, 2, 2), 1u) << "the panel unchanged: his own code";
    TImage panel = base;
    panel[1] = 0x98;
    VfhDevicePanelConnected(model.get(), Again(A));
    VfhDeviceImageReadForWrite(model.get(), panel);
    EXPECT_EQ(VfhHiddenCodeRecord(model.get(), slot, 2, 2), 0u);
    const std::vector<std::int32_t>& lost = VfhDeviceWriteNotes(model.get())->CodesNotCarried;
    EXPECT_NE(std::find(lost.begin(), lost.end(), 2), lost.end()) << "named as not carried off the panel";
    // The read he was moved in knows his code: a generator that can copy
    // from it carries his own, never the newcomer's.
    const TVfhHiddenCodeSource source = VfhHiddenCodeSourceOf(model.get(), slot, 2, 2);
    EXPECT_EQ(source.Record, 1u);
    EXPECT_TRUE(source.InBase);
    ASSERT_GT(source.Image.size(), 1u);
    EXPECT_EQ(source.Image[1], 0x12) << "the base's bytes, not the panel's";
}

// A field the generation writes in part (an output's lists, of which its
// reaction writes one set) over the panel's image: the bytes it leaves are
// the panel's, none of the technician's. Neither the panel's change alone is
// taken for both sides', nor does his value, where both changed the field,
// keep the panel's bytes. A generation from zeros says every byte.
TEST_F(ThreeWayRecords, AFieldWrittenInPartIsWeighedByWhatTheGenerationWrote)
{
    static const TVfhPanelLayout outputs{
        .Tables = {{{0, 3, 1}, {"выход", "выходы"}, false, {{VfhImageField::Set(0, 3), "списки выхода"}}}},
        .Hidden = {},
        .Users = {}};
    const std::vector<TVfhImageField> wrote{VfhImageField::Set(0, 2)};
    const std::vector<TVfhImageUnit> units{{0, 2, 0xFF}};
    struct TCase {
        const char* Name;
        TImage Base, Panel, Generated;
        bool Both;
        TImage Kept;
    };
    for (const TCase& c : {TCase{"changed at the panel alone", {1, 0xFF, 0xFF}, {1, 0, 0}, {1, 0xFF, 0}, false, {1, 0, 0}},
                           TCase{"changed on both sides", {1, 0xFF, 0xFF}, {0, 0, 0}, {0, 0xFF, 0}, true, {0, 0xFF, 0xFF}},
                           // A generation that starts from a new panel's
                           // zeros, not over the panel's image, says them.
                           TCase{"cleared by a generation from zeros", {1, 'A', 'B'}, {1, 'C', 'D'}, {1, 0, 0}, true,
                                 {1, 0, 0}}}) {
        SCOPED_TRACE(c.Name);
        auto model = ReadThenAgain(c.Base, c.Panel, outputs);
        TImage image = c.Generated;
        VfhDeviceWeighWrite(model.get(), image, units, wrote);
        const TVfhDeviceWriteNotes& notes = *VfhDeviceWriteNotes(model.get());
        ASSERT_EQ(notes.PanelChanges.size(), 1u);
        EXPECT_EQ(notes.PanelChanges[0].ChangedHere, c.Both);
        VfhDeviceWriteAgreed(model.get(), TVfhWriteAnswer::KeepPanelChanges);
        image = c.Generated;
        VfhDeviceWeighWrite(model.get(), image, units, wrote);
        EXPECT_EQ(image, c.Kept);
    }
}

} // namespace
} // namespace Vek
