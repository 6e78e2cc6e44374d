/*
 * Moves the settings and reactions of a panel's outputs between the client's instances and the
 * records of a file. For settings, GetSelection picks the outputs and their order, WriteRecord
 * puts the Id ahead of a field list, and ReadRecord takes the Id off, looks the output up and
 * fills it from the same list. A trouble record that is read adds a new link object instead.
 * Writing and reading share the field lists, the code tables and the ownership test, so a change
 * to one direction has to be made in the other.
 */
#include "CaCordane/Files/Outputs.h"

#include "Native/Cordane/Application/Cordane.h"

namespace Vek {

namespace {

// Reaction types 0..13 are their own codes; codes 14..17 have no type (the
// output keeps its own) and codes past 17 refuse the file.
constexpr std::int16_t kReactionCodes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
constexpr std::int16_t kReactionValues[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, -1, -1, -1, -1};
constexpr TVfhCaFileCodeTable kReactionTypes{kReactionCodes, kReactionValues};

// Indexed by trouble type and holding its code, while the table below is indexed by code and holds
// the type. Type 2 is written as code 14, and entry 14 below gives 2 back; codes 5, 6 and 11 to 13
// give -1. A new type needs an entry in both.
constexpr std::int16_t kTroubleCodes[] = {0, 1, 14, 15, 16, 2, 3, 4, 17, 7, 8, 9, 10};
constexpr std::int16_t kTroubleValues[] = {0, 1, 5, 6, 7, -1, -1, 9, 10, 11, 12, -1, -1, -1, 2, 3, 4, 8};
constexpr TVfhCaFileCodeTable kTroubles{kTroubleCodes, kTroubleValues};

// Outputs with this reaction type are left out of the custom parameters block, both when writing
// and when reading.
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

// The trouble block's ReadRecord takes this layout apart by hand, an integer and then one byte, so
// the two must be changed together.
constexpr TVfhCaFileField kTroubleReaction[] = {VfhKey("Output"), VfhCode("TroubleType", kTroubles, true)};
constexpr TVfhCaFileField kGroupReaction[] = {VfhKey("Output"), VfhKey("Group")};
constexpr TVfhCaFileField kZoneReaction[] = {VfhKey("Output"), VfhKey("Zone")};

// Gives null when the panel owns no output with this Id or, with statusToo false, when the one it
// owns has the status reaction.
TVfhCordaneOutput* FindOutput(TVfcStorageAbstractClient& client, const TVfhNativeDevice* panel, std::int32_t id,
                              bool statusToo = true)
{
    return VfhCaFileFind<TVfhCordaneOutput>(client, id, [&](TVfhCordaneOutput* o) {
        return VfhCordaneOwns(panel, o) && (statusToo || o->ReactionType != kStatusReaction);
    });
}

// Applies the same test as FindOutput, so that an output picked for writing is one that reading
// can find again. The cast relies on the selection naming TVfhCordaneOutput as its instance class.
TVfhCaFileFilter* OutputsOf(const TVfhNativeDevice* panel, bool statusToo)
{
    return new TVfhCaFileFilter([panel, statusToo](TObject* o) {
        auto* output = static_cast<TVfhCordaneOutput*>(o);
        return VfhCordaneOwns(panel, output) && (statusToo || output->ReactionType != kStatusReaction);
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
    // The Id goes first and by hand because kOutput does not hold it; ReadRecord takes it off the
    // same way.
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

// An output that is absent, or has the status reaction, is no error here, unlike in the outputs
// block. The test looks at the reaction type the output has at the moment of reading, so a type
// set by records read earlier decides whether these parameters are applied.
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

TVfhCaFileFields TVfhCaCordaneFileBlockOutputReactionTroubles2::GetLinkFields() const { return kTroubleReaction; }

bool TVfhCaCordaneFileBlockOutputReactionTroubles2::HasFrom(TVfhCordaneOutput* output) const
{
    return VfhCordaneOwns(&GetDevice(), output);
}

// Both fields are read before anything is decided, so a dropped record still leaves the position
// at the next one. Code 14 adds a link of type 2; code 5 gives -1 and adds nothing, nor does an
// output the panel lacks.
void TVfhCaCordaneFileBlockOutputReactionTroubles2::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    TVfcStorageAbstractClient& client = GetClient();
    const std::int32_t outputId = ReadInteger(bytes, position);
    // A code past the table refuses the file; one without a trouble kind
    // drops the record.
    const std::int32_t trouble = kTroubles.ToValue(ReadByte(bytes, position));
    TVfhCordaneOutput* output = FindOutput(client, &GetDevice(), outputId);
    // The sign is tested before the cast: as an unsigned byte, -1 would turn into type 255.
    if (output && trouble >= 0)
        client.AddInstance(
            std::make_unique<TVfhCordaneOutputReactionTrouble>(output, static_cast<std::uint8_t>(trouble)));
}

TVfhCaFileFields TVfhCaCordaneFileBlockOutputReactionGroups::GetLinkFields() const { return kGroupReaction; }

TVfhCaFileFields TVfhCaCordaneFileBlockOutputReactionZones::GetLinkFields() const { return kZoneReaction; }

} // namespace Vek
