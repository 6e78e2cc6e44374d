#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Frameworks/Core/Metadata/Catalogue.h"

namespace Vek {

class TVfcEditor;

// Refuses a value by raising (EVfcMetadataAttributeValidationError).
using TVfcAttributeCheckEvent = Delegate<void(TObject* client, TObject* instance, const TVfcDataContainer& value)>;
// Answers a message text for the instance; empty means valid.
using TVfcAttributeValidationEvent = Delegate<void(TObject* client, TObject* instance, std::string& text)>;
// Answers an editor (or nil) for the attribute of the instance. The receiver
// is the context object for context editors, the instance otherwise.
using TVfcAttributeEditorEvent =
    Delegate<TVfcEditor*(TObject* receiver, TObject* client, TObject* instance, const TVfcMetadataAttribute* attribute)>;

// Answers whether the instance keeps the attribute as it stands: true makes
// it read-only for that instance.
using TVfcAttributeFixedEvent = Delegate<bool(TObject* client, TObject* instance)>;

// A restriction, validation or editor declared for one attribute in one class
// (the attribute's class or a descendant). Owned by the class that declares it.
class TVfcMetadataAttributeQualifier : public TObject {
    VEK_CLASS_IN(TVfcMetadataAttributeQualifier, TObject, "Vek.Core.Metadata.Qualifiers")
public:
    ~TVfcMetadataAttributeQualifier() override;

    const TVfcMetadataAttribute& Attribute() const noexcept { return *FAttribute; }
    TVfcMetadataClass& DeclaringClass() const noexcept { return *FClass; }

protected:
    TVfcMetadataAttributeQualifier(const TVfcMetadataAttribute& attribute, TVfcMetadataClass& metaClass);
    // Puts the qualifier into the set of its class for its attribute (made on
    // demand) and into the sets of descendants, then hands ownership to the class.
    static TVfcMetadataAttributeQualifier* Declare(std::unique_ptr<TVfcMetadataAttributeQualifier> qualifier);
    virtual void Register(TVfcMetadataAttributeQualifiers& set) = 0;
    // Qualifiers that fit only some kinds refuse the others (assertion).
    virtual bool IsApplicable(const TVfcDataAccessor*) const { return true; }

    const TVfcMetadataAttribute* FAttribute;
    TVfcMetadataClass* FClass;
};

class TVfcMetadataAttributeRestriction : public TVfcMetadataAttributeQualifier {
    VEK_CLASS_IN(TVfcMetadataAttributeRestriction, TVfcMetadataAttributeQualifier, "Vek.Core.Metadata.Qualifiers")
public:
    static TVfcMetadataAttributeRestriction* Create(const TVfcMetadataAttribute& attribute,
                                                    TVfcMetadataClass& metaClass, TVfcAttributeCheckEvent check);
    virtual void Check(TObject* client, TObject* instance, const TVfcDataContainer& value) const;

protected:
    TVfcMetadataAttributeRestriction(const TVfcMetadataAttribute& attribute, TVfcMetadataClass& metaClass,
                                     TVfcAttributeCheckEvent check)
        : TVfcMetadataAttributeQualifier(attribute, metaClass), FCheck(check)
    {
    }
    void Register(TVfcMetadataAttributeQualifiers& set) override;

    TVfcAttributeCheckEvent FCheck;
};

class TVfcMetadataAttributeRestrictionInteger : public TVfcMetadataAttributeRestriction {
    VEK_CLASS_IN(TVfcMetadataAttributeRestrictionInteger, TVfcMetadataAttributeRestriction,
                 "Vek.Core.Metadata.Qualifiers")
public:
    static TVfcMetadataAttributeRestrictionInteger* Create(const TVfcMetadataAttribute& attribute,
                                                           TVfcMetadataClass& metaClass, std::int32_t minimum,
                                                           std::int32_t maximum);
    // Outside minimum..maximum: "Значение поля выходит за границы".
    void Check(TObject* client, TObject* instance, const TVfcDataContainer& value) const override;
    std::int32_t Minimum() const noexcept { return FMinimum; }
    std::int32_t Maximum() const noexcept { return FMaximum; }

protected:
    bool IsApplicable(const TVfcDataAccessor* accessor) const override;

private:
    TVfcMetadataAttributeRestrictionInteger(const TVfcMetadataAttribute& attribute, TVfcMetadataClass& metaClass,
                                            std::int32_t minimum, std::int32_t maximum)
        : TVfcMetadataAttributeRestriction(attribute, metaClass, {}), FMinimum(minimum), FMaximum(maximum)
    {
    }
    std::int32_t FMinimum;
    std::int32_t FMaximum;
};

class TVfcMetadataAttributeValidation : public TVfcMetadataAttributeQualifier {
    VEK_CLASS_IN(TVfcMetadataAttributeValidation, TVfcMetadataAttributeQualifier, "Vek.Core.Metadata.Qualifiers")
public:
    static TVfcMetadataAttributeValidation* Create(const TVfcMetadataAttribute& attribute,
                                                   TVfcMetadataClass& metaClass, TVfcAttributeValidationEvent callback);
    void Validate(TObject* client, TObject* instance, std::string& text) const;

protected:
    void Register(TVfcMetadataAttributeQualifiers& set) override;

private:
    TVfcMetadataAttributeValidation(const TVfcMetadataAttribute& attribute, TVfcMetadataClass& metaClass,
                                    TVfcAttributeValidationEvent callback)
        : TVfcMetadataAttributeQualifier(attribute, metaClass), FCallback(callback)
    {
    }
    TVfcAttributeValidationEvent FCallback;
};

class TVfcMetadataAttributeEditor : public TVfcMetadataAttributeQualifier {
    VEK_CLASS_IN(TVfcMetadataAttributeEditor, TVfcMetadataAttributeQualifier, "Vek.Core.Metadata.Qualifiers")
public:
    // A nil context class makes the default editor.
    static TVfcMetadataAttributeEditor* Create(const TVfcMetadataAttribute& attribute, TVfcMetadataClass& metaClass,
                                               TVfcAttributeEditorEvent callback,
                                               const ClassInfo* contextClass = nullptr);
    const ClassInfo* ContextClass() const noexcept { return FContextClass; }
    virtual TVfcEditor* GetEditor(TObject* receiver, TObject* client, TObject* instance) const;

protected:
    TVfcMetadataAttributeEditor(const TVfcMetadataAttribute& attribute, TVfcMetadataClass& metaClass,
                                TVfcAttributeEditorEvent callback, const ClassInfo* contextClass);
    void Register(TVfcMetadataAttributeQualifiers& set) override;

    TVfcAttributeEditorEvent FCallback;
    const ClassInfo* FContextClass;
};

// One editor object shared by every instance.
class TVfcMetadataAttributeEditorStatic : public TVfcMetadataAttributeEditor {
    VEK_CLASS_IN(TVfcMetadataAttributeEditorStatic, TVfcMetadataAttributeEditor, "Vek.Core.Metadata.Qualifiers")
public:
    // Takes one reference on the editor, dropped when the qualifier goes.
    static TVfcMetadataAttributeEditorStatic* Create(const TVfcMetadataAttribute& attribute,
                                                     TVfcMetadataClass& metaClass, TVfcEditor* editor,
                                                     const ClassInfo* contextClass = nullptr);
    ~TVfcMetadataAttributeEditorStatic() override;
    TVfcEditor* GetEditor(TObject* receiver, TObject* client, TObject* instance) const override;
    TVfcEditor* Editor() const noexcept { return FEditor; }

private:
    TVfcMetadataAttributeEditorStatic(const TVfcMetadataAttribute& attribute, TVfcMetadataClass& metaClass,
                                      TVfcEditor* editor, const ClassInfo* contextClass);
    TVfcEditor* FEditor;
};

// Makes the attribute read-only for the instances the callback answers true
// for: no editor is offered for them, whatever editor the attribute has.
class TVfcMetadataAttributeFixed : public TVfcMetadataAttributeQualifier {
    VEK_CLASS_IN(TVfcMetadataAttributeFixed, TVfcMetadataAttributeQualifier, "Vek.Core.Metadata.Qualifiers")
public:
    static TVfcMetadataAttributeFixed* Create(const TVfcMetadataAttribute& attribute, TVfcMetadataClass& metaClass,
                                              TVfcAttributeFixedEvent callback);
    bool IsFixed(TObject* client, TObject* instance) const { return FCallback && FCallback(client, instance); }

protected:
    void Register(TVfcMetadataAttributeQualifiers& set) override;

private:
    TVfcMetadataAttributeFixed(const TVfcMetadataAttribute& attribute, TVfcMetadataClass& metaClass,
                               TVfcAttributeFixedEvent callback)
        : TVfcMetadataAttributeQualifier(attribute, metaClass), FCallback(callback)
    {
    }
    TVfcAttributeFixedEvent FCallback;
};

// The qualifiers that apply to one attribute in one class.
class TVfcMetadataAttributeQualifiers : public TObject {
    VEK_CLASS_IN(TVfcMetadataAttributeQualifiers, TObject, "Vek.Core.Metadata.Qualifiers")
public:
    TVfcMetadataAttributeQualifiers(TVfcMetadataClass& metaClass, const TVfcMetadataAttribute& attribute)
        : FClass(&metaClass), FAttribute(&attribute)
    {
    }

    TVfcMetadataClass& MetaClass() const noexcept { return *FClass; }
    const TVfcMetadataAttribute& Attribute() const noexcept { return *FAttribute; }

    std::vector<TVfcMetadataAttributeRestriction*> Restrictions;
    std::vector<TVfcMetadataAttributeValidation*> Validations;
    std::vector<TVfcMetadataAttributeFixed*> Fixed;
    TVfcMetadataAttributeEditor* DefaultEditor = nullptr;
    // More derived context classes first.
    std::vector<TVfcMetadataAttributeEditor*> ContextEditors;

private:
    TVfcMetadataClass* FClass;
    const TVfcMetadataAttribute* FAttribute;
};

} // namespace Vek
