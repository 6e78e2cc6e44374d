#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/Core/Rtl/ClassInfo.h"

namespace Vek {

class TVfcMetadataAttribute;
class TVfcMetadataAttributeAccessor;
class TVfcEditor;

// Turns an attribute's value into the form shown to the user and back.
// Owned by its attribute. Families derive their own.
class TVfcMetadataAttributeVisualizer : public TObject {
    VEK_CLASS_IN(TVfcMetadataAttributeVisualizer, TObject, "Vek.Core.Metadata.Visualizers")
public:
    TVfcMetadataAttributeVisualizer() = default;

    TVfcMetadataAttribute* Attribute() const noexcept { return FAttribute; }
    const TVfcDataAccessor* DataAccessor() const noexcept { return FDataAccessor; }

    // Stores a value entered in its shown form; the base stores it unchanged.
    virtual void AssignDisplayValue(TObject* client, TObject* instance, const TVfcDataContainer& value,
                                    TVfcEditor* editor);
    // Turns a value in place into its shown form; the base leaves it.
    virtual void Visualize(TVfcDataContainer& value);

protected:
    friend class TVfcMetadataAttribute;
    virtual void Attach(TVfcMetadataAttribute* attribute);

    TVfcMetadataAttribute* FAttribute = nullptr;
    const TVfcDataAccessor* FDataAccessor = nullptr;
};

// Captions indexed by value - low.
class TVfcMetadataAttributeVisualizerEnumeration : public TVfcMetadataAttributeVisualizer {
    VEK_CLASS_IN(TVfcMetadataAttributeVisualizerEnumeration, TVfcMetadataAttributeVisualizer,
                 "Vek.Core.Metadata.Visualizers")
public:
    TVfcMetadataAttributeVisualizerEnumeration(std::int32_t low, std::vector<std::string> captions, std::int32_t high);

    const std::vector<std::string>& Captions() const noexcept { return FCaptions; }
    std::int32_t Low() const noexcept { return FLow; }
    std::int32_t Count() const noexcept { return FCount; }

    void AssignDisplayValue(TObject* client, TObject* instance, const TVfcDataContainer& value,
                            TVfcEditor* editor) override;
    // A value outside low..high is shown as its number.
    void Visualize(TVfcDataContainer& value) override;

private:
    std::vector<std::string> FCaptions;
    std::int32_t FLow;
    std::int32_t FCount;
};

// References shown as text and typed in by choosing from a lookup editor.
class TVfcMetadataAttributeVisualizerPointer : public TVfcMetadataAttributeVisualizer {
    VEK_CLASS_IN(TVfcMetadataAttributeVisualizerPointer, TVfcMetadataAttributeVisualizer,
                 "Vek.Core.Metadata.Visualizers")
public:
    explicit TVfcMetadataAttributeVisualizerPointer(std::string nilText = {}) : FNilText(std::move(nilText)) {}

    const std::string& NilText() const noexcept { return FNilText; }
    void AssignDisplayValue(TObject* client, TObject* instance, const TVfcDataContainer& value,
                            TVfcEditor* editor) override;
    void Visualize(TVfcDataContainer& value) override;

protected:
    virtual std::string GetPointerText(const TVfcDataContainer& reference) = 0;

private:
    std::string FNilText;
};

class TVfcMetadataAttributeVisualizerInstance : public TVfcMetadataAttributeVisualizerPointer {
    VEK_CLASS_IN(TVfcMetadataAttributeVisualizerInstance, TVfcMetadataAttributeVisualizerPointer,
                 "Vek.Core.Metadata.Visualizers")
public:
    using TVfcMetadataAttributeVisualizerPointer::TVfcMetadataAttributeVisualizerPointer;

protected:
    std::string GetPointerText(const TVfcDataContainer& reference) override;
};

class TVfcMetadataAttributeVisualizerInstanceClass : public TVfcMetadataAttributeVisualizerPointer {
    VEK_CLASS_IN(TVfcMetadataAttributeVisualizerInstanceClass, TVfcMetadataAttributeVisualizerPointer,
                 "Vek.Core.Metadata.Visualizers")
public:
    using TVfcMetadataAttributeVisualizerPointer::TVfcMetadataAttributeVisualizerPointer;

protected:
    std::string GetPointerText(const TVfcDataContainer& reference) override;
};

// Integers in decimal, or upper-case hexadecimal padded to the kind's width.
class TVfcMetadataAttributeVisualizerInteger : public TVfcMetadataAttributeVisualizer {
    VEK_CLASS_IN(TVfcMetadataAttributeVisualizerInteger, TVfcMetadataAttributeVisualizer,
                 "Vek.Core.Metadata.Visualizers")
public:
    TVfcMetadataAttributeVisualizerInteger(bool hexadecimal, bool noPadding)
        : FHexadecimal(hexadecimal), FNoPadding(noPadding)
    {
    }

    // Text that is not a number, or a number the attribute's kind cannot
    // hold, raises "Значение поля выходит за границы".
    void AssignDisplayValue(TObject* client, TObject* instance, const TVfcDataContainer& value,
                            TVfcEditor* editor) override;
    void Visualize(TVfcDataContainer& value) override;

private:
    bool FHexadecimal;
    bool FNoPadding;
};

} // namespace Vek
