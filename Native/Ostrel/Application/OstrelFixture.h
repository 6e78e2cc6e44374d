/*
 * Creates one receiver in a fresh store, inside a transaction, and gives tests short ways to add
 * accounts and to reach attributes, editors, validation messages and displayed text. Model holds
 * the store and Client points into it; the helpers work through that one client, so what they read
 * is what earlier transactions left. Changes go through InTransaction.
 */
#pragma once
// A pane-like store over the GPRS or Ethernet receiver's model for the
// family's tests: the workbench's device classes, the receiver's classes and
// a new receiver of the type.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Frameworks/Core/Metadata/Validation.h"
#include "Frameworks/Core/Rtl/Ordering.h"
#include "Native/Dunmar/Application/Dunmar.h"
#include "Testing/DeviceModelStore.h"

namespace Vek::Testing {

class TOstrelModel {
public:
    explicit TOstrelModel(std::uint16_t typeId = VfhOstrelTypeId)
        : Model(true, typeId == VfhDunmarTypeId ? &RegisterDunmarMetadata : &RegisterOstrelMetadata),
          Client(&Model.Client)
    {
        Receiver = VfcInTransaction(*Client, [&] {
            std::unique_ptr<TVfhOstrel> made;
            if (typeId == VfhDunmarTypeId)
                made = std::make_unique<TVfhDunmar>(Client);
            else
                made = std::make_unique<TVfhOstrel>(Client, typeId);
            // The call is virtual, so the defaults follow the type made and not the pointer's
            // type.
            made->InitializeDefaults(Client);
            return Client->AddInstance(std::move(made));
        });
    }

    template <class F>
    decltype(auto) InTransaction(F&& f)
    {
        return VfcInTransaction(*Client, std::forward<F>(f));
    }

    // Null for the GPRS receiver, so tests also use it to ask which type they run on.
    TVfhDunmar* Dunmar() const { return dynamic_cast<TVfhDunmar*>(Receiver); }

    TVfhOstrelAccount* NewAccount(std::uint16_t number, const std::string& serial = VfhOstrelNoSerial)
    {
        return InTransaction([&] {
            auto account = std::make_unique<TVfhOstrelAccount>(Receiver);
            account->Account = number;
            account->SerialText = serial;
            return Client->AddInstance(std::move(account));
        });
    }

    // The receiver's accounts in ascending number.
    std::vector<TVfhOstrelAccount*> Accounts()
    {
        std::vector<TVfhOstrelAccount*> result;
        // The search goes by class, so the Device check keeps out accounts of another receiver.
        for (TObject* instance : Client->GetInstances(TVfhOstrelAccount::StaticClassInfo()))
            if (static_cast<TVfhOstrelAccount*>(instance)->Device == Receiver)
                result.push_back(static_cast<TVfhOstrelAccount*>(instance));
        VfcSortByKey(result, [](auto* item) { return item->Account; });
        return result;
    }

    TVfcMetadataAttribute* Attribute(TObject* instance, const char* name) { return AttributeOf(Client, instance, name); }
    std::vector<std::string> Validate(TObject* instance) { return ValidationTexts(Client, instance); }
    TVfcAutoRef<TVfcEditor> Editor(TObject* instance, const char* name) { return EditorOf(Client, instance, name); }
    // The attribute's value as a grid shows it.
    std::string Shown(TObject* instance, const char* name)
    {
        TVfcMetadataAttribute* attribute = Attribute(instance, name);
        // The visualizer rewrites the copied value in place, so the text has the display format:
        // account 0x00AB gives "00AB".
        TVfcDataContainer value = attribute->ReadFor(Client, instance);
        attribute->Visualizer().Visualize(value);
        return value.ToText(vfcTextDisplay);
    }

    TDeviceModelStore Model;
    // Must stay declared after Model: members initialise in declaration order, and this pointer is
    // taken from Model.
    TVfcStorageAbstractClient* Client;
    TVfhOstrel* Receiver = nullptr;
};

} // namespace Vek::Testing
