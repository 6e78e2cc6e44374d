#pragma once
// The renderer's side of the server's questions, for tests that walk the
// window as a user sure of each step does.
#include <algorithm>
#include <memory>
#include <vector>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/Dialogs.h"

namespace Vek::Testing {

// Every question asked is answered yes; an answer may bring another
// question, answered in the next of a few rounds.
inline void AnswerEveryQuestionYes(TVfcStorageClient& renderer)
{
    for (int round = 0; round < 4; ++round) {
        std::vector<TVfpDialog*> asked;
        for (TObject* o : renderer.GetInstances(TVfpDialogExecuteEvent::StaticClassInfo())) {
            auto* event = static_cast<TVfpDialogExecuteEvent*>(o);
            if (event->Sender && event->Sender->Is<TVfpDialogConfirmation>())
                asked.push_back(static_cast<TVfpDialog*>(event->Sender));
        }
        if (asked.empty()) return;
        for (TObject* o : renderer.GetInstances(TVfpDialogExecuteEvent::StaticClassInfo()))
            if (std::find(asked.begin(), asked.end(), static_cast<TVfpEvent*>(o)->Sender) != asked.end())
                VfcInTransaction(renderer, [&] { renderer.DeleteInstance(o); });
        for (TVfpDialog* dialog : asked)
            if (renderer.ContainsInstance(dialog))
                VfcInTransaction(renderer, [&] {
                    renderer.AddInstance(std::make_unique<TVfpDialogResultEvent>(dialog, vfpResultYes, nullptr));
                });
    }
}

} // namespace Vek::Testing
