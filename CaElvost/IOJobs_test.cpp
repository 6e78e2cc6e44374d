// The Elvost connection and write jobs end to end against a simulated type-48
// panel (the shared job tests over the Elvost data).
#include "CaElvost/ElvostImageFixture.h"
#include "CaElvost/IO.h"
#include "Testing/PanelJobsTests.h"

namespace Vek::Testing {
namespace {

// The shared suite's ways of making objects, on the Elvost model.
struct TElvostWiredZones {};
// Takes the caption as an argument and sets it after creation, because the model's own Create
// accepts only client, panel and number.
struct TElvostJobUser {
    static TVfhElvostUser* Create(TVfcStorageAbstractClient* client, TVfhElvost* panel, std::int32_t id,
                                  const char* caption)
    {
        TVfhElvostUser* user = TVfhElvostUser::Create(client, panel, id);
        user->Caption = caption;
        return user;
    }
};
struct TElvostJobFob {
    // The suite passes the number before the type code and the panel last; the model's Create
    // wants panel, type, number, so the arguments are reordered here.
    static TVfhElvostRemoteControl* Create(TVfcStorageAbstractClient* client, std::int32_t id, std::uint16_t typeId,
                                           TVfhElvost* panel)
    {
        return TVfhElvostExpansion::Create<TVfhElvostRemoteControl>(client, panel, typeId, id);
    }
};

class TElvostJobsModel : public TElvostImageModel {
public:
    using TElvostModel::NewModule;
    // Wired-zone modules have no class of their own, so the empty tag type stands for them and is
    // turned into their type code. Any other tag fails to compile.
    template <class T>
    TVfhElvostExpansion* NewModule(std::int32_t id)
    {
        static_assert(std::is_same_v<T, TElvostWiredZones>);
        return NewModule(vfhElvostWiredZones, id);
    }
    template <class T>
    std::vector<std::int32_t> Ids()
    {
        // Wired-zone modules share TVfhElvostExpansion with other kinds such as relays, so listing
        // by class would mix them; the type code picks them out.
        if constexpr (std::is_same_v<T, TElvostWiredZones>) {
            std::vector<std::int32_t> ids;
            for (auto* m : Where<TVfhElvostExpansion>([](auto* m) { return m->TypeId == vfhElvostWiredZones; }))
                ids.push_back(m->Id);
            return ids;
        } else {
            return TElvostModel::Ids<T>();
        }
    }
    TVfhElvostExpansionIstrin* NewWireless(std::int32_t id, std::int32_t first, std::int32_t last)
    {
        return NewExpander(id, first, last);
    }
};

struct TElvostJobs {
    using Model = TElvostJobsModel;
    using Connection = TVfhCaElvostIOJobConnection;
    using SetSettings = TVfhCaElvostIOJobSetSettings;
    using WiredZoneModule = TElvostWiredZones;
    using User = TElvostJobUser;
    using RemoteControl = TElvostJobFob;
    static constexpr std::uint32_t ImageSize = VfhElvostImage::ImageSize;
    static constexpr std::int32_t ZoneGroup = 2;
    static constexpr std::uint32_t WriteOnlyUsers[] = {63, 64};
    static constexpr const char* UserCode = "471100";
    static constexpr std::int32_t FobBeyondKeys = 251;
    // Lies on wired-zone module 1: module n carries zones 8n+1 to 8n+8, so module 1 has 9 to 16.
    static constexpr std::int32_t ModuleZone = 15;
    static constexpr bool ChecksMessages = true;

    static std::unique_ptr<TSimulatedPanelLine> MakeLine()
    {
        auto line = std::make_unique<TSimulatedPanelLine>(48, VfhElvostImage::ImageSize);
        // The simulated panel starts from the factory image, so a job has a full, valid
        // configuration to read.
        line->Panel.SetImage(TElvostImageModel::Factory());
        return line;
    }
    // Byte offset of the user's record, 1556 + 20 * n: user 63 starts at 2816.
    static std::uint32_t UserRecord(std::uint32_t n) { return VfhElvostImage::Users.Record(n); }
    static void EditFamily(TVfhElvost* panel) { panel->Gsm->TestPeriod = MakeDuration(2, TVfcDurationUnits::Hours); }
};

using ElvostJobs = PanelJobs<TElvostJobs>;

// Sensors take all 250 radio slots, which still generates; the one key fob added then has no slot.
TEST_F(ElvostJobs, AFullRadioAreaFailsBeforeAnythingIsSent)
{
    FillRadioSlots();
    ASSERT_NO_THROW(Generate());
    NewFob(1);
    Connected();
    // Counted after connecting, so that only notes made by the failed creation would show.
    const std::size_t notes = Notes.size();
    EXPECT_THROW(TVfhCaElvostIOJobSetSettings::Create(Controller.get()), EAssertionFailed);
    EXPECT_EQ(Notes.size(), notes);
    EXPECT_TRUE(Writes().empty());
}

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Elvost, PanelJobs, TElvostJobs);

} // namespace Vek::Testing
