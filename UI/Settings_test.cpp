// The program's per-user values in its INI file, read and written afresh on
// every use.
#include "UI/Settings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/PresentationRendering/Qt/Settings.h"
#include "Frameworks/PresentationRendering/Qt/TestApplication.h"

namespace Vek {
namespace {

// Runs the Load and Save helpers through the real opener against an INI file in a temporary
// folder. Store and Stored reach the same file without the helpers, so a test can plant a raw
// value or see what a helper wrote.
class ProgramSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        ASSERT_TRUE(Folder.isValid());
        // setPath does not affect QSettings objects that already exist, so it must come before
        // anything opens the settings.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Folder.path());
        VfhSetSettingsOpener(&VfhOpenProgramSettings);
    }
    // Takes the opener out while Folder still exists; the folder is deleted only with the fixture
    // object.
    void TearDown() override { VfhSetSettingsOpener(nullptr); }

    // The temporary QSettings is destroyed at the end of the statement, which writes the value out
    // before the next use.
    static void Store(const char* name, const QVariant& value) { VprProgramSettings()->setValue(name, value); }
    static QVariant Stored(const char* name) { return VprProgramSettings()->value(name); }

    QTemporaryDir Folder;
};

TEST_F(ProgramSettings, WithoutAFileEveryValueIsItsDefault)
{
    double tree = 0, list = 0;
    LoadSplitterPositions(tree, list);
    EXPECT_DOUBLE_EQ(tree, 0.16);
    EXPECT_DOUBLE_EQ(list, 0.4);
    EXPECT_EQ(LoadOpenFileFilter(), 0u);
    // Starting at 1 instead of the expected 0 shows that the loaders set their outputs even when
    // nothing is stored.
    std::uint32_t address = 1, index = 1;
    std::uint16_t port = 0;
    LoadLastUsedUdp(address, port);
    EXPECT_EQ(address, 0u);
    EXPECT_EQ(port, 30001);
    LoadFolderTreeIndex(index);
    EXPECT_EQ(index, 0u);
    EXPECT_FALSE(VprProgramSettings()->contains("OpenFileFilter")) << "reading creates nothing";
}

TEST_F(ProgramSettings, StoredValuesAreTakenOnlyWhenTheyMakeSense)
{
    struct TCase {
        QVariant Tree, List;
        double ExpectedTree, ExpectedList;
    };
    // Positions are stored in thousandths, so 250 reads as 0.25. Zero is a valid position, while
    // -5 and the text 12.5 fall back to the defaults, 0.16 and 0.4. An empty QVariant leaves its
    // name unstored.
    const TCase cases[] = {
        {250, 333, 0.25, 0.333},
        {1000, 999, 0.16, 0.999},      // a whole splitter or more is ignored
        {"abc", QVariant(), 0.16, 0.4}, // a value that is no number counts as absent
        {-5, "12.5", 0.16, 0.4},
        {0, 0, 0.0, 0.0},
    };
    for (const TCase& c : cases) {
        // Without this, the third case, which stores no list position, would read the 999 left by
        // the second and get 0.999 instead of 0.4.
        VprProgramSettings()->clear();
        if (c.Tree.isValid()) Store("FolderTreePosition", c.Tree);
        if (c.List.isValid()) Store("UnitListPosition", c.List);
        // No case expects -1, so an output the loader failed to set would show up.
        double tree = -1, list = -1;
        LoadSplitterPositions(tree, list);
        EXPECT_DOUBLE_EQ(tree, c.ExpectedTree) << c.Tree.toString().toStdString();
        EXPECT_DOUBLE_EQ(list, c.ExpectedList) << c.List.toString().toStdString();
    }
}

TEST_F(ProgramSettings, PositionsAreStoredAsThousandthsOfTheirSize)
{
    // The sign is dropped and the fraction cut, not rounded: 0.3337 is 333.7 thousandths, stored
    // as 333 and read back as 0.333.
    SaveSplitterPositions(-0.3337, 0.4);
    EXPECT_EQ(Stored("FolderTreePosition").toUInt(), 333u);
    EXPECT_EQ(Stored("UnitListPosition").toUInt(), 400u);
    double tree = 0, list = 0;
    LoadSplitterPositions(tree, list);
    EXPECT_DOUBLE_EQ(tree, 0.333);
    EXPECT_DOUBLE_EQ(list, 0.4);
}

TEST_F(ProgramSettings, TheUdpPortKeepsItsLowSixteenBits)
{
    // 95537 is 65536 + 30001, so its low sixteen bits are 30001.
    Store("LastUsedDevicePort", 95537);
    // This address has its top bit set and exceeds a signed 32-bit integer, so it must be stored
    // and read back as unsigned.
    Store("LastUsedDeviceIp", 0xC0A80001u);
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    LoadLastUsedUdp(address, port);
    EXPECT_EQ(port, 30001);
    EXPECT_EQ(address, 0xC0A80001u);

    SaveLastUsedUdp(0x7F000001u, 4000);
    LoadLastUsedUdp(address, port);
    EXPECT_EQ(address, 0x7F000001u);
    EXPECT_EQ(port, 4000);
}

TEST_F(ProgramSettings, EveryUseSeesTheLatestValue)
{
    SaveOpenFileFilter(2);
    EXPECT_EQ(LoadOpenFileFilter(), 2u);
    // Written behind the helpers' back: nothing was kept from before.
    Store("OpenFileFilter", 1);
    EXPECT_EQ(LoadOpenFileFilter(), 1u);
    SaveFolderTreeIndex(7);
    std::uint32_t index = 0;
    LoadFolderTreeIndex(index);
    EXPECT_EQ(index, 7u);
}

// The open and save dialogs' folders and the lines of the latest files are
// texts, kept across uses as typed (Cyrillic included), each its own; a
// file's line is its latest, the latest files first, 32 of them.
TEST_F(ProgramSettings, TheOpenFolderAndTheLatestFilesLinesAreKept)
{
    EXPECT_EQ(LoadOpenFolder(), "");
    EXPECT_EQ(LoadSaveFolder(), "");
    SaveOpenFolder("/home/техник/объекты");
    SaveSaveFolder("/home/техник/сохранённые");
    EXPECT_EQ(LoadOpenFolder(), "/home/техник/объекты");
    EXPECT_EQ(LoadSaveFolder(), "/home/техник/сохранённые");

    EXPECT_EQ(LoadFileLine("/a/склад.dlc"), "");
    SaveFileLine("/a/склад.dlc", "/dev/ttyUSB1");
    SaveFileLine("/a/b.dlc", "/dev/ttyUSB0");
    EXPECT_EQ(LoadFileLine("/a/склад.dlc"), "/dev/ttyUSB1");
    EXPECT_EQ(LoadFileLine("/a/b.dlc"), "/dev/ttyUSB0");
    SaveFileLine("/a/склад.dlc", "/dev/ttyACM0");
    EXPECT_EQ(LoadFileLine("/a/склад.dlc"), "/dev/ttyACM0") << "the latest line";
    // A name that would break the list is not kept.
    SaveFileLine("/a/c\n.dlc", "/dev/ttyUSB0");
    // Here the tab is in the line's name, not the file's. Either one is enough to have the whole
    // entry dropped, and the entries saved earlier stay.
    SaveFileLine("/a/d.dlc", "/dev/tty\tS0");
    EXPECT_EQ(LoadFileLine("/a/c\n.dlc"), "");
    EXPECT_EQ(LoadFileLine("/a/d.dlc"), "");
    EXPECT_EQ(LoadFileLine("/a/b.dlc"), "/dev/ttyUSB0");

    // These 32 new files fill the list by themselves: the first of them, /f/0.dlc, is still found,
    // while the /a entries saved before have been pushed out.
    for (int i = 0; i < 32; ++i) SaveFileLine("/f/" + std::to_string(i) + ".dlc", "/dev/ttyS" + std::to_string(i));
    EXPECT_EQ(LoadFileLine("/f/0.dlc"), "/dev/ttyS0");
    EXPECT_EQ(LoadFileLine("/f/31.dlc"), "/dev/ttyS31");
    EXPECT_EQ(LoadFileLine("/a/склад.dlc"), "") << "the oldest gives way";
}

TEST_F(ProgramSettings, AFileThatCannotBeWrittenIsSkippedSilently)
{
    // Creates the file, since permissions can only be changed on one that exists, and leaves a 2
    // to compare with after the refused write.
    SaveOpenFileFilter(2);
    const QString file = VprProgramSettings()->fileName();
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner));
    if (QFileInfo(file).isWritable()) GTEST_SKIP() << "the file stays writable (running as root)";
    // With the file read-only, opening it for writing gives nullptr, and the save must pass over
    // that without throwing. Reading needs no write permission, so the earlier 2 still comes back.
    EXPECT_NO_THROW(SaveOpenFileFilter(1));
    EXPECT_EQ(LoadOpenFileFilter(), 2u);
}

} // namespace
} // namespace Vek
