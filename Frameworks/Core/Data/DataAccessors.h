#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Frameworks/Core/Data/Variant.h"
#include "Frameworks/Core/Rtl/ClassInfo.h"
#include "Frameworks/Core/Rtl/Durations.h"
#include "Frameworks/Core/Rtl/Exceptions.h"

namespace Vek {

class TVfcDataAccessor;
struct TVfcDataContainer;

using TVfcByteDynArray = std::vector<std::uint8_t>;
// Arrays of tagged values are shared, never changed once built: copying a
// tagged value that holds one copies the reference, as the reference-counted
// array it stands for did.
using TVfcDataContainerDynArray = std::shared_ptr<const std::vector<TVfcDataContainer>>;

// Kind codes of tagged values; the numbers are stored and compared by callers.
enum TVfcDataKind : std::uint8_t {
    vfcKindEmpty = 0,
    vfcKindOrdinal8U = 1,
    vfcKindOrdinal8S = 2,
    vfcKindOrdinal16U = 3,
    vfcKindOrdinal16S = 4,
    vfcKindOrdinal32U = 5,
    vfcKindOrdinal32S = 6,
    vfcKindOrdinal64U = 7,
    vfcKindOrdinal64S = 8,
    vfcKindBoolean = 9,
    vfcKindDateTime = 10,
    vfcKindString = 11,
    vfcKindByteDynArray = 12,
    vfcKindInstance = 13,
    vfcKindInstanceClass = 14,
    vfcKindContainerDynArray = 15,
    vfcKindDouble = 16,
    vfcKindDuration = 17,
};
constexpr std::uint8_t vfcKindCount = 18;

// A kind whose value refers to an object or a class rather than holding one.
constexpr bool VfcIsReferenceKind(std::uint8_t kind) noexcept
{
    return kind == vfcKindInstance || kind == vfcKindInstanceClass;
}

// Text styles of ToText.
enum TVfcTextStyle : std::uint8_t {
    vfcTextDiagnostic = 0,
    vfcTextDisplay = 1,
    vfcTextScript = 2,  // a literal the script parser reads back
};

// Comparison operator codes, shared with the script language.
enum TVfcCompareOperator : std::uint8_t {
    vfcOpEqual = 0,
    vfcOpLess = 1,
    vfcOpLessOrEqual = 2,
    vfcOpGreater = 3,
    vfcOpGreaterOrEqual = 4,
    vfcOpNotEqual = 5,
};

// Results of Convert.
enum TVfcConvertResult : std::uint8_t {
    vfcConverted = 0,
    vfcConvertUnsupported = 1,
    vfcConvertBelowRange = 2,
    vfcConvertAboveRange = 3,
};

// The tagged value of the framework: a kind code, the accessor that
// interprets the value, and the value. A default-constructed container is
// the empty value. Strings (UTF-8) and byte arrays are owned; instances and
// classes are plain observing pointers.
struct TVfcDataContainer {
    using TValue = std::variant<std::monostate, std::uint64_t, double, std::string, TVfcByteDynArray,
                                TObject*, const ClassInfo*, TVfcDataContainerDynArray, TVfcDuration>;

    TValue Value;
    const TVfcDataAccessor* Accessor = nullptr;
    std::uint8_t Kind = vfcKindEmpty;

    void Init() { *this = TVfcDataContainer(); }
    bool IsEmpty() const noexcept { return Accessor == nullptr; }
    // True for the empty value and for a zero value of any kind: a nil
    // instance or class, an empty text or array, the integer 0, False, 0.0,
    // the zero duration. The whole value is tested, never part of it.
    bool IsNil() const noexcept;

    // Values are owned, so these only keep the accessor protocol: AddRef
    // does nothing, Finalize drops an owned value (Accessor and Kind stay).
    void AddRef();
    void Finalize();

    std::int32_t ToInteger() const;                                // 0 when empty
    std::string ToText(std::uint8_t style = vfcTextDiagnostic) const; // empty when empty
    TVfcVariant ToVariant() const;                                 // Null when empty
    // Both non-empty and of one kind.
    std::int8_t Compare(const TVfcDataContainer& other) const;
    bool Equals(const TVfcDataContainer& other) const;
    std::uint8_t Convert(std::uint8_t kind);

    // Compares values of any two kinds: left is converted to right's kind
    // first; a left value outside right's range still orders correctly.
    static bool CompareOp(TVfcDataContainer left, const TVfcDataContainer& right, std::uint8_t op);
};

// A stateless strategy that interprets the value of one kind. There is one
// object per accessor class (reached through its class's Class()); accessors
// are named by pointer wherever the framework says "accessor class".
class TVfcDataAccessor : public TObject {
    VEK_CLASS_IN(TVfcDataAccessor, TObject, "Vek.Core.Data.Accessors")
public:
    virtual void AddRef(TVfcDataContainer& c) const;
    virtual std::int32_t ToInteger(const TVfcDataContainer& c) const;
    virtual std::string ToText(const TVfcDataContainer& c, std::uint8_t style) const;
    virtual TVfcVariant ToVariant(const TVfcDataContainer& c) const;
    virtual std::int8_t Compare(const TVfcDataContainer& a, const TVfcDataContainer& b) const;
    virtual bool CompareOp(const TVfcDataContainer& a, const TVfcDataContainer& b, std::uint8_t op) const;
    virtual std::uint8_t Convert(TVfcDataContainer& c, std::uint8_t kind) const;
    virtual void FromVariant(const TVfcVariant& v, TVfcDataContainer& out) const;
    virtual std::uint8_t GetKind() const { return vfcKindEmpty; }
    virtual void InitContainer(TVfcDataContainer& out) const;
    virtual void Release(TVfcDataContainer& c) const;

    TVfcDataContainer MakeEmpty() const
    {
        TVfcDataContainer c;
        InitContainer(c);
        return c;
    }
    TVfcDataContainer MakeFromVariant(const TVfcVariant& v) const
    {
        TVfcDataContainer c;
        FromVariant(v, c);
        return c;
    }

    // The accessor of a kind code; nullptr for 0 and unknown codes.
    static const TVfcDataAccessor* ForKind(std::uint8_t kind) noexcept;
    // The ordinal accessor for a field of the given byte size: the lowest set
    // bit among bits 0..3 chooses 8, 16, 32 or 64 bits; nullptr when none.
    static const TVfcDataAccessor* GetOrdinalClass(unsigned size, bool isSigned) noexcept;

    // Relation mask test shared by every kind: bit r of (op + 1), where r is
    // 0 equal, 1 first less, 2 first greater.
    static bool ApplyOperator(std::int8_t relation, std::uint8_t op);

    // Helpers of the accessor classes: a reading slot called with a container
    // of another accessor fails; Store makes a container of this accessor.
    void CheckOwn(const TVfcDataContainer& c) const { VFC_ASSERT(c.Accessor == this); }
    void Store(TVfcDataContainer& c, TVfcDataContainer::TValue value) const
    {
        c.Value = std::move(value);
        c.Accessor = this;
        c.Kind = GetKind();
    }
};

// Ordinal kinds 1..8 share one implementation over the field's C++ type.
template <class TSelf, class T>
class TVfcDataAccessorOrdinalOf : public TVfcDataAccessor {
public:
    using TValueType = T;

    std::int32_t ToInteger(const TVfcDataContainer& c) const override;
    std::string ToText(const TVfcDataContainer& c, std::uint8_t style) const override;
    TVfcVariant ToVariant(const TVfcDataContainer& c) const override;
    std::int8_t Compare(const TVfcDataContainer& a, const TVfcDataContainer& b) const override;
    std::uint8_t Convert(TVfcDataContainer& c, std::uint8_t kind) const override;
    void FromVariant(const TVfcVariant& v, TVfcDataContainer& out) const override;
    void InitContainer(TVfcDataContainer& out) const override;

    static TVfcDataContainer FromValue(T value)
    {
        TVfcDataContainer c;
        TSelf::Class()->Store(c, static_cast<std::uint64_t>(value));
        return c;
    }
    static TVfcDataContainer WrapValue(T value) { return FromValue(value); }
    static T GetValue(const TVfcDataContainer& c)
    {
        TSelf::Class()->CheckOwn(c);
        return static_cast<T>(std::get<std::uint64_t>(c.Value));
    }

    friend TSelf;
};

#define VEK_DATA_ACCESSOR(Cls, Base)                                                      \
    VEK_CLASS_IN(Cls, Base, "Vek.Core.Data.Accessors")                                   \
public:                                                                                  \
    static const Cls* Class();                                                           \
                                                                                         \
private:

class TVfcDataAccessorOrdinal8U : public TVfcDataAccessorOrdinalOf<TVfcDataAccessorOrdinal8U, std::uint8_t> {
    VEK_DATA_ACCESSOR(TVfcDataAccessorOrdinal8U, TVfcDataAccessor)
public:
    std::uint8_t GetKind() const override { return vfcKindOrdinal8U; }
};
class TVfcDataAccessorOrdinal8S : public TVfcDataAccessorOrdinalOf<TVfcDataAccessorOrdinal8S, std::int8_t> {
    VEK_DATA_ACCESSOR(TVfcDataAccessorOrdinal8S, TVfcDataAccessor)
public:
    std::uint8_t GetKind() const override { return vfcKindOrdinal8S; }
};
class TVfcDataAccessorOrdinal16U : public TVfcDataAccessorOrdinalOf<TVfcDataAccessorOrdinal16U, std::uint16_t> {
    VEK_DATA_ACCESSOR(TVfcDataAccessorOrdinal16U, TVfcDataAccessor)
public:
    std::uint8_t GetKind() const override { return vfcKindOrdinal16U; }
};
class TVfcDataAccessorOrdinal16S : public TVfcDataAccessorOrdinalOf<TVfcDataAccessorOrdinal16S, std::int16_t> {
    VEK_DATA_ACCESSOR(TVfcDataAccessorOrdinal16S, TVfcDataAccessor)
public:
    std::uint8_t GetKind() const override { return vfcKindOrdinal16S; }
};
class TVfcDataAccessorOrdinal32U : public TVfcDataAccessorOrdinalOf<TVfcDataAccessorOrdinal32U, std::uint32_t> {
    VEK_DATA_ACCESSOR(TVfcDataAccessorOrdinal32U, TVfcDataAccessor)
public:
    std::uint8_t GetKind() const override { return vfcKindOrdinal32U; }
};
class TVfcDataAccessorOrdinal32S : public TVfcDataAccessorOrdinalOf<TVfcDataAccessorOrdinal32S, std::int32_t> {
    VEK_DATA_ACCESSOR(TVfcDataAccessorOrdinal32S, TVfcDataAccessor)
public:
    std::uint8_t GetKind() const override { return vfcKindOrdinal32S; }
};
class TVfcDataAccessorOrdinal64U : public TVfcDataAccessorOrdinalOf<TVfcDataAccessorOrdinal64U, std::uint64_t> {
    VEK_DATA_ACCESSOR(TVfcDataAccessorOrdinal64U, TVfcDataAccessor)
public:
    std::uint8_t GetKind() const override { return vfcKindOrdinal64U; }
};
class TVfcDataAccessorOrdinal64S : public TVfcDataAccessorOrdinalOf<TVfcDataAccessorOrdinal64S, std::int64_t> {
    VEK_DATA_ACCESSOR(TVfcDataAccessorOrdinal64S, TVfcDataAccessor)
public:
    std::uint8_t GetKind() const override { return vfcKindOrdinal64S; }
};

class TVfcDataAccessorBoolean : public TVfcDataAccessorOrdinal8U {
    VEK_DATA_ACCESSOR(TVfcDataAccessorBoolean, TVfcDataAccessorOrdinal8U)
public:
    std::uint8_t GetKind() const override { return vfcKindBoolean; }
    TVfcVariant ToVariant(const TVfcDataContainer& c) const override;
    void FromVariant(const TVfcVariant& v, TVfcDataContainer& out) const override;

    static TVfcDataContainer FromValue(bool value);
    static TVfcDataContainer WrapValue(bool value) { return FromValue(value); }
    static bool GetValue(const TVfcDataContainer& c);
};

// Days since 1899-12-30; the fraction is the time of day.
class TVfcDataAccessorDateTime : public TVfcDataAccessor {
    VEK_DATA_ACCESSOR(TVfcDataAccessorDateTime, TVfcDataAccessor)
public:
    std::uint8_t GetKind() const override { return vfcKindDateTime; }
    std::int32_t ToInteger(const TVfcDataContainer& c) const override;
    std::string ToText(const TVfcDataContainer& c, std::uint8_t style) const override;
    TVfcVariant ToVariant(const TVfcDataContainer& c) const override;
    std::int8_t Compare(const TVfcDataContainer& a, const TVfcDataContainer& b) const override;
    std::uint8_t Convert(TVfcDataContainer& c, std::uint8_t kind) const override;
    void FromVariant(const TVfcVariant& v, TVfcDataContainer& out) const override;
    void InitContainer(TVfcDataContainer& out) const override;

    static TVfcDataContainer FromValue(double value);
    static TVfcDataContainer WrapValue(double value) { return FromValue(value); }
    static double GetValue(const TVfcDataContainer& c);

    // Display text: "dd.mm.yyyy", then " h:nn:ss" when the time of day is not
    // midnight (the date is left out for a bare time of day).
    static std::string FormatDisplay(double dateTime);
    // "yyyy-mm-ddThh:nn:ss.zzz".
    static std::string FormatIso(double dateTime);
};

class TVfcDataAccessorString : public TVfcDataAccessor {
    VEK_DATA_ACCESSOR(TVfcDataAccessorString, TVfcDataAccessor)
public:
    std::uint8_t GetKind() const override { return vfcKindString; }
    std::int32_t ToInteger(const TVfcDataContainer& c) const override;
    std::string ToText(const TVfcDataContainer& c, std::uint8_t style) const override;
    TVfcVariant ToVariant(const TVfcDataContainer& c) const override;
    std::int8_t Compare(const TVfcDataContainer& a, const TVfcDataContainer& b) const override;
    std::uint8_t Convert(TVfcDataContainer& c, std::uint8_t kind) const override;
    void FromVariant(const TVfcVariant& v, TVfcDataContainer& out) const override;
    void InitContainer(TVfcDataContainer& out) const override;
    void Release(TVfcDataContainer& c) const override;

    static TVfcDataContainer FromValue(std::string value);
    static TVfcDataContainer WrapValue(std::string_view value) { return FromValue(std::string(value)); }
    static const std::string& GetValue(const TVfcDataContainer& c);

    // Ordering of texts: Latin letters a-z without regard to case, every
    // other character by its UTF-16 code unit; a proper prefix sorts first.
    static int CompareText(std::string_view a, std::string_view b) noexcept;
    // Length in UTF-16 code units, the unit every length limit counts in.
    static std::size_t Utf16Length(std::string_view text) noexcept;
};

class TVfcDataAccessorByteDynArray : public TVfcDataAccessor {
    VEK_DATA_ACCESSOR(TVfcDataAccessorByteDynArray, TVfcDataAccessor)
public:
    std::uint8_t GetKind() const override { return vfcKindByteDynArray; }
    std::string ToText(const TVfcDataContainer& c, std::uint8_t style) const override;
    TVfcVariant ToVariant(const TVfcDataContainer& c) const override;
    std::int8_t Compare(const TVfcDataContainer& a, const TVfcDataContainer& b) const override;
    std::uint8_t Convert(TVfcDataContainer& c, std::uint8_t kind) const override;
    void FromVariant(const TVfcVariant& v, TVfcDataContainer& out) const override;
    void InitContainer(TVfcDataContainer& out) const override;
    void Release(TVfcDataContainer& c) const override;

    static TVfcDataContainer FromValue(TVfcByteDynArray value);
    static TVfcDataContainer WrapValue(const TVfcByteDynArray& value) { return FromValue(value); }
    static const TVfcByteDynArray& GetValue(const TVfcDataContainer& c);
};

// An observing instance pointer (never counted). Pointers are 64-bit here, so
// the conversions to and from 32-bit integers are refused (assertion): they
// would cut the pointer.
class TVfcDataAccessorInstance : public TVfcDataAccessorOrdinal32U {
    VEK_DATA_ACCESSOR(TVfcDataAccessorInstance, TVfcDataAccessorOrdinal32U)
public:
    std::uint8_t GetKind() const override { return vfcKindInstance; }
    std::int32_t ToInteger(const TVfcDataContainer& c) const override;
    std::string ToText(const TVfcDataContainer& c, std::uint8_t style) const override;
    TVfcVariant ToVariant(const TVfcDataContainer& c) const override;
    std::int8_t Compare(const TVfcDataContainer& a, const TVfcDataContainer& b) const override;
    std::uint8_t Convert(TVfcDataContainer& c, std::uint8_t kind) const override;
    void FromVariant(const TVfcVariant& v, TVfcDataContainer& out) const override;
    void InitContainer(TVfcDataContainer& out) const override;

    static TVfcDataContainer FromValue(TObject* value);
    static TVfcDataContainer WrapValue(TObject* value) { return FromValue(value); }
    static TObject* GetValue(const TVfcDataContainer& c);
};

class TVfcDataAccessorInstanceClass : public TVfcDataAccessorOrdinal32U {
    VEK_DATA_ACCESSOR(TVfcDataAccessorInstanceClass, TVfcDataAccessorOrdinal32U)
public:
    std::uint8_t GetKind() const override { return vfcKindInstanceClass; }
    std::int32_t ToInteger(const TVfcDataContainer& c) const override;
    std::string ToText(const TVfcDataContainer& c, std::uint8_t style) const override;
    TVfcVariant ToVariant(const TVfcDataContainer& c) const override;
    std::int8_t Compare(const TVfcDataContainer& a, const TVfcDataContainer& b) const override;
    std::uint8_t Convert(TVfcDataContainer& c, std::uint8_t kind) const override;
    void FromVariant(const TVfcVariant& v, TVfcDataContainer& out) const override;
    void InitContainer(TVfcDataContainer& out) const override;

    static TVfcDataContainer FromValue(const ClassInfo* value);
    static TVfcDataContainer WrapValue(const ClassInfo* value) { return FromValue(value); }
    static const ClassInfo* GetValue(const TVfcDataContainer& c);
};

class TVfcDataAccessorContainerDynArray : public TVfcDataAccessor {
    VEK_DATA_ACCESSOR(TVfcDataAccessorContainerDynArray, TVfcDataAccessor)
public:
    std::uint8_t GetKind() const override { return vfcKindContainerDynArray; }
    TVfcVariant ToVariant(const TVfcDataContainer& c) const override;
    std::int8_t Compare(const TVfcDataContainer& a, const TVfcDataContainer& b) const override;
    std::uint8_t Convert(TVfcDataContainer& c, std::uint8_t kind) const override;
    void FromVariant(const TVfcVariant& v, TVfcDataContainer& out) const override;
    void InitContainer(TVfcDataContainer& out) const override;
    void Release(TVfcDataContainer& c) const override;

    static TVfcDataContainer FromValue(TVfcDataContainerDynArray value);
    static TVfcDataContainer FromValue(std::vector<TVfcDataContainer> items);
    static TVfcDataContainer WrapValue(TVfcDataContainerDynArray value) { return FromValue(std::move(value)); }
    // nullptr for an empty array.
    static const TVfcDataContainerDynArray& GetValue(const TVfcDataContainer& c);
};

class TVfcDataAccessorDouble : public TVfcDataAccessor {
    VEK_DATA_ACCESSOR(TVfcDataAccessorDouble, TVfcDataAccessor)
public:
    std::uint8_t GetKind() const override { return vfcKindDouble; }
    std::int32_t ToInteger(const TVfcDataContainer& c) const override;
    std::string ToText(const TVfcDataContainer& c, std::uint8_t style) const override;
    TVfcVariant ToVariant(const TVfcDataContainer& c) const override;
    std::int8_t Compare(const TVfcDataContainer& a, const TVfcDataContainer& b) const override;
    std::uint8_t Convert(TVfcDataContainer& c, std::uint8_t kind) const override;
    void FromVariant(const TVfcVariant& v, TVfcDataContainer& out) const override;
    void InitContainer(TVfcDataContainer& out) const override;

    static TVfcDataContainer FromValue(double value);
    static TVfcDataContainer WrapValue(double value) { return FromValue(value); }
    static double GetValue(const TVfcDataContainer& c);

    // General float text (15 significant digits, exponent only for very
    // large or small magnitudes) with the given decimal separator.
    static std::string FormatFloat(double value, char decimalSeparator);
};

// A duration. Its raw form is the 4-byte value read as one 32-bit integer:
// count in the low 16 bits, then the units byte, then the compound flag.
class TVfcDataAccessorDuration : public TVfcDataAccessor {
    VEK_DATA_ACCESSOR(TVfcDataAccessorDuration, TVfcDataAccessor)
public:
    std::uint8_t GetKind() const override { return vfcKindDuration; }
    std::int32_t ToInteger(const TVfcDataContainer& c) const override;
    std::string ToText(const TVfcDataContainer& c, std::uint8_t style) const override;
    TVfcVariant ToVariant(const TVfcDataContainer& c) const override;
    std::int8_t Compare(const TVfcDataContainer& a, const TVfcDataContainer& b) const override;
    std::uint8_t Convert(TVfcDataContainer& c, std::uint8_t kind) const override;
    // Null gives the zero duration; anything else is read as the raw form.
    void FromVariant(const TVfcVariant& v, TVfcDataContainer& out) const override;
    void InitContainer(TVfcDataContainer& out) const override;

    static TVfcDataContainer FromValue(TVfcDuration value);
    static TVfcDataContainer WrapValue(TVfcDuration value) { return FromValue(value); }
    static TVfcDuration GetValue(const TVfcDataContainer& c);

    static std::uint32_t ToRaw(TVfcDuration d) noexcept;
    // A raw value naming no unit (or a flag byte other than 0 and 1) raises
    // EConvertError rather than making a duration nothing can show.
    static TVfcDuration FromRaw(std::uint32_t raw);
};

// Kind 0: a field or argument that holds a whole tagged value. Every
// operation is handed to the value's own accessor.
class TVfcDataAccessorContainer : public TVfcDataAccessor {
    VEK_DATA_ACCESSOR(TVfcDataAccessorContainer, TVfcDataAccessor)
public:
    void AddRef(TVfcDataContainer& c) const override;
    std::int32_t ToInteger(const TVfcDataContainer& c) const override;
    std::string ToText(const TVfcDataContainer& c, std::uint8_t style) const override;
    TVfcVariant ToVariant(const TVfcDataContainer& c) const override;
    // Values of different accessors order by kind code, the empty value first.
    std::int8_t Compare(const TVfcDataContainer& a, const TVfcDataContainer& b) const override;
    std::uint8_t Convert(TVfcDataContainer& c, std::uint8_t kind) const override;
    // Null gives the empty value; integers, Boolean, date and text give the
    // kind of their width; any other type fails ("Invalid variant type").
    void FromVariant(const TVfcVariant& v, TVfcDataContainer& out) const override;
    void InitContainer(TVfcDataContainer& out) const override;
    void Release(TVfcDataContainer& c) const override;

    static TVfcDataContainer FromValue(const TVfcDataContainer& value);
    static TVfcDataContainer WrapValue(const TVfcDataContainer& value) { return FromValue(value); }
    static void GetValue(const TVfcDataContainer& source, TVfcDataContainer& destination);
};

// Three-part version of catalogues and files.
struct TVfcVersion {
    std::uint32_t Major = 0;
    std::uint32_t Minor = 0;
    std::uint32_t Release = 0;

    friend bool operator==(const TVfcVersion&, const TVfcVersion&) = default;
};

// One to three decimal numbers separated by "." (digits only, each fitting
// 32 bits, nothing else anywhere); missing parts are 0.
bool TryTextToVersion(std::string_view text, TVfcVersion& version);
// As TryTextToVersion; raises Exception "Неверный формат версии" on bad text.
TVfcVersion TextToVersion(std::string_view text);

} // namespace Vek
