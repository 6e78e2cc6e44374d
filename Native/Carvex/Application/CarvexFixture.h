/*
 * Sets up a device-model store with the Carvex classes and one stored receiver, and gives tests
 * short calls to add accounts, list them and read what validation or an attribute editor says. The
 * constructor stores the receiver in its own transaction, so accounts added later can be bound to
 * it. Tests get back raw pointers to stored objects; after changing a field they call
 * UpdateInstance inside InTransaction.
 */
#pragma once
// A pane-like store over the Carvex model for the family's tests: the
// workbench's device classes, the receiver's classes and a new receiver.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Frameworks/Core/Metadata/Validation.h"
#include "Frameworks/Core/Rtl/Ordering.h"
#include "Native/Carvex/Application/Carvex.h"
#include "Testing/DeviceModelStore.h"

namespace Vek::Testing {

class TCarvexModel {
public:
    explicit TCarvexModel(std::uint16_t typeId = VfhCarvexTypeId)
        : Model(true, &RegisterCarvexMetadata), Client(&Model.Client)
    {
        Receiver = VfcInTransaction(*Client, [&] { return TVfhCarvex::Create(Client, typeId); });
    }

    template <class F>
    decltype(auto) InTransaction(F&& f)
    {
        return VfcInTransaction(*Client, std::forward<F>(f));
    }

    TVfhCarvexAccountSystem* NewAccount(std::uint16_t number, const std::string& serial = VfhCarvexNoSerial,
                                        const std::string& phone1 = {}, const std::string& phone2 = {})
    {
        return InTransaction([&] {
            // Bound to Receiver; an account for another receiver of the same store has to be built
            // by hand. The store takes over the object, and the pointer returned does not own it.
            auto account = std::make_unique<TVfhCarvexAccountSystem>(Receiver);
            account->Account = number;
            account->Serial = serial;
            account->PhoneNumber1 = phone1;
            account->PhoneNumber2 = phone2;
            return Client->AddInstance(std::move(account));
        });
    }
    TVfhCarvexAccountAdditional* NewAdditional(TVfhCarvexAccountSystem* system, std::uint16_t number)
    {
        return InTransaction([&] {
            auto account = std::make_unique<TVfhCarvexAccountAdditional>(Receiver, system);
            account->Account = number;
            return Client->AddInstance(std::move(account));
        });
    }

    // Every account of the receiver in ascending number.
    template <class T = TVfhCarvexAccount>
    std::vector<T*> Accounts()
    {
        std::vector<T*> result;
        // The class check comes first because the static_cast is unchecked. Accounts of other
        // receivers in the store are skipped.
        for (TObject* instance : Client->GetInstances(T::StaticClassInfo()))
            if (instance->InheritsFrom(T::StaticClassInfo()) && static_cast<T*>(instance)->Carvex == Receiver)
                result.push_back(static_cast<T*>(instance));
        VfcSortByKey(result, [](T* item) { return item->Account; });
        return result;
    }
    template <class T>
    std::vector<T*> All()
    {
        // Unlike Accounts, this ignores the receiver and sets no order, so it also finds objects
        // left behind once the receiver is deleted.
        std::vector<T*> result;
        for (TObject* instance : Client->GetInstances(T::StaticClassInfo()))
            if (instance->InheritsFrom(T::StaticClassInfo())) result.push_back(static_cast<T*>(instance));
        return result;
    }

    TVfcMetadataAttribute* Attribute(TObject* instance, const char* name) { return AttributeOf(Client, instance, name); }
    std::vector<std::string> Validate(TObject* instance) { return ValidationTexts(Client, instance); }
    TVfcAutoRef<TVfcEditor> Editor(TObject* instance, const char* name) { return EditorOf(Client, instance, name); }

    // Must stay declared before Client, which the constructor points into it.
    TDeviceModelStore Model;
    TVfcStorageAbstractClient* Client;
    TVfhCarvex* Receiver = nullptr;
};

} // namespace Vek::Testing
