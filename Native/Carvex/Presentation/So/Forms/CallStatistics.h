#pragma once
// The receiver's call statistics as a table: one row per call, with the main
// account whose phone number called when there is one (unit
// Vek.Hardware.Native.Carvex.Presentation.So.Forms.CallStatistics).
#include <vector>

#include "Frameworks/PresentationServer/Forms.h"

namespace Vek {

class TVfhCarvex;
class TVfpGrid;
class TVfpToolButtonSaveAs;
struct TVfhCarvexMcCallStatisticsRecord;

class TVfhSoCallStatistics : public TVpsControl {
    VEK_CLASS_IN(TVfhSoCallStatistics, TVpsControl, "Vek.Hardware.Native.Carvex.Presentation.So.Forms.CallStatistics")
public:
    // Caller's presentation transaction; the accounts are those of the
    // application's domain store.
    TVfhSoCallStatistics(TVpsApplication& application, const std::vector<TVfhCarvexMcCallStatisticsRecord>& records,
                         TVfhCarvex* receiver);
    ~TVfhSoCallStatistics() override;

    TVfpGrid* Model() const noexcept { return FModel; }
    // "Голос", "Данные", "SMS", or "<Неизвестный> (n)".
    static std::string KindText(std::uint8_t kind);

private:
    TVfpGrid* FModel;
};

class TVfhSoFormCallStatistics : public TVpsForm {
    VEK_CLASS_IN(TVfhSoFormCallStatistics, TVpsForm,
                 "Vek.Hardware.Native.Carvex.Presentation.So.Forms.CallStatistics")
public:
    // Caller's presentation transaction.
    TVfhSoFormCallStatistics(TVpsFormManager& manager, TVfhCarvex* receiver);

    // A new table of the records in place of the last one (caller's
    // presentation transaction).
    void SetRecords(const std::vector<TVfhCarvexMcCallStatisticsRecord>& records);

    TVfhSoCallStatistics* Table() const noexcept { return FTable; }
    TVfpToolButtonSaveAs* SaveAs() const noexcept { return FSaveAs; }
    TVfpIcon* GetIcon() const override;

protected:
    void ReleaseContent() override;

private:
    TVfhCarvex* FReceiver;
    TVfhSoCallStatistics* FTable = nullptr;
    TVfpToolButtonSaveAs* FSaveAs = nullptr;
};

} // namespace Vek
