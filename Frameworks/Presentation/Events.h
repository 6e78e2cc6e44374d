#pragma once
// Event objects of the model (unit Vek.Presentation.Events): renderers insert
// them to tell the server about user input, the server a few to ask the
// renderer for something. The receiver removes an event once it handled it.
#include <cstdint>
#include <string>

#include "Frameworks/Presentation/Definitions.h"

namespace Vek {

class TVfpEvent : public TVfpObject {
    VEK_CLASS_IN(TVfpEvent, TVfpObject, "Vek.Presentation.Events")
public:
    explicit TVfpEvent(TVfpObject* sender = nullptr) : Sender(sender) {}

    // The model object the event is about; the event goes when it goes.
    TVfpObject* Sender = nullptr;

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
    static void RegisterAttributes(TVfcMetadataClass* metaClass);
};

// A key typed into a text editor, with the text and caret position at that moment.
class TVfpKeyPressEvent : public TVfpEvent {
    VEK_CLASS_IN(TVfpKeyPressEvent, TVfpEvent, "Vek.Presentation.Events")
public:
    TVfpKeyPressEvent() = default;
    TVfpKeyPressEvent(TVfpObject* editControl, bool shift, bool ctrl, bool alt, std::uint16_t key,
                      std::string currentText, std::int32_t currentPosition)
        : TVfpEvent(editControl), ShiftPressed(shift), CtrlPressed(ctrl), AltPressed(alt), Key(key),
          CurrentText(std::move(currentText)), CurrentPosition(currentPosition)
    {
    }

    bool ShiftPressed = false;
    bool CtrlPressed = false;
    bool AltPressed = false;
    // Virtual key code.
    std::uint16_t Key = 0;
    std::string CurrentText;
    std::int32_t CurrentPosition = 0;

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
    static void RegisterAttributes(TVfcMetadataClass* metaClass);
};

// Not an event: the server asks the renderer to open a file or start a
// program; the answer is a TVfpExecuteProcessResultEvent whose Sender is this
// request, which stays in the store.
class TVfpExecuteProcess : public TVfpObject {
    VEK_CLASS_IN(TVfpExecuteProcess, TVfpObject, "Vek.Presentation.Events")
public:
    TVfpExecuteProcess() = default;
    TVfpExecuteProcess(std::string executableFilePath, std::string parameters)
        : ExecutableFilePath(std::move(executableFilePath)), Parameters(std::move(parameters))
    {
    }

    std::string ExecutableFilePath;
    std::string Parameters;

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
    static void RegisterAttributes(TVfcMetadataClass* metaClass);
};

class TVfpExecuteProcessResultEvent : public TVfpEvent {
    VEK_CLASS_IN(TVfpExecuteProcessResultEvent, TVfpEvent, "Vek.Presentation.Events")
public:
    enum : std::uint8_t { Done = 0, FileNotFound = 1, AccessDenied = 2, OtherFailure = 3 };

    TVfpExecuteProcessResultEvent() = default;
    TVfpExecuteProcessResultEvent(TVfpExecuteProcess* request, std::uint8_t result)
        : TVfpEvent(request), Result(result)
    {
    }

    std::uint8_t Result = Done;

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
    static void RegisterAttributes(TVfcMetadataClass* metaClass);
};

} // namespace Vek
