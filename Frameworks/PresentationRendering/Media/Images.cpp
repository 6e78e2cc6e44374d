/*
 * Writes a model image into the folder for previews under a name made from its description, then
 * hands the file to Opener or the desktop's viewer. The constructor does all of this; taking the
 * request out of the store is a separate later step, RemoveRequest, with a transaction of its own.
 */
#include "Frameworks/PresentationRendering/Media/Images.h"

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Presentation/Images.h"
#include "Frameworks/PresentationRendering/Classes/Application.h"

#include <QDesktopServices>
#include <QDir>
#include <QSaveFile>
#include <QUrl>

#include <cerrno>
#include <cstdlib>

namespace Vek {

std::function<bool(const QString& path)> TVprImagePreview::Opener;

std::string TVprImagePreview::FileNameFor(std::string_view description)
{
    std::string name;
    // Works byte by byte: the excluded characters are ASCII and never occur inside a multi-byte
    // UTF-8 letter, so such letters survive.
    for (char c : description)
        if (std::string_view("\\/:*?\"<>|").find(c) == std::string_view::npos) name += c;
    if (name.empty()) name = "Vek.Image";
    return name + ".jpg";
}

QString TVprImagePreview::Folder()
{
    const char* temp = std::getenv("TEMP");
    return temp && *temp ? QString::fromLocal8Bit(temp) : QDir::tempPath();
}

TVprImagePreview::TVprImagePreview(TVprApplication& application, TVfpImagePreview* request)
    : FApplication(&application), FRequest(request)
{
    const TVfpImage* image = request->Image;
    FFilePath = QDir(Folder()).filePath(QString::fromStdString(FileNameFor(image ? image->Description : "")));
    // The target is replaced only by commit, so a failed write leaves an earlier file of that name
    // as it was.
    QSaveFile file(FFilePath);
    const auto size = image ? static_cast<qint64>(image->Data.size()) : 0;
    if (!file.open(QIODevice::WriteOnly) ||
        (size > 0 && file.write(reinterpret_cast<const char*>(image->Data.data()), size) != size) || !file.commit())
        RaiseOSError(EIO, "writing the image preview " + FFilePath.toStdString() + ": " + file.errorString().toStdString());
    if (Opener)
        Opener(FFilePath);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(FFilePath));
}

void TVprImagePreview::RemoveRequest()
{
    TVprApplication& application = *FApplication;
    if (application.Destroying()) return;
    TVfcStorageClient& client = application.PresentationClient();
    // The request may already have left the store, in which case no transaction is begun.
    if (!client.Storage() || !client.ContainsInstance(FRequest)) return;
    application.BeginChange();
    try {
        client.DeleteInstance(FRequest);
        client.EndTransaction();
    } catch (...) {
        application.CancelChange();
        throw;
    }
}

} // namespace Vek
