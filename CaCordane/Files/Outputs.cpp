#include "CaCordane/Files/Outputs.h"

#include "Native/Cordane/Application/Cordane.h"

namespace Vek {

namespace {

// Reaction types 0..13 are their own codes; codes 14..17 have no type (the
// output keeps its own) and codes past 17 refuse the file.
constexpr std::int16_t kReactionCodes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
constexpr std::int16_t kReactionValues[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, -1, -1, -1, -1};
constexpr TVfhCaFileCodeTable kReactionTypes{kReactionCodes, kReactionValues};

constexpr std::int16_t kTroubleCodes[] = {0, 1, 14, 15, 16, 2, 3, 4, 17, 7, 8, 9, 10};
constexpr std::int16_t kTroubleValues[] = {0, 1, 5, 6, 7, -1, -1, 9, 10, 11, 12, -1, -1, -1, 2, 3, 4, 8};
constexpr TVfhCaFileCodeTable kTroubles{kTroubleCodes, kTroubleValues};

constexpr std::uint8_t kStatusReaction = 13;

constexpr TVfhCaFileField kOutput[] = {
    VfhCode("ReactionType", kReactionTypes, false),
    VfhField("ReactionTroublesType"),
    VfhField("ReactionGroupsType"),
    VfhField("ReactionZonesType"),
    VfhField("Name"),
};

constexpr TVfhCaFileField kParameters[] = {
    VfhField("Duration"),
    VfhField("Inversed"),
    VfhField("SignalType"),
    VfhField("AllowUserEditing"),
};

constexpr TVfhCaFileField kTroubleReaction[] = {VfhKey("Output"), VfhCode("TroubleType", kTroubles, true)};
constexpr TVfhCaFileField kGroupReaction[] = {VfhKey("Output"), VfhKey("Group")};
constexpr TVfhCaFileField kZoneReaction[] = {VfhKey("Output"), VfhKey("Zone")};

TVfhCordaneOutput* FindOutput(TVfcStorageAbstractClient& client, const TVfhNativeDevice* panel, std::int32_t id,
                              bool statusToo = true)
{
    return VfhCaFileFind<TVfhCordaneOutput>(client, id, [&](TVfhCordaneOutput* o) {
        return VfhCordaneOfPanelOrModules(o->Device, panel) && (statusToo || o->ReactionType != kStatusReaction);
    });
}

TVfhCaFileFilter* OutputsOf(const TVfhNativeDevice* panel, bool statusToo)
{
    return new TVfhCaFileFilter([panel, statusToo](TObject* o) {
        auto* output = static_cast<TVfhCordaneOutput*>(o);
        return VfhCordaneOfPanelOrModules(output->Device, panel) &&
               (statusToo || output->ReactionType != kStatusReaction);
    });
}

} // namespace

const TVfhCaFileCodeTable& VfhCordaneReactionTypeCodes() { return kReactionTypes; }
const TVfhCaFileCodeTable& VfhCordaneTroubleCodes() { return kTroubles; }

// ---------------------------------------------------------------------------

void TVfhCaCordaneFileBlockOutputs2::GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter,
                                                  std::string& order)
{
    instanceClass = &TVfhCordaneOutput::StaticClassInfo();
    filter = OutputsOf(&GetDevice(), true);
    order = "Id";
}

void TVfhCaCordaneFileBlockOutputs2::WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position)
{
    WriteInteger(buffer, position, static_cast<TVfhCordaneOutput*>(instance)->Id);
    TVfhCaFileRecord(*this, GetClient()).Write(instance, kOutput, buffer, position);
}

void TVfhCaCordaneFileBlockOutputs2::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    TVfcStorageAbstractClient& client = GetClient();
    TVfhCordaneOutput* output = FindOutput(client, &GetDevice(), ReadInteger(bytes, position));
    // The outputs come with the panel and the expanders read before: one the
    // file names but does not hold means the file cannot be read.
    if (!output) throw EVfhCaFileUnknownFormat();
    TVfhCaFileRecord(*this, client).Read(output, kOutput, bytes, position);
    client.UpdateInstance(output);
}

void TVfhCaCordaneFileBlockOutputParametersCustom::GetSelection(const ClassInfo*& instanceClass,
                                                                TVfcInstanceFilter*& filter, std::string& order)
{
    instanceClass = &TVfhCordaneOutput::StaticClassInfo();
    filter = OutputsOf(&GetDevice(), false);
    order = "Id";
}

void TVfhCaCordaneFileBlockOutputParametersCustom::WriteRecord(TObject* instance, TVfhCaFileBytes& buffer,
                                                               size_t& position)
{
    WriteInteger(buffer, position, static_cast<TVfhCordaneOutput*>(instance)->Id);
    TVfhCaFileRecord(*this, GetClient()).Write(instance, kParameters, buffer, position);
}

void TVfhCaCordaneFileBlockOutputParametersCustom::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    TVfcStorageAbstractClient& client = GetClient();
    TVfhCaFileRecord record(*this, client);
    TVfhCordaneOutput* output = FindOutput(client, &GetDevice(), ReadInteger(bytes, position), false);
    if (!output) {
        // Stepped over whole, so the next record starts where it was written.
        record.Skip(TVfhCordaneOutput::StaticClassInfo(), kParameters, bytes, position);
        return;
    }
    record.Read(output, kParameters, bytes, position);
    client.UpdateInstance(output);
}

// ---------------------------------------------------------------------------

void TVfhCaCordaneFileBlockOutputReactions::GetSelection(const ClassInfo*& instanceClass,
                                                         TVfcInstanceFilter*& filter, std::string&)
{
    instanceClass = &GetReactionClass();
    const TVfhNativeDevice* panel = &GetDevice();
    // Every reaction class names its output by the attribute "Output".
    TVfcMetadataAttribute* owner =
        GetClient().Catalogue().GetMetadataByInstanceClass(instanceClass)->GetAttributeByName("Output");
    TVfcStorageAbstractClient* client = &GetClient();
    filter = new TVfhCaFileFilter([panel, owner, client](TObject* o) {
        auto* output = static_cast<TVfhCordaneOutput*>(TVfcDataAccessorInstance::GetValue(owner->ReadFor(client, o)));
        return output && VfhCordaneOfPanelOrModules(output->Device, panel);
    });
}

void TVfhCaCordaneFileBlockOutputReactions::WriteRecord(TObject* instance, TVfhCaFileBytes& buffer,
                                                        size_t& position)
{
    TVfhCaFileRecord(*this, GetClient()).Write(instance, GetFields(), buffer, position);
}

const ClassInfo& TVfhCaCordaneFileBlockOutputReactionTroubles2::GetReactionClass() const
{
    return TVfhCordaneOutputReactionTrouble::StaticClassInfo();
}

TVfhCaFileFields TVfhCaCordaneFileBlockOutputReactionTroubles2::GetFields() const { return kTroubleReaction; }

void TVfhCaCordaneFileBlockOutputReactionTroubles2::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    TVfcStorageAbstractClient& client = GetClient();
    const std::int32_t outputId = ReadInteger(bytes, position);
    // A code past the table refuses the file; one without a trouble kind
    // drops the record.
    const std::int32_t trouble = kTroubles.ToValue(ReadByte(bytes, position));
    TVfhCordaneOutput* output = FindOutput(client, &GetDevice(), outputId);
    if (output && trouble >= 0)
        client.AddInstance(
            std::make_unique<TVfhCordaneOutputReactionTrouble>(output, static_cast<std::uint8_t>(trouble)));
}

const ClassInfo& TVfhCaCordaneFileBlockOutputReactionGroups::GetReactionClass() const
{
    return TVfhCordaneOutputReactionGroup::StaticClassInfo();
}

TVfhCaFileFields TVfhCaCordaneFileBlockOutputReactionGroups::GetFields() const { return kGroupReaction; }

void TVfhCaCordaneFileBlockOutputReactionGroups::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    TVfcStorageAbstractClient& client = GetClient();
    const TVfhNativeDevice* panel = &GetDevice();
    const std::int32_t outputId = ReadInteger(bytes, position);
    const std::int32_t groupId = ReadInteger(bytes, position);
    TVfhCordaneOutput* output = FindOutput(client, panel, outputId);
    auto* group =
        VfhCaFileFind<TVfhCordaneGroup>(client, groupId, [&](TVfhCordaneGroup* g) { return g->Device == panel; });
    if (output && group) client.AddInstance(std::make_unique<TVfhCordaneOutputReactionGroup>(output, group));
}

const ClassInfo& TVfhCaCordaneFileBlockOutputReactionZones::GetReactionClass() const
{
    return TVfhCordaneOutputReactionZone::StaticClassInfo();
}

TVfhCaFileFields TVfhCaCordaneFileBlockOutputReactionZones::GetFields() const { return kZoneReaction; }

void TVfhCaCordaneFileBlockOutputReactionZones::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    TVfcStorageAbstractClient& client = GetClient();
    const TVfhNativeDevice* panel = &GetDevice();
    const std::int32_t outputId = ReadInteger(bytes, position);
    const std::int32_t zoneId = ReadInteger(bytes, position);
    TVfhCordaneOutput* output = FindOutput(client, panel, outputId);
    auto* zone = VfhCaFileFind<TVfhCordaneZone>(
        client, zoneId, [&](TVfhCordaneZone* z) { return VfhCordaneOfPanelOrModules(z->Device, panel); });
    if (output && zone) client.AddInstance(std::make_unique<TVfhCordaneOutputReactionZone>(output, zone));
}

} // namespace Vek
