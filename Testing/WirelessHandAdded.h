#pragma once
// Radio devices made with nothing known of them but their panel and type (as
// the Tesolin sensors' add tool makes them), one of every type the panel's
// table knows, written and read back through the family's generator
// and parser: each shows, before any registration told of it, the serial the
// read gives back, and none offers to edit its factory mark, which neither
// the image nor a file keeps. Model is the family's image model fixture, W
// its traits.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "Frameworks/Core/MetaContainers/InstanceFactory.h"
#include "Native/Conventional/Application/Wireless.h"

namespace Vek::Testing {

template <class Model, class W>
void ExpectHandAddedRadioDevicesReadAsShown()
{
    Model m;
    std::map<std::pair<std::uint16_t, std::int32_t>, std::string> shown;
    for (const TVfhWirelessTypeCode& code : W::TypeCodes) {
        const TVfhWirelessKindInfo info = VfhWirelessKindInfo<W>(code.Kind);
        ASSERT_NE(info.Class, nullptr) << code.Code;
        TVfcInstanceFactory factory(m.Client, *info.Class);
        factory.AddAttributeDefinition("Master", TVfcDataAccessorInstance::FromValue(m.Panel));
        factory.AddAttributeDefinition("TypeId", TVfcDataAccessorOrdinal16U::FromValue(code.Code));
        factory.Prepare();
        auto* device = m.InTransaction([&]() -> typename W::Expansion* {
            std::unique_ptr<TObject> made = factory.ExtractInstance();
            if (!made) return nullptr;
            TObject* stored = m.Client->AddInstance(std::move(made));
            TVfcInstanceFactory::InitializeAddedInstance(m.Client, stored);
            return static_cast<typename W::Expansion*>(stored);
        });
        // Its kind is full: the list's add tool is no longer offered.
        if (!device) continue;
        // A type the kind's class makes another of (the list offers the
        // class's own) is not one a list adds.
        if (device->TypeId != code.Code) {
            m.InTransaction([&] { m.Client->DeleteInstance(device); });
            continue;
        }
        EXPECT_FALSE(device->Serial.empty()) << code.Code;
        EXPECT_FALSE(m.Editor(device, "Default")) << code.Code;
        shown[{device->TypeId, device->Id}] = device->Serial;
    }

    Model back;
    back.Parse(m.Generate());
    std::map<std::pair<std::uint16_t, std::int32_t>, std::string> read;
    for (TObject* o : back.Client->GetInstances(W::Expansion::StaticClassInfo()))
        if (auto* device = static_cast<typename W::Expansion*>(o); device->Master == back.Panel)
            read[{device->TypeId, device->Id}] = device->Serial;
    EXPECT_EQ(read, shown);
}

} // namespace Vek::Testing
