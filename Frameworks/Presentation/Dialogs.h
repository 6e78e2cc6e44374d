#pragma once
// Dialogs the server asks the renderer to show, and the close request (unit
// Vek.Presentation.Dialogs). Each showing is one execute event answered by
// one result event.
#include <cstdint>
#include <string>

#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/Presentation/Events.h"

namespace Vek {

class TVfpDialogFileFilter;

class TVfpDialog : public TVfpObject {
    VEK_CLASS_IN(TVfpDialog, TVfpObject, "Vek.Presentation.Dialogs")
    VFP_METADATA
public:
    explicit TVfpDialog(std::string caption = {}) : Caption(std::move(caption)) {}
    std::string Caption;
};

class TVfpDialogFile : public TVfpDialog {
    VEK_CLASS_IN(TVfpDialogFile, TVfpDialog, "Vek.Presentation.Dialogs")
    VFP_METADATA
public:
    using TVfpDialog::TVfpDialog;
    std::string Filename;
    TVfpDialogFileFilter* Filter = nullptr;
};

class TVfpDialogFileOpen : public TVfpDialogFile {
    VEK_CLASS_IN(TVfpDialogFileOpen, TVfpDialogFile, "Vek.Presentation.Dialogs")
    VFP_METADATA
public:
    using TVfpDialogFile::TVfpDialogFile;
    // A chosen file larger than this many bytes is not read (0: any size).
    std::int32_t MaxSize = 0;
};

class TVfpDialogFileSave : public TVfpDialogFile {
    VEK_CLASS_IN(TVfpDialogFileSave, TVfpDialogFile, "Vek.Presentation.Dialogs")
public:
    using TVfpDialogFile::TVfpDialogFile;
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
};

// One entry of the dialog's filter: a description and its masks joined by "|".
class TVfpDialogFileFilter : public TVfpObject {
    VEK_CLASS_IN(TVfpDialogFileFilter, TVfpObject, "Vek.Presentation.Dialogs")
    VFP_METADATA
public:
    TVfpDialogFileFilter() = default;
    TVfpDialogFileFilter(TVfpDialogFile* dialog, std::string caption, std::int32_t order)
        : DialogFile(dialog), Caption(std::move(caption)), Order(order)
    {
    }

    TVfpDialogFile* DialogFile = nullptr;
    std::string Caption;
    std::int32_t Order = 0;
};

// Message type, buttons, default button and result codes.
enum : std::uint8_t { vfpMessageInformation = 0, vfpMessageWarning = 1, vfpMessageError = 2 };
enum : std::uint8_t { vfpButtonsYesNo = 0, vfpButtonsOkCancel = 1, vfpButtonsYesNoCancel = 2, vfpButtonsOk = 3 };
enum : std::uint8_t { vfpDefaultYes = 0, vfpDefaultOk = 1, vfpDefaultNo = 2, vfpDefaultCancel = 3 };
enum : std::uint8_t { vfpResultAccepted = 0, vfpResultCancelled = 1, vfpResultYes = 3, vfpResultNo = 4 };

class TVfpDialogConfirmation : public TVfpDialog {
    VEK_CLASS_IN(TVfpDialogConfirmation, TVfpDialog, "Vek.Presentation.Dialogs")
    VFP_METADATA
public:
    std::string Message;
    std::uint8_t MessageType = vfpMessageWarning;
    std::uint8_t Buttons = vfpButtonsOk;
    std::uint8_t DefaultButton = vfpDefaultOk;
};

// Sender is the dialog to show.
class TVfpDialogExecuteEvent : public TVfpEvent {
    VEK_CLASS_IN(TVfpDialogExecuteEvent, TVfpEvent, "Vek.Presentation.Dialogs")
public:
    using TVfpEvent::TVfpEvent;
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
};

class TVfpDialogResultEvent : public TVfpEvent {
    VEK_CLASS_IN(TVfpDialogResultEvent, TVfpEvent, "Vek.Presentation.Dialogs")
    VFP_METADATA
public:
    TVfpDialogResultEvent() = default;
    TVfpDialogResultEvent(TVfpDialog* dialog, std::uint8_t result, TVfpDialogFileFilter* filter)
        : TVfpEvent(dialog), Result(result), Filter(filter)
    {
    }

    std::uint8_t Result = vfpResultAccepted;
    TVfpDialogFileFilter* Filter = nullptr;
};

class TVfpDialogOpenFileResultEvent : public TVfpDialogResultEvent {
    VEK_CLASS_IN(TVfpDialogOpenFileResultEvent, TVfpDialogResultEvent, "Vek.Presentation.Dialogs")
    VFP_METADATA
public:
    TVfpDialogOpenFileResultEvent() = default;
    // With result 0 the file named by the dialog's Filename is read whole
    // (an unreadable file raises EOSError), unless it is larger than the
    // dialog's MaxSize: then it is left unread and Oversized is set;
    // otherwise Data stays empty.
    TVfpDialogOpenFileResultEvent(TVfpDialogFileOpen* dialog, std::uint8_t result, TVfpDialogFileFilter* filter);

    TVfcByteDynArray Data;
    bool Oversized = false;
};

// The rendering application writes Data to Filename: Mode 1 without asking,
// Mode 0 asking before it overwrites a file.
class TVfpDialogSaveExecute : public TVfpObject {
    VEK_CLASS_IN(TVfpDialogSaveExecute, TVfpObject, "Vek.Presentation.Dialogs")
    VFP_METADATA
public:
    enum : std::uint8_t { AskBeforeOverwrite = 0, Overwrite = 1 };

    TVfpDialogSaveExecute() = default;
    TVfpDialogSaveExecute(std::string filename, TVfcByteDynArray data, std::uint8_t mode)
        : Data(std::move(data)), Filename(std::move(filename)), Mode(mode)
    {
    }

    TVfcByteDynArray Data;
    std::string Filename;
    std::uint8_t Mode = AskBeforeOverwrite;
};

// The rendering application's word that a save request could not be carried
// out (it has told the user why): its Sender is the request, which stays in
// the store for whoever made it to remove. A request carried out, or given
// up by the user, is removed by the rendering application.
class TVfpDialogSaveFailedEvent : public TVfpEvent {
    VEK_CLASS_IN(TVfpDialogSaveFailedEvent, TVfpEvent, "Vek.Presentation.Dialogs")
    VFP_METADATA
public:
    TVfpDialogSaveFailedEvent() = default;
    TVfpDialogSaveFailedEvent(TVfpDialogSaveExecute* request, std::string reason)
        : TVfpEvent(request), Reason(std::move(reason))
    {
    }

    std::string Reason;
};

// A request to close: a renderer asks for a page, the server answers with
// one whose Sender is the form or page allowed to close.
class TVfpCloseQueryEvent : public TVfpEvent {
    VEK_CLASS_IN(TVfpCloseQueryEvent, TVfpEvent, "Vek.Presentation.Dialogs")
public:
    using TVfpEvent::TVfpEvent;
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
};

} // namespace Vek
