#pragma once
// A pane-like store over the Cordane (and twin) model for the family's tests:
// the plain client by default, or a caching client that applies at the end of
// each transaction, as the device pane's client does.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Frameworks/Core/Rtl/Ordering.h"
#include "Native/Cordane/Application/Cordane.h"
#include "Native/Morvid/Application/Morvid.h"
#include "Native/Zeltan/Application/Zeltan.h"
#include "Testing/DeviceModelStore.h"

namespace Vek::Testing {

inline void RegisterPanelFamilies(TVfcMetadataCatalogue& catalogue)
{
    RegisterCordaneMetadata(catalogue);
    RegisterZeltanMetadata(catalogue);
    RegisterMorvidMetadata(catalogue);
}

class TPanelModel {
public:
    // Another family's tests pass the registration of their own classes.
    explicit TPanelModel(bool caching = false,
                         const std::function<void(TVfcMetadataCatalogue&)>& families = &RegisterPanelFamilies)
        : Model(true, families)
    {
        if (caching)
            FCaching = std::make_unique<TVfcStorageCachingClient>(
                Model.Store, 0, nullptr, true,
                TVfcMetadataValidationTree::TChangeEvent::FromFunction<&TPanelModel::OnValidation>());
        Client = FCaching ? static_cast<TVfcStorageAbstractClient*>(FCaching.get()) : &Model.Client;
    }

    template <class F>
    decltype(auto) InTransaction(F&& f)
    {
        return VfcInTransaction(*Client, std::forward<F>(f));
    }

    template <class T>
    std::vector<T*> All()
    {
        std::vector<T*> result;
        for (TObject* instance : Client->GetInstances(T::StaticClassInfo()))
            if (&instance->GetClassInfo() == &T::StaticClassInfo()) result.push_back(static_cast<T*>(instance));
        // The store hands instances out in no fixed order; tests that walk a
        // class and edit as they go must see the same order on every run.
        if constexpr (requires(T* item) { item->Id; })
            VfcSortById(result);
        return result;
    }
    template <class T>
    T* ById(std::int32_t id)
    {
        for (T* item : All<T>())
            if (item->Id == id) return item;
        return nullptr;
    }
    TVfcMetadataAttribute* Attribute(TObject* instance, const char* name)
    {
        return Client->Catalogue().GetMetadata(instance)->GetAttributeByName(name);
    }
    void Set(TObject* instance, const char* name, TVfcDataContainer value)
    {
        InTransaction([&] { Attribute(instance, name)->SetValue(Client, instance, value); });
    }
    void SetInt(TObject* instance, const char* name, std::int32_t value)
    {
        TVfcMetadataAttribute* attribute = Attribute(instance, name);
        TVfcDataContainer container = attribute->EmptyValue();
        container = TVfcDataAccessorOrdinal32S::FromValue(value);
        Set(instance, name, container);
    }
    // The messages of the validation tree of the client, for one instance
    // (every instance when nil).
    std::vector<std::string> Messages(TObject* instance = nullptr, const char* attribute = nullptr) const
    {
        std::vector<std::string> texts;
        Client->ValidationTree()->ForEach([&](const TVfcMetadataValidationMessage& m) {
            if (instance && m.Instance != instance) return;
            if (attribute && (!m.Attribute || m.Attribute->Name() != attribute)) return;
            texts.push_back(m.Text);
        });
        return texts;
    }
    // The editor of an attribute for an instance; the caller holds it.
    TVfcAutoRef<TVfcEditor> Editor(TObject* instance, const char* name)
    {
        TVfcMetadataAttribute* attribute = Attribute(instance, name);
        return TVfcAutoRef<TVfcEditor>(
            attribute->GetEditor(Client, instance, *Client->Catalogue().GetMetadata(instance)));
    }
    // Those of the attributes the instance offers an editor for, in the
    // order given: what the card and every grid let the user change.
    std::vector<std::string> Offered(TObject* instance, std::initializer_list<const char*> names)
    {
        std::vector<std::string> offered;
        for (const char* name : names)
            if (Editor(instance, name)) offered.push_back(name);
        return offered;
    }
    // An output's timing is kept under every reaction type but the status
    // one (timing lists the family's timing attributes): its editors follow
    // the type, both ways.
    void ExpectTimingOnlyOutsideStatus(TObject* output, std::uint8_t status, std::uint8_t other,
                                       std::initializer_list<const char*> timing)
    {
        const std::vector<std::string> all(timing.begin(), timing.end());
        SetInt(output, "ReactionType", other);
        EXPECT_EQ(Offered(output, timing), all) << "type " << int(other);
        SetInt(output, "ReactionType", status);
        EXPECT_EQ(Offered(output, timing), std::vector<std::string>{}) << "status type " << int(status);
        SetInt(output, "ReactionType", other);
        EXPECT_EQ(Offered(output, timing), all) << "type " << int(other) << " again";
    }
    // The admitted values of an integer-line editor.
    static std::vector<std::int32_t> Admitted(TVfcEditor* editor, std::int32_t low = -10, std::int32_t high = 300)
    {
        std::vector<std::int32_t> values;
        auto* line = dynamic_cast<TVfcEditorIntegerLine*>(editor);
        if (!line) return values;
        for (std::int32_t v = low; v <= high; ++v)
            if (line->Line.Contains(v)) values.push_back(v);
        return values;
    }

    static void OnValidation(TVfcMetadataValidationTree*, const TVfcMetadataValidationMessage&, TVfcInstanceState) {}

    TDeviceModelStore Model;
    TVfcStorageAbstractClient* Client = nullptr;

private:
    std::unique_ptr<TVfcStorageCachingClient> FCaching;
};

// A module in a panel's expansion list, for a family of traits F.
template <class F, class T>
T* NewPanelModule(TPanelModel& m, typename F::Panel* panel, std::int32_t id)
{
    return m.InTransaction([&] { return F::Expansion::template Create<T>(m.Client, panel, id); });
}
// A radio expander in use, serving the zones first..last.
template <class F>
typename F::ExpansionIstrin* NewPanelWireless(TPanelModel& m, typename F::Panel* panel, std::int32_t id,
                                              std::int32_t first, std::int32_t last)
{
    auto* module = NewPanelModule<F, typename F::ExpansionIstrin>(m, panel, id);
    m.SetInt(module, "UseOption", 1);
    m.SetInt(module, "FirstZoneId", first);
    m.SetInt(module, "LastZoneId", last);
    return module;
}
template <class F>
typename F::Zone* NewPanelZone(TPanelModel& m, typename F::Group* group, std::int32_t id, std::uint8_t type)
{
    return m.InTransaction([&] { return F::Zone::Create(m.Client, group, id, type); });
}

// A module in a Cordane panel's expansion list.
template <class T>
T* NewCordaneModule(TPanelModel& m, TVfhCordane* panel, std::int32_t id)
{
    return m.InTransaction([&] { return TVfhCordaneExpansion::Create<T>(m.Client, panel, id); });
}
// A wireless module in use, serving the zones first..last.
inline TVfhCordaneExpansionIstrin* NewCordaneWireless(TPanelModel& m, TVfhCordane* panel, std::int32_t id,
                                                      std::int32_t first, std::int32_t last)
{
    auto* module = NewCordaneModule<TVfhCordaneExpansionIstrin>(m, panel, id);
    m.SetInt(module, "UseOption", 1);
    m.SetInt(module, "FirstZoneId", first);
    m.SetInt(module, "LastZoneId", last);
    return module;
}

} // namespace Vek::Testing
