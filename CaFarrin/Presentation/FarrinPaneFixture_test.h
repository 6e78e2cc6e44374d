#pragma once
// A Farrin pane in the presentation server, as the workbench makes one, for
// the pane's and the files' tests; a second pane holds what a test opens.
#include <gtest/gtest.h>

#include <memory>

#include "CaFarrin/Presentation/Pane.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Native/Conventional/Presentation/So/ServerFixture_test.h"
#include "Native/Farrin/Application/Farrin.h"

namespace Vek::Testing {

class FarrinPaneFixture : public ServerFixture {
protected:
    static void SetUpTestSuite() { RegisterFarrin(); }

    void SetUp() override { Pane = Make(); }
    void TearDown() override
    {
        for (auto* pane : {&Pane, &Opened}) VfcInTransaction(Server, [&] { pane->reset(); });
    }

    std::unique_ptr<TVfhSoCaDevicePane> Make()
    {
        return VfcInTransaction(Server, [&] { return TVfhSoDevicePaneFactory::Instance()->CreatePane(81, Root()); });
    }
    TVfhFarrin* Device() { return static_cast<TVfhFarrin*>(Pane->Device()); }
    // The first object of exactly class T with the Id.
    template <class T>
    static T* ById(TVfhSoCaDevicePane& pane, std::int32_t id)
    {
        for (TObject* o : pane.Client().GetInstances(T::StaticClassInfo()))
            if (&o->GetClassInfo() == &T::StaticClassInfo() && static_cast<T*>(o)->Id == id)
                return static_cast<T*>(o);
        return nullptr;
    }

    std::unique_ptr<TVfhSoCaDevicePane> Pane;
    std::unique_ptr<TVfhSoCaDevicePane> Opened;
};

} // namespace Vek::Testing
