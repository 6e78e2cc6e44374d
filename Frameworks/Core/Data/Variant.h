#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "Frameworks/Core/Rtl/Exceptions.h"

namespace Vek {

// A failed conversion of text or of a loosely typed value into a number, a
// date or a Boolean.
class EConvertError : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EConvertError"; }
};

// Type tag of a loosely typed value. The integer widths are kept apart because
// the tagged value that receives one chooses its kind from the width.
enum class TVfcVarType : std::uint8_t {
    Null,
    ShortInt,  // signed 8-bit
    Byte,      // unsigned 8-bit
    SmallInt,  // signed 16-bit
    Word,      // unsigned 16-bit
    Integer,   // signed 32-bit
    LongWord,  // unsigned 32-bit
    Int64,
    UInt64,
    Boolean,
    Date,      // days since 1899-12-30, fraction = time of day
    Double,
    String,    // UTF-8
    Bytes,
    Array,
};

// The loosely typed value that edit controls and script hosts exchange with
// tagged values: Null, integers of each width, Boolean, date-time, double,
// text, byte arrays and arrays of such values.
class TVfcVariant {
public:
    TVfcVariant() = default;

    static TVfcVariant Null() { return {}; }
    static TVfcVariant FromShortInt(std::int8_t v) { return TVfcVariant(TVfcVarType::ShortInt, std::int64_t(v)); }
    static TVfcVariant FromByte(std::uint8_t v) { return TVfcVariant(TVfcVarType::Byte, std::uint64_t(v)); }
    static TVfcVariant FromSmallInt(std::int16_t v) { return TVfcVariant(TVfcVarType::SmallInt, std::int64_t(v)); }
    static TVfcVariant FromWord(std::uint16_t v) { return TVfcVariant(TVfcVarType::Word, std::uint64_t(v)); }
    static TVfcVariant FromInteger(std::int32_t v) { return TVfcVariant(TVfcVarType::Integer, std::int64_t(v)); }
    static TVfcVariant FromLongWord(std::uint32_t v) { return TVfcVariant(TVfcVarType::LongWord, std::uint64_t(v)); }
    static TVfcVariant FromInt64(std::int64_t v) { return TVfcVariant(TVfcVarType::Int64, v); }
    static TVfcVariant FromUInt64(std::uint64_t v) { return TVfcVariant(TVfcVarType::UInt64, v); }
    static TVfcVariant FromBoolean(bool v) { return TVfcVariant(TVfcVarType::Boolean, v); }
    static TVfcVariant FromDate(double v) { return TVfcVariant(TVfcVarType::Date, v); }
    static TVfcVariant FromDouble(double v) { return TVfcVariant(TVfcVarType::Double, v); }
    static TVfcVariant FromString(std::string v) { return TVfcVariant(TVfcVarType::String, std::move(v)); }
    static TVfcVariant FromBytes(std::vector<std::uint8_t> v) { return TVfcVariant(TVfcVarType::Bytes, std::move(v)); }
    static TVfcVariant FromArray(std::vector<TVfcVariant> v) { return TVfcVariant(TVfcVarType::Array, std::move(v)); }

    TVfcVarType Type() const noexcept { return FType; }
    bool IsNull() const noexcept { return FType == TVfcVarType::Null; }
    bool IsInteger() const noexcept { return FType >= TVfcVarType::ShortInt && FType <= TVfcVarType::UInt64; }
    bool IsFloat() const noexcept { return FType == TVfcVarType::Double || FType == TVfcVarType::Date; }

    // Conversions; a value that cannot be converted raises EConvertError.
    // Integer conversions of floating-point values round half to even, so that
    // script results and stored values come out the same however a value
    // reached its integer form.
    std::int64_t AsInt64() const;
    std::uint64_t AsUInt64() const;
    std::int32_t AsInteger() const { return static_cast<std::int32_t>(AsInt64()); }
    bool AsBoolean() const;
    double AsDouble() const;
    double AsDate() const { return AsDouble(); }
    std::string AsString() const;
    std::vector<std::uint8_t> AsBytes() const;
    const std::vector<TVfcVariant>& AsArray() const;

    friend bool operator==(const TVfcVariant& a, const TVfcVariant& b)
    {
        return a.FType == b.FType && a.FValue == b.FValue;
    }

private:
    using TStorage = std::variant<std::monostate, std::int64_t, std::uint64_t, bool, double, std::string,
                                  std::vector<std::uint8_t>, std::vector<TVfcVariant>>;

    template <class T>
    TVfcVariant(TVfcVarType type, T&& value) : FType(type), FValue(std::forward<T>(value)) {}

    TVfcVarType FType = TVfcVarType::Null;
    TStorage FValue;
};

} // namespace Vek
