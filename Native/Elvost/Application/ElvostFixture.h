#pragma once
// An Elvost panel in a pane-like store, for the family's model, image and job
// tests: making modules, zones and radio devices as the pane and the parser
// do.
#include <string>

#include "Native/Cordane/Application/CordaneFixture.h"
#include "Native/Elvost/Application/Elvost.h"

namespace Vek::Testing {

class TElvostModel {
public:
    // A caching client applies at the end of each transaction, as the pane's
    // does, and keeps the validation messages of what it holds.
    explicit TElvostModel(bool caching = true)
        : M((RegisterElvostModel(), caching), &RegisterElvostMetadata)
    {
        Panel = M.InTransaction([&] { return TVfhElvost::Create(M.Client); });
    }

    template <class T = TVfhElvostExpansion>
    T* NewModule(std::uint16_t typeId, std::int32_t id)
    {
        return M.InTransaction([&] { return TVfhElvostExpansion::Create<T>(M.Client, Panel, typeId, id); });
    }
    // A radio expander using zones first..last.
    TVfhElvostExpansionIstrin* NewExpander(std::int32_t id, std::int32_t first, std::int32_t last)
    {
        auto* expander = NewModule<TVfhElvostExpansionIstrin>(vfhElvostRadioExpander, id);
        M.InTransaction([&] {
            expander->UseOption = 1;
            expander->FirstZoneId = first;
            expander->LastZoneId = last;
            M.Client->UpdateInstance(expander);
        });
        return expander;
    }
    TVfhElvostZone* NewZone(std::int32_t id, std::uint8_t type = VfhZoneTypeNoDelay, std::int32_t group = 1)
    {
        return M.InTransaction([&] { return TVfhElvostZone::Create(M.Client, Group(group), id, type); });
    }
    TVfhElvostSensor* NewSensor(std::int32_t id, TVfhElvostZone* zone, std::int32_t inZone,
                                std::string serial = "00:00:80:01:02:03", std::uint16_t typeId = 128)
    {
        return M.InTransaction([&] {
            auto* sensor = TVfhElvostExpansion::Create<TVfhElvostSensor>(M.Client, Panel, typeId, id);
            sensor->Serial = std::move(serial);
            sensor->Zone = zone;
            sensor->InZoneId = inZone;
            M.Client->UpdateInstance(sensor);
            return sensor;
        });
    }
    TVfhElvostRemoteControl* NewFob(std::int32_t id, std::uint16_t typeId = 131,
                                    std::string serial = "00:00:83:0A:0B:0C")
    {
        return M.InTransaction([&] {
            auto* fob = TVfhElvostExpansion::Create<TVfhElvostRemoteControl>(M.Client, Panel, typeId, id);
            fob->Serial = std::move(serial);
            M.Client->UpdateInstance(fob);
            return fob;
        });
    }
    template <class T, class Test>
    std::vector<T*> Where(Test&& test)
    {
        std::vector<T*> result;
        for (T* item : M.All<T>())
            if (test(item)) result.push_back(item);
        return result;
    }
    template <class T>
    std::vector<std::int32_t> Ids()
    {
        std::vector<std::int32_t> ids;
        for (T* item : M.All<T>()) ids.push_back(item->Id);
        return ids;
    }
    TVfhElvostGroup* Group(std::int32_t id) { return M.ById<TVfhElvostGroup>(id); }
    TVfhElvostZone* Zone(std::int32_t id) { return M.ById<TVfhElvostZone>(id); }
    TVfhElvostOutput* Output(std::int32_t id) { return M.ById<TVfhElvostOutput>(id); }
    TVfhElvostUser* User(std::int32_t id) { return M.ById<TVfhElvostUser>(id); }

    TPanelModel M;
    TVfhElvost* Panel = nullptr;
};

} // namespace Vek::Testing
