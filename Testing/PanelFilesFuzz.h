#pragma once
// The configuration-file fuzz harness of a panel family, over its traits.
// Byte 0 steers it: bit 0 set means the rest is a plain body of blocks that
// the harness puts behind a valid header of the family's device type and seals
// as a writer would, so that mutated blocks get past the CRC gates and reach
// every block reader. A file is either read whole or refused, leaving the store
// as it was; an assertion is a fault.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Application/Files/Template.h"
#include "Testing/DeviceModelStore.h"
#include "Testing/FileTemplateModel.h"

namespace Vek::Testing {

template <class F>
class TPanelFilesFuzz {
public:
    using TRegisterMetadata = void (*)(TVfcMetadataCatalogue&);
    // What else a family's refused file must not have changed (its own
    // classes and panel fields), appended to the shared fingerprint.
    using TMoreFingerprint = void (*)(TDeviceModelStore& model, typename F::Panel& panel,
                                      std::vector<std::size_t>& counts);

    TPanelFilesFuzz(TRegisterMetadata metadata, std::uint16_t deviceType, TMoreFingerprint more = nullptr)
        : FMetadata(metadata), FType(deviceType), FMore(more)
    {
    }

    int Run(const std::uint8_t* data, std::size_t size)
    {
        if (size < 1) return 0;
        // One pane for every input: files read into what the earlier ones
        // left, made anew when links have piled up.
        std::vector<std::size_t> before;
        if (FPane) {
            before = Fingerprint();
            std::size_t total = 0;
            for (std::size_t count : before) total += count;
            if (total > 20000) FPane.reset();
        }
        if (!FPane) {
            if (!FCatalogue) FCatalogue = MakeDeviceModelCatalogue(FMetadata);
            FPane = std::make_unique<TPane>(FCatalogue);
            before = Fingerprint();
        }

        TVfhCaFileBytes file;
        if (data[0] & 1) {
            file.assign(64, 0);
            file[0] = 1;
            file[4] = static_cast<std::uint8_t>(FType);
            file[5] = static_cast<std::uint8_t>(FType >> 8);
            file.insert(file.end(), data + 1, data + size);
            file = FileTesting::SealPlain(std::move(file));
        } else {
            file.assign(data + 1, data + size);
        }
        std::unique_ptr<TVfhCaFileReader> reader;
        try {
            reader = std::make_unique<TVfhCaFileReader>(file);
        } catch (const EVfhCaFileUnknownFormat&) {
            return 0;
        }
        try {
            reader->ReadInto(FPane->Context);
            if (FPane->Panel->Default) std::abort();
        } catch (const EAssertionFailed&) {
            std::abort();
        } catch (const Exception&) {
            // Refused whole (the format, or a value an attribute does not take).
            if (Fingerprint() != before) std::abort();
        }
        return 0;
    }

private:
    struct TPane {
        explicit TPane(std::shared_ptr<TVfcMetadataCatalogue> catalogue) : Model(true, std::move(catalogue)) {}
        TDeviceModelStore Model;
        typename F::Panel* Panel = Model.InTransaction([&] { return F::Panel::Create(&Model.Client); });
        TVfhCaFileModelContext Context{Model.Client, *Panel};
    };

    // What a refused file must not have changed, cheap enough to take per input.
    std::vector<std::size_t> Fingerprint() const
    {
        std::vector<std::size_t> counts;
        // A family whose classes are not the first shapes' names its own.
        if constexpr (requires { F::FingerprintClasses(); }) {
            for (const ClassInfo* cls : F::FingerprintClasses())
                counts.push_back(FPane->Model.Client.GetInstances(*cls).size());
        } else {
            FirstShapesCounts(counts);
        }
        counts.push_back(FPane->Panel->Default);
        counts.push_back(FPane->Panel->Account);
        if (FMore) FMore(FPane->Model, *FPane->Panel, counts);
        return counts;
    }

    void FirstShapesCounts(std::vector<std::size_t>& counts) const
    {
        const ClassInfo* const classes[] = {
            &F::Group::StaticClassInfo(),          &F::GroupsLinkage::StaticClassInfo(),
            &F::Zone::StaticClassInfo(),           &F::ZoneAttributes::StaticClassInfo(),
            &F::Output::StaticClassInfo(),         &F::OutputReactionGroup::StaticClassInfo(),
            &F::OutputReactionTrouble::StaticClassInfo(), &F::OutputReactionZone::StaticClassInfo(),
            &F::User::StaticClassInfo(),           &F::UserGroupControl::StaticClassInfo(),
            &F::UserOutputControl::StaticClassInfo(), &F::Expansion::StaticClassInfo(),
            &F::ExpansionNorvathSim::StaticClassInfo(), &F::Sensor::StaticClassInfo(),
            &F::RemoteControl::StaticClassInfo(),  &F::RemoteControlKey::StaticClassInfo(),
            &TVfhNativeDevicePhoneNumber::StaticClassInfo(),
        };
        for (const ClassInfo* cls : classes) counts.push_back(FPane->Model.Client.GetInstances(*cls).size());
    }

    TRegisterMetadata FMetadata;
    // Built once: the panes made anew read into stores over the same classes.
    std::shared_ptr<TVfcMetadataCatalogue> FCatalogue;
    std::uint16_t FType;
    TMoreFingerprint FMore;
    std::unique_ptr<TPane> FPane;
};

} // namespace Vek::Testing
