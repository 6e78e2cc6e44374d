#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "Frameworks/Core/Rtl/ClassInfo.h"

namespace Vek {

class TVfaSetup;

// One one-time setup step. A step class derives directly from this class and
// overrides Execute; a step that needs another one first asks its runner to
// run that one (Setup->RunItem).
class TVfaSetupItem : public TObject {
    VEK_CLASS_IN(TVfaSetupItem, TObject, "Vek.Application.Setups")
public:
    enum TState : std::uint8_t {
        vfaSetupNotRun = 0,
        vfaSetupRunning = 1,
        vfaSetupDone = 2,
    };

    TVfaSetup* Setup = nullptr;
    std::uint8_t State = vfaSetupNotRun;
    // The caller's data given to the runner, typically a storage client.
    TObject* Context = nullptr;

    virtual void Execute() = 0;
};

// Runs a fixed list of steps over one context, each at most once, and refuses
// circular dependencies between them.
class TVfaSetup : public TObject {
    VEK_CLASS_IN(TVfaSetup, TObject, "Vek.Application.Setups")
public:
    // One step per class, in order. A class whose parent is not exactly
    // TVfaSetupItem, or a class given twice, is a programming error.
    TVfaSetup(TObject* context, std::initializer_list<const ClassInfo*> stepClasses);
    TVfaSetup(TObject* context, const std::vector<const ClassInfo*>& stepClasses);
    ~TVfaSetup() override;
    TVfaSetup(const TVfaSetup&) = delete;
    TVfaSetup& operator=(const TVfaSetup&) = delete;

    // Runs every step not yet done, in list order.
    virtual void Run();
    // Runs one step unless it is done; a step reached again while it runs
    // fails ("Circular dependencies detected"). An exception from Execute
    // leaves the step running and is raised again.
    void RunItem(TVfaSetupItem* item);

    const std::vector<std::unique_ptr<TVfaSetupItem>>& Items() const noexcept { return FItems; }
    // The step of the class (exact match), nullptr when the list has none.
    TVfaSetupItem* FindItem(const ClassInfo& stepClass) const noexcept;

private:
    std::vector<std::unique_ptr<TVfaSetupItem>> FItems;
};

} // namespace Vek
