#pragma once
// The live event log of a connected device (unit
// Vek.Hardware.Native.Presentation.So.Forms.EventsLog): a grid whose rows are
// the log records the device's event-log job publishes through the hardware
// manager, not objects of any store, and the form that shows it.
#include <array>
#include <cstdint>

#include "Frameworks/Hardware/Conventional/Management/Manager.h"
#include "Frameworks/Presentation/Grids.h"
#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/Objects.h"

namespace Vek {

class TVfhNativeMcEventLogPublish;
struct TVfhNativeMcLogRecord;

class TVfhSoGridEventsLog : public TVpsControl {
    VEK_CLASS_IN(TVfhSoGridEventsLog, TVpsControl, "Vek.Hardware.Native.Presentation.So.Forms.EventsLog")
public:
    static constexpr std::size_t ColumnCount = 17;

    // The grid with every column hidden; a column shows once a record fills
    // it. Listens to the log records published in the manager (caller's
    // presentation transaction).
    TVfhSoGridEventsLog(TVpsApplication& application, TVfhMcManager& manager);
    ~TVfhSoGridEventsLog() override;

    TVfpGrid* Model() const noexcept { return FModel; }
    TVfhMcManager& Manager() const noexcept { return *FManager; }
    // The column at a position of the table (0 date ... 14 record number, 15
    // the event's text).
    TVfpGridField* Column(std::size_t position) const { return FFields.at(position); }

    // One row for the record (caller's presentation transaction).
    void AddRecord(const TVfhNativeMcLogRecord& record);

private:
    void AddField(std::size_t position);
    void LogPublished(TVfhNativeMcEventLogPublish& event);
    void AddCell(TVfpGridItem* row, std::size_t position, const TVfcDataContainer& value);
    void ShowColumn(std::size_t position);

    std::array<TVfpGridField*, ColumnCount> FFields{};
    TVfpGrid* FModel;
    TVfhMcSubscription FPublished;
    TVfhMcManager* FManager;
};

class TVfpToolButtonSaveAs;

// The live log as a page of the detail pane, with a tool that saves the grid.
class TVfhSoFormEventsLog : public TVpsForm {
    VEK_CLASS_IN(TVfhSoFormEventsLog, TVpsForm, "Vek.Hardware.Native.Presentation.So.Forms.EventsLog")
public:
    // A view form without an object; the caller holds a presentation
    // transaction open and opens it (Open) once made.
    TVfhSoFormEventsLog(TVpsFormManager& manager, TVfhMcManager& hardware);

    TVfhSoGridEventsLog* Grid() const noexcept { return FGrid; }
    TVfpToolButtonSaveAs* SaveAsButton() const noexcept { return FSaveAs; }
    TVfpIcon* GetIcon() const override;
    std::string GetTitle() const override { return "Журнал событий"; }

protected:
    void ReleaseContent() override;

private:
    TVfpToolButtonSaveAs* FSaveAs = nullptr;
    TVfhSoGridEventsLog* FGrid = nullptr; // the form's content
};

// A save-as tool in a new group of a form's tool section, bound to a grid
// (the model is the caller's to delete).
TVfpToolButtonSaveAs* VfhAddSaveAsButton(TVpsForm& form, TVfpControl* grid, const char* iconId);

} // namespace Vek
