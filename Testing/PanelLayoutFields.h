#pragma once
// Checks of a panel family's layout against its image generator: a write
// weighs a declared table field by field, so each declared field must lie
// inside its record, no two of a record may share a bit, and every field the
// generator writes into such a table must lie inside one declared field or
// cover whole the declared fields it touches (a generator that wrote half of
// a declared field would have its bytes weighed as the field's own while it
// meant only part of them).
//
// A family's test runs the generator over a new panel's configuration and
// over a rich one whose attributes random edits then set through their
// editors (Testing/RandomConfiguration.h), each under TVfhImageFieldRecorder.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Native/Conventional/Application/DeviceImages.h"
#include "Native/Conventional/Application/MemoryLayout.h"
#include "Testing/PanelConnected.h"
#include "Testing/RandomConfiguration.h"

namespace Vek::Testing {

// The bits of each byte a field covers: a bit field its bits, any other
// field its bytes whole.
inline std::uint8_t LayoutFieldMask(const TVfhImageField& field)
{
    if (field.Codec != TVfhFieldCodec::Bits) return 0xFF;
    return std::uint8_t(((1u << field.BitCount) - 1u) << field.Bit);
}
inline bool LayoutFieldsMeet(const TVfhImageField& a, const TVfhImageField& b)
{
    return a.Offset < b.End() && b.Offset < a.End() && (LayoutFieldMask(a) & LayoutFieldMask(b)) != 0;
}
// Every bit of `inner` is one of `outer`'s.
inline bool LayoutFieldWithin(const TVfhImageField& inner, const TVfhImageField& outer)
{
    return inner.Offset >= outer.Offset && inner.End() <= outer.End() &&
           (LayoutFieldMask(inner) & ~LayoutFieldMask(outer)) == 0;
}

inline std::string LayoutTableName(const TVfhPanelLayout& layout, std::size_t t)
{
    return "table " + std::to_string(t) + " \"" + layout.Tables[t].Words.One + "\"";
}
inline std::string LayoutFieldName(const TVfhLayoutField& field)
{
    return "field \"" + field.Name + "\" at " + std::to_string(field.Field.Offset) + "+" +
           std::to_string(field.Field.Width);
}

// What is wrong with the layout's declarations: a table of several records
// (a list of users, numbers, devices) that declares no fields, a field
// outside its record (or a bit field outside its byte), two fields of a
// record over one bit, a code a file never carries that is no declared
// field of its own.
inline std::vector<std::string> LayoutDeclarationFaults(const TVfhPanelLayout& layout)
{
    std::vector<std::string> faults;
    for (const auto& [hidden, field] : layout.Hidden) {
        bool declared = false;
        for (const TVfhPanelLayoutTable& table : layout.Tables)
            if (table.Table.Offset == hidden.Offset && table.Table.RecordSize == hidden.RecordSize)
                for (const TVfhLayoutField& f : table.Fields)
                    declared = declared || (f.Field.Offset == field.Offset && f.Field.Width == field.Width);
        if (!declared)
            faults.push_back("the hidden code at " + std::to_string(hidden.Offset) + " + " +
                             std::to_string(field.Offset) + " is no declared field");
    }
    for (std::size_t t = 0; t < layout.Tables.size(); ++t) {
        const TVfhPanelLayoutTable& table = layout.Tables[t];
        const std::vector<TVfhLayoutField>& fields = table.Fields;
        if (table.Table.Count > 1 && fields.empty())
            faults.push_back(LayoutTableName(layout, t) + " of " + std::to_string(table.Table.Count) +
                             " records declares no fields");
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (!fields[i].Field.FitsIn(table.Table.RecordSize))
                faults.push_back(LayoutTableName(layout, t) + ": " + LayoutFieldName(fields[i]) +
                                 " does not fit its record of " + std::to_string(table.Table.RecordSize) + " bytes");
            for (std::size_t j = i + 1; j < fields.size(); ++j)
                if (LayoutFieldsMeet(fields[i].Field, fields[j].Field))
                    faults.push_back(LayoutTableName(layout, t) + ": " + LayoutFieldName(fields[i]) + " and " +
                                     LayoutFieldName(fields[j]) + " share bits");
        }
    }
    return faults;
}

// The fields written (at their place in the image) that cut a declared
// field of the table that holds their bytes (the first table that does, as
// a write takes it) without covering it whole or lying inside it.
inline std::vector<std::string> WrittenAcrossDeclaredFields(const TVfhPanelLayout& layout,
                                                            std::span<const TVfhImageField> written)
{
    std::set<std::string> faults;
    for (const TVfhImageField& field : written) {
        for (std::uint32_t at = field.Offset; at < field.End();) {
            const auto [t, record] = VfhLayoutRecordOf(layout, at);
            if (t < 0) {
                ++at;
                continue;
            }
            const TVfhPanelLayoutTable& table = layout.Tables[std::size_t(t)];
            const std::uint32_t start = table.Table.Record(record);
            for (const TVfhLayoutField& declared : table.Fields) {
                const TVfhImageField placed = declared.Field.At(start);
                if (!LayoutFieldsMeet(field, placed) || LayoutFieldWithin(field, placed) ||
                    LayoutFieldWithin(placed, field))
                    continue;
                faults.insert(LayoutTableName(layout, std::size_t(t)) + ", record " + std::to_string(record) + ": " +
                              LayoutFieldName(declared) + " cut by a written field at " +
                              std::to_string(field.Offset) + "+" + std::to_string(field.Width) +
                              (field.Codec == TVfhFieldCodec::Bits
                                   ? " bits " + std::to_string(field.Bit) + "+" + std::to_string(field.BitCount)
                                   : std::string()));
            }
            at = start + table.Table.RecordSize;
        }
    }
    return {faults.begin(), faults.end()};
}

// The fields a generation wrote into an image of the size, as the write job
// notes them.
inline std::vector<TVfhImageField> FieldsWritten(std::size_t size,
                                                 const std::function<void(std::span<std::uint8_t>)>& generate)
{
    std::vector<std::uint8_t> image(size);
    TVfhImageFieldRecorder recorder(image);
    generate(image);
    return {recorder.Fields().begin(), recorder.Fields().end()};
}

// `budget` attributes of the configuration's objects (its devices and their
// items) set through their editors to values the editors accept. An edit
// whose setter refuses it is rolled back by the store, one that brings a
// validation message is taken back (as a technician corrects it, and as
// validation keeps it from a write); an object an edit deleted is passed
// over.
inline void EditAtRandom(TVfcStorageAbstractClient& client, std::uint64_t seed, int budget)
{
    TSeededRandom random(seed);
    struct TEdit {
        TObject* Instance;
        std::string Attribute;
    };
    const TConfigurationScope scope{[](TObject* o) {
                                        return o->InheritsFrom(TVfhNativeDevice::StaticClassInfo()) ||
                                               o->InheritsFrom(TVfhNativeDeviceItem::StaticClassInfo());
                                    },
                                    {"State", "StateMask", "Default", "SerialReported", "Caption"}};
    std::vector<TEdit> all;
    for (TObject* o : TConfigurationText::Select(client, scope))
        for (const TVfcMetadataAttribute* a : client.Catalogue().GetMetadata(o)->StoredAttributes())
            if (scope.Counts(a)) all.push_back({o, a->Name()});
    auto messages = [&] {
        std::size_t count = 0;
        client.ValidationTree()->ForEach([&](const TVfcMetadataValidationMessage&) { ++count; });
        return count;
    };
    TRandomEdits edits(client, random);
    for (int i = 0; i < budget && !all.empty(); ++i) {
        const TEdit& chosen = all[random.Below(all.size())];
        if (!client.ContainsInstance(chosen.Instance)) continue;
        TVfcMetadataAttribute* a = nullptr;
        if (!client.Catalogue().GetMetadata(chosen.Instance)->TryGetAttributeByName(chosen.Attribute, a)) continue;
        const TVfcDataContainer old = a->ReadFor(&client, chosen.Instance);
        const std::size_t before = messages();
        if (!edits.Edit(chosen.Instance, *a) || !client.ContainsInstance(chosen.Instance)) continue;
        if (messages() <= before && client.State() != TVfcStorageAbstractClient::vfcClientPendingInvalid) continue;
        try {
            VfcInTransaction(client, [&] { a->SetValue(&client, chosen.Instance, old); });
        } catch (const std::exception&) {
        }
    }
}

// Items of the configuration deleted at random, one in `percent`: the
// records of a user, a number or a device the generator then writes absent
// over the panel's image. The panel itself stays.
inline void DeleteAtRandom(TVfcStorageAbstractClient& client, TVfhNativeDevice* panel, std::uint64_t seed,
                           unsigned percent)
{
    TSeededRandom random(seed);
    std::vector<TObject*> chosen;
    for (TObject* o : client.GetInstances(TVfhNativeDeviceItem::StaticClassInfo()))
        if (random.Chance(percent)) chosen.push_back(o);
    for (TObject* o : client.GetInstances(TVfhNativeDevice::StaticClassInfo()))
        if (o != panel && random.Chance(percent)) chosen.push_back(o);
    for (TObject* o : chosen) {
        // One deleted before may have taken it along.
        if (!client.ContainsInstance(o)) continue;
        try {
            VfcInTransaction(client, [&] { client.DeleteInstance(o); });
        } catch (const std::exception&) {
        }
    }
}

// The store of a family's test model (a panel model's own, or its M's).
template <class Model>
TVfcStorageAbstractClient& LayoutModelClient(Model& model)
{
    if constexpr (requires { model.M.Client; })
        return *model.M.Client;
    else
        return *model.Client;
}

// The layout's declarations, and every field the family's generator writes
// into a declared table within them: over a new panel's configuration; over
// a rich one (Fill's, inside a transaction) edited at random; and over the
// panel's image read back by a connected model, edited again and with items
// deleted. A configuration validation refuses (the random edits left it
// invalid) is passed over; one seed at least must get through.
template <class Model, auto Generate, auto Fill>
void ExpectGenerationsWithinLayout(const TVfhPanelLayout& layout, std::size_t size, std::uint64_t seeds = 6)
{
    EXPECT_EQ(LayoutDeclarationFaults(layout), std::vector<std::string>{});
    auto written = [&](Model& model) {
        return WrittenAcrossDeclaredFields(layout, FieldsWritten(size, [&](std::span<std::uint8_t> image) {
                                               Generate(&LayoutModelClient(model), model.Panel, image);
                                           }));
    };
    {
        Model fresh;
        EXPECT_EQ(written(fresh), std::vector<std::string>{}) << "a new panel's configuration";
    }
    std::uint64_t generated = 0;
    std::string refused;
    for (std::uint64_t seed = 1; seed <= seeds; ++seed) {
        // An edit whose undoing does not undo all it did (a module's zone
        // range, which its sensors follow) may leave what validation
        // refuses, and which edits come up depends on the order the store
        // gives: the seed is tried again with fewer edits, down to none.
        for (const int budget : {60, 20, 5, 0}) {
            Model model;
            TVfcStorageAbstractClient& client = LayoutModelClient(model);
            try {
                VfcInTransaction(client, [&] { Fill(&client, model.Panel); });
                EditAtRandom(client, seed, budget);
                // What validation refuses is never written: nothing to weigh.
                if (client.State() == TVfcStorageAbstractClient::vfcClientPendingInvalid) {
                    if (refused.empty()) {
                        refused = "seed " + std::to_string(seed) + " left invalid:";
                        client.ValidationTree()->ForEach([&](const TVfcMetadataValidationMessage& m) {
                            refused += std::string(" ") + m.Instance->GetClassInfo().Name() + "." +
                                       (m.Attribute ? m.Attribute->Name() : std::string()) + ": \"" + m.Text + "\"";
                        });
                    }
                    continue;
                }
                EXPECT_EQ(written(model), std::vector<std::string>{}) << "seed " << seed;
                ++generated;
                std::vector<std::uint8_t> image(size);
                Generate(&client, model.Panel, image);
                ConnectToPanel(model.Panel);
                model.Parse(image);
                EditAtRandom(client, seed + 1000, 30);
                DeleteAtRandom(client, model.Panel, seed, 20);
                // Deletions may leave what validation refuses: then only the
                // first generation counts.
                if (client.State() != TVfcStorageAbstractClient::vfcClientPendingInvalid) {
                    EXPECT_EQ(written(model), std::vector<std::string>{}) << "seed " << seed << " over the panel's image";
                }
                break;
            } catch (const Exception& e) {
                // A configuration validation would have refused.
                if (refused.empty()) refused = "seed " + std::to_string(seed) + ": " + e.what();
            }
        }
    }
    EXPECT_GE(generated, 1u) << "no random configuration was generated; " << refused;
}

} // namespace Vek::Testing
