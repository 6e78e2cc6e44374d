#pragma once
// Script expressions: values computed from a stored instance (unit
// Vek.Core.Scripting.Expressions). Made by the parser or in code, shared by
// reference count, evaluated against live instances and against value
// snapshots (TVfcInstanceCopy) alike.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Frameworks/Core/Containers/Definitions.h"
#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/Core/Metadata/Catalogue.h"
#include "Frameworks/Core/Rtl/Delegate.h"
#include "Frameworks/Core/Scripting/Dependencies.h"

namespace Vek {

class TVfcScriptPredicate;

// What an expression or predicate reads, so that containers know when a
// cached verdict goes stale.
enum : std::uint32_t {
    vfcScriptDependsOnInstance = 0x01,
    vfcScriptDependsOnCall = 0x02,
    vfcScriptDependsOnCalculated = 0x04,
    vfcScriptDependsOnOpaque = 0x08,
    vfcScriptDependsOnVariable = 0x10,
    vfcScriptDependsOnSubQuery = 0x20,
};

// (storage client, instance under test, out value).
using TVfcScriptEvaluation = Delegate<void(TObject* client, TObject* instance, TVfcDataContainer& value)>;

// The catalogue of a storage client or stateful container; nil for other objects.
TVfcMetadataCatalogue* VfcScriptCatalogueOf(TObject* client);
// The class an instance stands for: a snapshot answers its instance's class.
const ClassInfo* VfcScriptClassOf(const TObject* instance);
// Reads the attribute of a live instance or of a snapshot (calculated values
// and attributes the snapshot's class lacks read as the kind's empty value).
TVfcDataContainer VfcScriptReadAttribute(const TVfcMetadataAttribute& attribute, TObject* client, TObject* instance);

// Evaluation on behalf of an editor or control, recording which values of
// other instances the result was taken from.
struct TVfcScriptContext {
    TObject* Instance = nullptr;
    TVfcInstanceValueDependencyTree* Tree = nullptr;
    TObject* Owner = nullptr;
    // The outermost attribute's value is turned into its display form.
    bool Display = false;
    TVfcDataContainer Result;
    // Head of the chain of dependency entries this evaluation recorded.
    TVfcInstanceValueDependency* Key = nullptr;

    void Init(TObject* instance, TVfcInstanceValueDependencyTree* tree, TObject* owner,
              TVfcInstanceValueDependency* key, bool display)
    {
        Instance = instance;
        Tree = tree;
        Owner = owner;
        Key = key;
        Display = display;
        Result = TVfcDataContainer();
    }
};

class TVfcScriptExpression : public TVfcAutoObject {
    VEK_CLASS_IN(TVfcScriptExpression, TVfcAutoObject, "Vek.Core.Scripting.Expressions")
public:
    // Metadata of the instances or classes the value refers to (nil otherwise).
    TVfcMetadataClass* ResultClass() const noexcept { return FResultClass; }
    // Kind code of the value, 0 while unknown.
    std::uint8_t ResultKind() const noexcept { return FResultKind; }
    bool Prepared() const noexcept { return FPrepared; }

    void Evaluate(TObject* client, TObject* instance, TVfcDataContainer& value) const
    {
        VFC_ASSERT(FPrepared);
        FEvaluate(client, instance, value);
    }
    TVfcDataContainer Evaluate(TObject* client, TObject* instance) const
    {
        TVfcDataContainer value;
        Evaluate(client, instance, value);
        return value;
    }

    // Writes through the expression; only attributes and variables can.
    virtual void SetValue(TObject* client, TObject* instance, const TVfcDataContainer& value);
    // Resolves what was built by name against the class of `$`; once only.
    virtual void Prepare(TObject* client, TVfcMetadataClass* metaClass);
    // The expression for a container whose instances map from these: itself
    // when nothing changes, a new expression (no reference held) when
    // something does, nil when a constant instance has no counterpart.
    virtual TVfcScriptExpression* Translate(TVfcInstanceMapFunction map, void* mapData);
    virtual std::uint32_t GetDependencies() const { return 0; }
    virtual void EvaluateInContext(TVfcScriptContext& context);

protected:
    TVfcScriptExpression() = default;
    void SetHandler(TVfcScriptEvaluation handler)
    {
        FEvaluate = handler;
        FPrepared = true;
    }

    TVfcScriptEvaluation FEvaluate;
    TVfcMetadataClass* FResultClass = nullptr;
    std::uint8_t FResultKind = vfcKindEmpty;
    bool FPrepared = false;
};

using TVfcScriptExpressionRef = TVfcAutoRef<TVfcScriptExpression>;
using TVfcScriptExpressionDynArray = std::vector<TVfcScriptExpressionRef>;

class TVfcScriptExpressionScalar : public TVfcScriptExpression {
    VEK_CLASS_IN(TVfcScriptExpressionScalar, TVfcScriptExpression, "Vek.Core.Scripting.Expressions")
public:
    // With a catalogue the metadata class of an instance or class value is
    // found at once, else at Prepare.
    explicit TVfcScriptExpressionScalar(const TVfcDataContainer& value, TVfcMetadataCatalogue* catalogue = nullptr);

    const TVfcDataContainer& Value() const noexcept { return FValue; }
    // The parser and the comparisons convert the constant in place.
    TVfcDataContainer& MutableValue() noexcept { return FValue; }
    void SetResultClass(TVfcMetadataClass* metaClass) { FResultClass = metaClass; }

    void Prepare(TObject* client, TVfcMetadataClass* metaClass) override;
    TVfcScriptExpression* Translate(TVfcInstanceMapFunction map, void* mapData) override;

private:
    void EvaluateConstant(TObject* client, TObject* instance, TVfcDataContainer& value);
    void ResolveClass(TVfcMetadataCatalogue* catalogue);

    TVfcDataContainer FValue;
};

// `$`: the instance under test.
class TVfcScriptExpressionInstance : public TVfcScriptExpression {
    VEK_CLASS_IN(TVfcScriptExpressionInstance, TVfcScriptExpression, "Vek.Core.Scripting.Expressions")
public:
    // Without a class (built in code) the class comes at Prepare.
    explicit TVfcScriptExpressionInstance(TVfcMetadataClass* metaClass = nullptr);

    void Prepare(TObject* client, TVfcMetadataClass* metaClass) override;
    std::uint32_t GetDependencies() const override { return vfcScriptDependsOnInstance; }

private:
    void EvaluateInstance(TObject* client, TObject* instance, TVfcDataContainer& value);
};

// A named value shared between the code that runs a script and the script.
class TVfcScriptVariable : public TVfcAutoObject {
    VEK_CLASS_IN(TVfcScriptVariable, TVfcAutoObject, "Vek.Core.Scripting.Expressions")
public:
    explicit TVfcScriptVariable(std::string name) : FName(std::move(name)) {}

    const std::string& Name() const noexcept { return FName; }
    const TVfcDataContainer& Value() const noexcept { return FValue; }
    void SetValue(const TVfcDataContainer& value) { FValue = value; }

private:
    std::string FName;
    TVfcDataContainer FValue;
};

// Variables by name (ASCII letters compared without case); holds one
// reference to each.
class TVfcScriptVariableList {
public:
    // Creates an empty variable when the name is new.
    TVfcScriptVariable* GetVariable(std::string_view name);
    bool FindVariable(std::string_view name, TVfcScriptVariable*& variable) const;
    // Shorthand: the variable of the name, made when needed, takes the value.
    void SetValue(std::string_view name, const TVfcDataContainer& value) { GetVariable(name)->SetValue(value); }
    std::size_t Count() const noexcept { return FItems.size(); }

private:
    std::map<std::string, TVfcAutoRef<TVfcScriptVariable>, TVfcNameLess> FItems;
};

class TVfcScriptExpressionVariable : public TVfcScriptExpression {
    VEK_CLASS_IN(TVfcScriptExpressionVariable, TVfcScriptExpression, "Vek.Core.Scripting.Expressions")
public:
    explicit TVfcScriptExpressionVariable(TVfcScriptVariable* variable);

    TVfcScriptVariable* Variable() const noexcept { return FVariable.Get(); }
    void SetValue(TObject* client, TObject* instance, const TVfcDataContainer& value) override;
    std::uint32_t GetDependencies() const override { return vfcScriptDependsOnVariable; }

private:
    void EvaluateVariable(TObject* client, TObject* instance, TVfcDataContainer& value);
    TVfcAutoRef<TVfcScriptVariable> FVariable;
};

// owner.[Name], optionally "as" a class: a value of another class reads as nil.
class TVfcScriptExpressionAttribute : public TVfcScriptExpression {
    VEK_CLASS_IN(TVfcScriptExpressionAttribute, TVfcScriptExpression, "Vek.Core.Scripting.Expressions")
public:
    // Built by name in code; resolved at Prepare.
    TVfcScriptExpressionAttribute(TVfcScriptExpression* owner, std::string name, const ClassInfo* castClass = nullptr);
    // Built from resolved metadata (the parser); prepared at once when the owner is.
    TVfcScriptExpressionAttribute(TVfcScriptExpression* owner, TVfcMetadataAttribute* attribute,
                                  TVfcMetadataClass* castClass);

    TVfcScriptExpression* Owner() const noexcept { return FOwner.Get(); }
    TVfcMetadataAttribute* Attribute() const noexcept { return FAttribute; }
    TVfcMetadataClass* CastClass() const noexcept { return FCast; }
    // `$`.[Name] without a cast: comparisons may ask the accessor directly.
    bool ReadsInstanceDirectly() const noexcept { return FDirect; }

    void SetValue(TObject* client, TObject* instance, const TVfcDataContainer& value) override;
    void Prepare(TObject* client, TVfcMetadataClass* metaClass) override;
    TVfcScriptExpression* Translate(TVfcInstanceMapFunction map, void* mapData) override;
    std::uint32_t GetDependencies() const override;
    void EvaluateInContext(TVfcScriptContext& context) override;

private:
    void Resolve();
    void EvaluateDirect(TObject* client, TObject* instance, TVfcDataContainer& value);
    void EvaluateDirectCast(TObject* client, TObject* instance, TVfcDataContainer& value);
    void EvaluateOwner(TObject* client, TObject* instance, TVfcDataContainer& value);
    void EvaluateOwnerCast(TObject* client, TObject* instance, TVfcDataContainer& value);
    void ApplyCast(TVfcDataContainer& value) const;

    TVfcScriptExpressionRef FOwner;
    std::string FName;
    const ClassInfo* FCastInfo = nullptr;
    TVfcMetadataAttribute* FAttribute = nullptr;
    TVfcMetadataClass* FCast = nullptr;
    bool FDirect = false;
};

// Base of the built-in functions and method calls.
class TVfcScriptExpressionFunction : public TVfcScriptExpression {
    VEK_CLASS_IN(TVfcScriptExpressionFunction, TVfcScriptExpression, "Vek.Core.Scripting.Expressions")
public:
    const TVfcScriptExpressionDynArray& Arguments() const noexcept { return FArguments; }
    void Prepare(TObject* client, TVfcMetadataClass* metaClass) override;
    std::uint32_t GetDependencies() const override { return vfcScriptDependsOnCall; }

protected:
    // Prepared at once when every argument is.
    TVfcScriptExpressionFunction(TVfcScriptExpressionDynArray arguments, std::uint8_t resultKind);
    bool ArgumentsPrepared() const;
    // Chooses the handler once the arguments are prepared.
    virtual void Bind() = 0;
    void EvaluateArguments(TObject* client, TObject* instance, std::vector<TVfcDataContainer>& values) const;

    TVfcScriptExpressionDynArray FArguments;
};

// Makes a function expression from its argument expressions (the parser's
// "virtual constructor" of a registered function).
using TVfcScriptFunctionFactory = TVfcScriptExpressionFunction* (*)(TVfcScriptExpressionDynArray arguments);

class TVfcScriptExpressionMethod : public TVfcScriptExpressionFunction {
    VEK_CLASS_IN(TVfcScriptExpressionMethod, TVfcScriptExpressionFunction, "Vek.Core.Scripting.Expressions")
public:
    TVfcScriptExpressionMethod(TVfcScriptExpression* owner, TVfcMetadataMethod* method,
                               TVfcScriptExpressionDynArray arguments);
    std::uint32_t GetDependencies() const override;

protected:
    void Bind() override;

private:
    void EvaluateMethod(TObject* client, TObject* instance, TVfcDataContainer& value);
    TVfcScriptExpressionRef FOwner;
    TVfcMetadataMethod* FMethod;
};

// HasBit(value, bit): bit (bit mod 32) of a signed 32-bit value; false for
// any other count or kind of arguments.
class TVfaScriptExpressionFunctionHasBit : public TVfcScriptExpressionFunction {
    VEK_CLASS_IN(TVfaScriptExpressionFunctionHasBit, TVfcScriptExpressionFunction, "Vek.Core.Scripting.Expressions")
public:
    explicit TVfaScriptExpressionFunctionHasBit(TVfcScriptExpressionDynArray arguments);
    static TVfcScriptExpressionFunction* Create(TVfcScriptExpressionDynArray arguments);

protected:
    void Bind() override;

private:
    void EvaluateHasBit(TObject* client, TObject* instance, TVfcDataContainer& value);
};

// StrToInt(text): the signed 32-bit number the text spells, else 0.
class TVfaScriptExpressionFunctionStrToInt : public TVfcScriptExpressionFunction {
    VEK_CLASS_IN(TVfaScriptExpressionFunctionStrToInt, TVfcScriptExpressionFunction, "Vek.Core.Scripting.Expressions")
public:
    explicit TVfaScriptExpressionFunctionStrToInt(TVfcScriptExpressionDynArray arguments);
    static TVfcScriptExpressionFunction* Create(TVfcScriptExpressionDynArray arguments);

    // Decimal with an optional sign, or hexadecimal after "$" or "0x"; blanks
    // before the number only; the value must fit 32 bits.
    static bool TryParse(std::string_view text, std::int32_t& value) noexcept;

protected:
    void Bind() override;

private:
    void EvaluateStrToInt(TObject* client, TObject* instance, TVfcDataContainer& value);
};

} // namespace Vek
