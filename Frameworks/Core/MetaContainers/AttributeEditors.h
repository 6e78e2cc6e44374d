#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>

#include "Frameworks/Core/Containers/Editors.h"
#include "Frameworks/Core/Containers/Info.h"
#include "Frameworks/Core/Metadata/Catalogue.h"

namespace Vek {

// An integer attribute whose value must be unique among the instances of a
// class in the store: the allowed range minus the values the other instances
// use, kept current as the store changes. The edited instance itself is never
// counted, so its own value stays allowed.
//
// Each value used is counted, so a value two instances share (stored data
// that already breaks uniqueness) stays forbidden until both have left it.
//
// AcceptInstance is virtual, so the instances are counted once the object is
// whole: make these editors (and their subclasses) with Create.
class TVfcEditorIntegerAttributeExclusive : public TVfcEditorIntegerLine {
    VEK_CLASS_IN(TVfcEditorIntegerAttributeExclusive, TVfcEditorIntegerLine, "Vek.Core.MetaContainers.AttributeEditors")
public:
    // instanceClass nil: the edited instance's class.
    TVfcEditorIntegerAttributeExclusive(TObject* client, TObject* instance, const TVfcMetadataAttribute& attribute,
                                        std::int32_t low, std::int32_t high, const ClassInfo* instanceClass = nullptr,
                                        bool watchChanges = false);
    ~TVfcEditorIntegerAttributeExclusive() override;

    // Constructs T with the arguments, then includes the range and counts
    // the instances now in the store.
    template <class T = TVfcEditorIntegerAttributeExclusive, class... Args>
    static T* Create(Args&&... args)
    {
        auto editor = std::make_unique<T>(std::forward<Args>(args)...);
        editor->Recount();
        return editor.release();
    }

    const TVfcMetadataAttribute& Attribute() const noexcept { return *FAttribute; }
    const ClassInfo* InstanceClass() const noexcept { return FInstanceClass; }
    std::int32_t Low() const noexcept { return FLow; }
    std::int32_t High() const noexcept { return FHigh; }
    bool IsCounted(TObject* instance) const { return FCounted.contains(instance); }

    // Whether an instance takes part; subclasses narrow it (the columns of one
    // grid, the modules of one device).
    virtual bool AcceptInstance(TObject* instance);

    // Stands for every instance it counts: taking part is taken to be mutual
    // and to hold between all the instances that take part together (one
    // grid, one device, one module type), and the editors of those instances
    // to share the range (and, without a class given, the class). A subclass
    // for which that does not hold answers false here.
    bool CanValidateFor(TObject* instance) override;
    // The value of a counted instance against the range less the values of
    // the others, the edited instance included: in the range and held by no
    // other, or "Значение поля выходит за границы".
    void ValidateFor(TObject* instance, const TVfcDataContainer& value, std::string& error) override;
    void Validate(const TVfcDataContainer& value, std::string& error) override;

    void Detach() override;
    void Refresh(TObject* notificationObject) override;

protected:
    // Clears the line and the counts, includes low..high and counts every
    // instance again, as one modification.
    //
    // An editor made for a validation pass counts nothing itself: the
    // instances of the class and their values are listed once per pass for
    // all the editors of the attribute (the line stays the whole range), and
    // a value is checked against those that hold it. It counts as any other
    // editor again should the store change under it.
    void Recount();
    std::int32_t ValueOf(TObject* instance) const;

private:
    void Exclude(std::int32_t value);
    void Include(std::int32_t value);
    void Count(TObject* instance);
    void Uncount(TObject* instance);
    void OnCreated(TObject* instance);
    void OnChanged(TObject* instance, TObject* oldCopy);
    void OnDestroyed(TObject* instance);
    // The pass's list, or nil.
    struct TPassValues;
    bool TakenInPass(TObject* instance, std::int32_t value);
    void LeavePass();

    const TVfcMetadataAttribute* FAttribute;
    const ClassInfo* FInstanceClass;
    // The class was given, not taken from the edited instance.
    bool FClassGiven;
    TObject* FEditedInstance;
    TObject* FMonitorClient;
    std::int32_t FLow;
    std::int32_t FHigh;
    // Counted instances with the value they were counted with.
    std::unordered_map<TObject*, std::int32_t> FCounted;
    // How many counted instances use each value.
    std::map<std::int32_t, std::int32_t> FUses;
    std::shared_ptr<TPassValues> FPass;
    TVfcInstanceMonitor FMonitor;
};

} // namespace Vek
