#pragma once
#include <QString>

#include <functional>
#include <string>
#include <string_view>

namespace Vek {

class TVfpImagePreview;
class TVprApplication;

// Shows a model image with the desktop's viewer: the image is written to the
// temporary folder under its description and opened there. The request
// leaves the store when the application frees the preview.
class TVprImagePreview {
public:
    // Writes and opens at once; a file that cannot be written raises.
    TVprImagePreview(TVprApplication& application, TVfpImagePreview* request);
    TVprImagePreview(const TVprImagePreview&) = delete;
    TVprImagePreview& operator=(const TVprImagePreview&) = delete;

    // Removes the request from the store (not while the application goes away).
    void RemoveRequest();

    const QString& FilePath() const noexcept { return FFilePath; }

    // The file name of an image: its description without the characters a
    // file name may not hold, or "Vek.Image" when nothing remains, plus ".jpg".
    static std::string FileNameFor(std::string_view description);
    // The folder of the previews: $TEMP, else the system's temporary folder.
    static QString Folder();

    // How a written file is opened; the desktop's viewer unless replaced (tests).
    static std::function<bool(const QString& path)> Opener;

private:
    TVprApplication* FApplication;
    TVfpImagePreview* FRequest;
    QString FFilePath;
};

} // namespace Vek
