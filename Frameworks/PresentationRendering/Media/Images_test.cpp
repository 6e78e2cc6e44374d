/*
 * Checks how preview files are named, written and opened, and when the request leaves the store.
 * The fixture points TEMP at a folder of its own and replaces the viewer with a recorder, so
 * nothing opens on the desktop.
 */
#include "Frameworks/PresentationRendering/Media/Images.h"

#include "Frameworks/Presentation/Images.h"
#include "Frameworks/PresentationRendering/Classes/RenderingFixture_test.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace Vek {
namespace {

TEST(VprImagePreview, FileNamesLoseTheCharactersAFileNameCannotHold)
{
    EXPECT_EQ(TVprImagePreview::FileNameFor("a/b:c"), "abc.jpg");
    // Every character is dropped, so the fallback name applies just as for an empty description.
    EXPECT_EQ(TVprImagePreview::FileNameFor("\\/:*?\"<>|"), "Vek.Image.jpg");
    EXPECT_EQ(TVprImagePreview::FileNameFor(""), "Vek.Image.jpg");
    EXPECT_EQ(TVprImagePreview::FileNameFor("Схема объекта"), "Схема объекта.jpg");
}

class VprImagePreviewTest : public Testing::RenderingFixture {
protected:
    void SetUp() override
    {
        RenderingFixture::SetUp();
        ASSERT_TRUE(FTemp.isValid());
        const char* old = std::getenv("TEMP");
        FOldTemp = old ? old : "";
        // Kept apart from the text, since an unset TEMP and an empty one must be restored
        // differently.
        FHadTemp = old != nullptr;
        ::setenv("TEMP", FTemp.path().toLocal8Bit().constData(), 1);
        TVprImagePreview::Opener = [this](const QString& path) {
            FOpened.push_back(path);
            return true;
        };
    }
    void TearDown() override
    {
        // Opener is static and its lambda holds this fixture, so it must go before the fixture
        // does.
        TVprImagePreview::Opener = nullptr;
        if (FHadTemp)
            ::setenv("TEMP", FOldTemp.c_str(), 1);
        else
            ::unsetenv("TEMP");
        RenderingFixture::TearDown();
    }

    QTemporaryDir FTemp;
    std::string FOldTemp;
    bool FHadTemp = false;
    std::vector<QString> FOpened;
};

TEST_F(VprImagePreviewTest, WritesTheImageOpensItAndRemovesTheRequest)
{
    VfcInTransaction(Server, [&] {
        // Not a JPEG at all: the viewer is still chosen by the ".jpg" name.
        auto* image = Server.AddInstance(std::make_unique<TVfpImage>(TVfcByteDynArray{'G', 'I', 'F', '8'}, "a/b:c"));
        Server.AddInstance(std::make_unique<TVfpImagePreview>(image));
    });
    const QString expected = QDir(FTemp.path()).filePath("abc.jpg");
    ASSERT_EQ(FOpened.size(), 1u);
    EXPECT_EQ(FOpened[0], expected);
    QFile written(expected);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("GIF8"));
    // The preview is already open, yet its request stays in the store until Flush lets the
    // application work on.
    EXPECT_EQ(Instances<TVfpImagePreview>().size(), 1u);
    Flush();
    EXPECT_TRUE(Instances<TVfpImagePreview>().empty());
}

TEST_F(VprImagePreviewTest, APreviewThatCannotBeWrittenIsReportedAndTheApplicationStays)
{
    std::string reported;
    TVprApplication::OnError = [&](const std::string& message) { reported = message; };
    ::setenv("TEMP", FTemp.filePath("missing/folder").toLocal8Bit().constData(), 1);
    VfcInTransaction(Server, [&] {
        auto* image = Server.AddInstance(std::make_unique<TVfpImage>(TVfcByteDynArray{1}, "Схема"));
        Server.AddInstance(std::make_unique<TVfpImagePreview>(image));
    });
    EXPECT_NE(App->PresentationClient().Storage(), nullptr) << "the failure did not cut the application off";
    Flush();
    EXPECT_NE(reported.find("Схема.jpg"), std::string::npos) << reported;
    // The constructor raises before it reaches the opener, so no file was shown.
    EXPECT_TRUE(FOpened.empty());
}

} // namespace
} // namespace Vek
