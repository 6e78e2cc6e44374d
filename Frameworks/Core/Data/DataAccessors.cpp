/*
 * Converts, compares, prints and exchanges with variants the values of tagged containers, where a
 * container holds a value, its kind and a pointer to the accessor that understands that kind. The
 * container's methods forward to this accessor; accessors are shared constant instances, looked up
 * by kind through ForKind. They call CheckOwn before reading a value and Store when writing one,
 * which keeps value, kind and accessor in step. The kind-0 accessor passes calls on to whatever
 * kind is present and handles empty containers, which have no accessor. Version parsing at the end
 * stands on its own.
 */
#include "Frameworks/Core/Data/DataAccessors.h"

#include "Frameworks/Core/Rtl/DurationText.h"
#include "Frameworks/Core/Rtl/Unicode.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace Vek {

namespace {

using Int128 = __int128;

// The range test relies on the eight ordinal kinds having consecutive values from 8U to 64S.
// Boolean is not covered, so ConvertOrdinal tests for it separately.
bool IsOrdinalKind(std::uint8_t kind) { return kind >= vfcKindOrdinal8U && kind <= vfcKindOrdinal64S; }

// Range of an ordinal or Boolean kind.
void OrdinalRange(std::uint8_t kind, Int128& lo, Int128& hi)
{
    // Int128 holds both the largest unsigned and the smallest signed 64-bit number, so one signed
    // comparison works for any pair of these kinds. A kind outside the list fails the assertion.
    switch (kind) {
    case vfcKindOrdinal8U: lo = 0; hi = 0xFF; return;
    case vfcKindOrdinal8S: lo = -128; hi = 127; return;
    case vfcKindOrdinal16U: lo = 0; hi = 0xFFFF; return;
    case vfcKindOrdinal16S: lo = -32768; hi = 32767; return;
    case vfcKindOrdinal32U: lo = 0; hi = 0xFFFFFFFFu; return;
    case vfcKindOrdinal32S: lo = std::numeric_limits<std::int32_t>::min(); hi = std::numeric_limits<std::int32_t>::max(); return;
    case vfcKindOrdinal64U: lo = 0; hi = std::numeric_limits<std::uint64_t>::max(); return;
    case vfcKindOrdinal64S: lo = std::numeric_limits<std::int64_t>::min(); hi = std::numeric_limits<std::int64_t>::max(); return;
    case vfcKindBoolean: lo = 0; hi = 1; return;
    default: VFC_ASSERT(false);
    }
}

// The value of an ordinal or Boolean container, widened from its own kind.
Int128 OrdinalOf(const TVfcDataContainer& c)
{
    // Ordinals are kept as 64 raw bits. The number is recovered by cutting them to the kind's
    // width and letting the signed types extend the sign: low bits 0xFF read as -1 for 8S and as
    // 255 for 8U.
    std::uint64_t bits = std::get<std::uint64_t>(c.Value);
    switch (c.Kind) {
    case vfcKindOrdinal8S: return static_cast<std::int8_t>(bits);
    case vfcKindOrdinal16S: return static_cast<std::int16_t>(bits);
    case vfcKindOrdinal32S: return static_cast<std::int32_t>(bits);
    case vfcKindOrdinal64S: return static_cast<std::int64_t>(bits);
    case vfcKindOrdinal8U: case vfcKindBoolean: return static_cast<std::uint8_t>(bits);
    case vfcKindOrdinal16U: return static_cast<std::uint16_t>(bits);
    case vfcKindOrdinal32U: return static_cast<std::uint32_t>(bits);
    // Kind 64U lands here: its bits already are the value and widen to Int128 without a sign.
    default: return bits;
    }
}

std::string Int128ToText(Int128 v)
{
    if (v < 0) {
        // Every ordinal fits 64 bits either way, so no overflow here.
        return std::to_string(static_cast<std::int64_t>(v));
    }
    return std::to_string(static_cast<std::uint64_t>(v));
}

std::int8_t Sign(Int128 a, Int128 b) { return a < b ? -1 : (a > b ? 1 : 0); }

std::int8_t CompareDoubles(double a, double b)
{
    if (a < b) return -1;
    if (a > b) return 1;
    return 0;
}

// Converts an ordinal or Boolean container in place (shared by kinds 1..9).
std::uint8_t ConvertOrdinal(TVfcDataContainer& c, std::uint8_t kind)
{
    // The value is taken out first, and each refusal below returns before c is touched, so a
    // failed conversion leaves the container as it was.
    Int128 v = OrdinalOf(c);
    if (IsOrdinalKind(kind) || kind == vfcKindBoolean) {
        Int128 lo, hi;
        OrdinalRange(kind, lo, hi);
        // Going to 8U, -1 is below the range and 300 above it; Boolean accepts just 0 and 1. The
        // two answers are kept apart because CompareOp derives an order from them.
        if (v < lo) return vfcConvertBelowRange;
        if (v > hi) return vfcConvertAboveRange;
        // A negative value is stored as its 64-bit two's complement pattern, so -1 becomes all
        // ones and OrdinalOf reads it back as -1.
        c.Value = static_cast<std::uint64_t>(v);
    } else if (kind == vfcKindDateTime) {
        // The number is taken as a count of whole days, so 2 becomes 1 January 1900 at midnight.
        c.Value = static_cast<double>(v);
    } else if (kind == vfcKindString) {
        c.Value = Int128ToText(v);
    } else if (kind == vfcKindDuration) {
        // Only nothing is a duration without units.
        if (v != 0) return vfcConvertUnsupported;
        c.Value = TVfcDuration();
    } else if (kind == vfcKindInstance || kind == vfcKindInstanceClass) {
        // A 32-bit number cannot carry a 64-bit pointer: refusing beats
        // making a pointer from a cut-down one.
        VFC_ASSERT(c.Kind != vfcKindOrdinal32U);
        return vfcConvertUnsupported;
    } else {
        return vfcConvertUnsupported;
    }
    // Accessor and Kind have to change together with Value: CheckOwn and the later std::get calls
    // depend on the three agreeing.
    c.Accessor = TVfcDataAccessor::ForKind(kind);
    c.Kind = kind;
    return vfcConverted;
}

std::string HexOfBytes(const TVfcByteDynArray& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        // The high half of the byte comes first, so the bytes 10 and 255 give "0AFF".
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 15]);
    }
    return text;
}


// Folding covers A to Z alone. Other letters, such as accented or Cyrillic ones, stay
// case-sensitive in CompareText.
std::uint16_t FoldLatin(std::uint16_t u) { return (u >= 'A' && u <= 'Z') ? std::uint16_t(u - 'A' + 'a') : u; }

// The day count's civil date and time of day, rounded to milliseconds. For
// negative values the time of day is the fraction's magnitude.
struct TDecodedDateTime {
    int Year, Month, Day, Hour, Minute, Second, Millisecond;
};

TDecodedDateTime Decode(double dt)
{
    // NaN, infinities and values farther from zero than this limit are refused before the cast to
    // an integer and the calendar arithmetic.
    if (!std::isfinite(dt) || std::fabs(dt) > 2958466.0)
        throw EConvertError("Invalid date-time value");
    // Truncation toward zero splits off the days, and the fraction counts forward within the day
    // even for negative values: 1.5 is 31 December 1899 at 12:00, and -1.25 is 29 December 1899 at
    // 06:00.
    double whole = std::trunc(dt);
    auto days = static_cast<long long>(whole);
    auto ms = static_cast<long long>(std::llround(std::fabs(dt - whole) * 86400000.0));
    if (ms >= 86400000) {
        // Rounding reached midnight: carry into the next day.
        ms -= 86400000;
        // For a negative value the carry moves away from zero: -1.9999999999 starts as day -1, its
        // fraction rounds to a full day, and the result is day -2 at midnight.
        days += dt < 0 ? -1 : 1;
    }
    using namespace std::chrono;
    // Day 0 is 30 December 1899, the same base that OLE Automation dates use.
    const sys_days epoch = sys_days(year{1899} / December / 30);
    year_month_day ymd{epoch + std::chrono::days{days}};
    TDecodedDateTime d{};
    d.Year = int(ymd.year());
    d.Month = int(unsigned(ymd.month()));
    d.Day = int(unsigned(ymd.day()));
    d.Hour = int(ms / 3600000);
    d.Minute = int(ms / 60000 % 60);
    d.Second = int(ms / 1000 % 60);
    d.Millisecond = int(ms % 1000);
    return d;
}

std::int32_t TruncToInt32(double d)
{
    // The limit lies just below 2^63, so the cast to a 64-bit integer further down is defined. A
    // value such as 4294967297.9 passes and comes out as 1, because its upper bits are cut off.
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) throw EConvertError("Invalid floating point operation");
    // The low 32 bits of the truncated value, as a 32-bit integer field would keep.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(std::trunc(d))));
}

bool ParseDecimalInt32(std::string_view text, std::int32_t& out)
{
    // The whole text has to be one decimal number with an optional sign. Blanks, an empty text or
    // a lone sign fail, and out is written only on success.
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    if (i >= text.size()) return false;
    std::int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
        // The running limit lets 2147483648 through because "-2147483648" is valid, and it stops
        // long digit strings before v could overflow. Without a minus sign the same digits fail
        // the check after the loop.
        if (v > 2147483648LL) return false;
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<std::int32_t>::max()) return false;
    out = static_cast<std::int32_t>(v);
    return true;
}

} // namespace

// ---------------------------------------------------------------- container

bool TVfcDataContainer::IsNil() const noexcept
{
    // Nil covers more than an empty container: zero, false, an empty text or array and a null
    // pointer count as well. A duration is nil when its packed form is 0, so a zero count with a
    // nonzero unit value is not nil.
    if (!Accessor) return true;
    return std::visit(
        [](const auto& v) -> bool {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) return true;
            else if constexpr (std::is_same_v<T, std::uint64_t>) return v == 0;
            else if constexpr (std::is_same_v<T, double>) return v == 0.0;
            else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, TVfcByteDynArray>) return v.empty();
            else if constexpr (std::is_same_v<T, TVfcDataContainerDynArray>) return !v || v->empty();
            else if constexpr (std::is_same_v<T, TVfcDuration>) return TVfcDataAccessorDuration::ToRaw(v) == 0;
            else return v == nullptr;
        },
        Value);
}

void TVfcDataContainer::AddRef()
{
    if (Accessor) Accessor->AddRef(*this);
}

void TVfcDataContainer::Finalize()
{
    // Release drops the value but not the kind: a text container becomes an empty text, not an
    // empty container.
    if (Accessor) Accessor->Release(*this);
}

// An empty container reads as 0 here, as an empty text in ToText and as a default variant in
// ToVariant, so callers need not test for it first.
std::int32_t TVfcDataContainer::ToInteger() const { return Accessor ? Accessor->ToInteger(*this) : 0; }

std::string TVfcDataContainer::ToText(std::uint8_t style) const
{
    return Accessor ? Accessor->ToText(*this, style) : std::string();
}

TVfcVariant TVfcDataContainer::ToVariant() const { return Accessor ? Accessor->ToVariant(*this) : TVfcVariant(); }

std::int8_t TVfcDataContainer::Compare(const TVfcDataContainer& other) const
{
    // Both sides must have the same kind. CompareOp converts the left side beforehand, while the
    // kind-0 accessor's Compare is the one that can order different kinds.
    VFC_ASSERT(Accessor && Kind == other.Kind);
    return Accessor->Compare(*this, other);
}

bool TVfcDataContainer::Equals(const TVfcDataContainer& other) const
{
    // No conversion is tried, so a 5 stored as 8U and a 5 stored as 16U are not equal here,
    // although CompareOp finds them equal after converting the left one.
    if (Kind != other.Kind) return false;
    if (!Accessor || !other.Accessor) return !Accessor && !other.Accessor;
    return Accessor->Compare(*this, other) == 0;
}

std::uint8_t TVfcDataContainer::Convert(std::uint8_t kind)
{
    // Going through the kind-0 accessor also serves an empty container, which has no accessor of
    // its own to ask.
    return TVfcDataAccessorContainer::Class()->Convert(*this, kind);
}

// The left side is taken by value because the conversion overwrites it. The right side decides the
// kind, so swapping the sides can change the answer: a number against a text is compared as text,
// while a text against a number cannot be converted and gives false.
bool TVfcDataContainer::CompareOp(TVfcDataContainer left, const TVfcDataContainer& right, std::uint8_t op)
{
    VFC_ASSERT(op <= vfcOpNotEqual);
    switch (left.Convert(right.Kind)) {
    case vfcConverted:
        // Left can still be empty after a successful conversion only when the right kind is
        // vfcKindEmpty. Two empty sides count as equal.
        if (!left.Accessor) return TVfcDataAccessor::ApplyOperator(right.Accessor ? -1 : 0, op);
        return left.Accessor->CompareOp(left, right, op);
    // Left is smaller than anything the right kind can hold, so the order is known without a
    // converted value: -1 against an 8U value of 5 satisfies less, less-or-equal and not-equal.
    // The next case mirrors this for values that are too large.
    case vfcConvertBelowRange:
        return op == vfcOpLess || op == vfcOpLessOrEqual || op == vfcOpNotEqual;
    case vfcConvertAboveRange:
        return op == vfcOpGreater || op == vfcOpGreaterOrEqual || op == vfcOpNotEqual;
    default:
        // Without a conversion there is no relation to test, so the answer is false whatever the
        // operator, vfcOpNotEqual included.
        return false;
    }
}

// ---------------------------------------------------------------- base

void TVfcDataAccessor::AddRef(TVfcDataContainer&) const {}
// The C++ types inside the value manage their own memory, so the base has nothing to free. Text
// and array accessors override this to drop their contents before the container itself goes away.
void TVfcDataAccessor::Release(TVfcDataContainer&) const {}

// An accessor that does not override one of these operations stops with an assertion failure
// instead of returning an invented value.
std::int32_t TVfcDataAccessor::ToInteger(const TVfcDataContainer&) const { AssertionFailure(__FILE__, __LINE__); }
std::string TVfcDataAccessor::ToText(const TVfcDataContainer&, std::uint8_t) const { AssertionFailure(__FILE__, __LINE__); }
TVfcVariant TVfcDataAccessor::ToVariant(const TVfcDataContainer&) const { AssertionFailure(__FILE__, __LINE__); }
std::int8_t TVfcDataAccessor::Compare(const TVfcDataContainer&, const TVfcDataContainer&) const
{
    AssertionFailure(__FILE__, __LINE__);
}
std::uint8_t TVfcDataAccessor::Convert(TVfcDataContainer&, std::uint8_t) const { AssertionFailure(__FILE__, __LINE__); }
void TVfcDataAccessor::FromVariant(const TVfcVariant&, TVfcDataContainer&) const { AssertionFailure(__FILE__, __LINE__); }

bool TVfcDataAccessor::ApplyOperator(std::int8_t relation, std::uint8_t op)
{
    VFC_ASSERT(op <= vfcOpNotEqual);
    // The operator's value plus one is a mask of the relations it accepts: bit 0 for equal, bit 1
    // for less, bit 2 for greater. Value 2 gives mask 3 (binary 011), which accepts relations 0
    // and -1; value 5 gives mask 6 (binary 110), which accepts either difference. Renumbering the
    // operator constants would break this.
    unsigned r = relation == 0 ? 0 : (relation < 0 ? 1 : 2);
    return ((op + 1u) >> r) & 1u;
}

bool TVfcDataAccessor::CompareOp(const TVfcDataContainer& a, const TVfcDataContainer& b, std::uint8_t op) const
{
    VFC_ASSERT(op <= vfcOpNotEqual);
    return ApplyOperator(Compare(a, b), op);
}

void TVfcDataAccessor::InitContainer(TVfcDataContainer& out) const
{
    // Assigning a fresh container first discards an earlier value of another kind. Accessors with
    // a payload override this method to store their own starting value.
    out = TVfcDataContainer();
    out.Accessor = this;
    out.Kind = GetKind();
}

const TVfcDataAccessor* TVfcDataAccessor::ForKind(std::uint8_t kind) noexcept
{
    // A kind without a case, vfcKindEmpty among them, gives null, so a caller passing an unchecked
    // kind has to test the result, as the kind-0 Convert does.
    switch (kind) {
    case vfcKindOrdinal8U: return TVfcDataAccessorOrdinal8U::Class();
    case vfcKindOrdinal8S: return TVfcDataAccessorOrdinal8S::Class();
    case vfcKindOrdinal16U: return TVfcDataAccessorOrdinal16U::Class();
    case vfcKindOrdinal16S: return TVfcDataAccessorOrdinal16S::Class();
    case vfcKindOrdinal32U: return TVfcDataAccessorOrdinal32U::Class();
    case vfcKindOrdinal32S: return TVfcDataAccessorOrdinal32S::Class();
    case vfcKindOrdinal64U: return TVfcDataAccessorOrdinal64U::Class();
    case vfcKindOrdinal64S: return TVfcDataAccessorOrdinal64S::Class();
    case vfcKindBoolean: return TVfcDataAccessorBoolean::Class();
    case vfcKindDateTime: return TVfcDataAccessorDateTime::Class();
    case vfcKindString: return TVfcDataAccessorString::Class();
    case vfcKindByteDynArray: return TVfcDataAccessorByteDynArray::Class();
    case vfcKindInstance: return TVfcDataAccessorInstance::Class();
    case vfcKindInstanceClass: return TVfcDataAccessorInstanceClass::Class();
    case vfcKindContainerDynArray: return TVfcDataAccessorContainerDynArray::Class();
    case vfcKindDouble: return TVfcDataAccessorDouble::Class();
    case vfcKindDuration: return TVfcDataAccessorDuration::Class();
    default: return nullptr;
    }
}

const TVfcDataAccessor* TVfcDataAccessor::GetOrdinalClass(unsigned size, bool isSigned) noexcept
{
    // The lowest set bit decides: sizes 1, 2, 4 and 8 map to their own width, 6 would pick the
    // 16-bit accessor, and 0 or 16 give null.
    if (size & 1) return isSigned ? ForKind(vfcKindOrdinal8S) : ForKind(vfcKindOrdinal8U);
    if (size & 2) return isSigned ? ForKind(vfcKindOrdinal16S) : ForKind(vfcKindOrdinal16U);
    if (size & 4) return isSigned ? ForKind(vfcKindOrdinal32S) : ForKind(vfcKindOrdinal32U);
    if (size & 8) return isSigned ? ForKind(vfcKindOrdinal64S) : ForKind(vfcKindOrdinal64U);
    return nullptr;
}

// Gives a class one constant instance, created on the first call with the thread safety C++
// guarantees for local statics. Accessors are compared by address in this code, so a second
// instance of the same class would break those checks.
#define VEK_DEFINE_ACCESSOR_CLASS(Cls) \
    const Cls* Cls::Class()            \
    {                                  \
        static const Cls instance;     \
        return &instance;              \
    }

VEK_DEFINE_ACCESSOR_CLASS(TVfcDataAccessorOrdinal8U)
VEK_DEFINE_ACCESSOR_CLASS(TVfcDataAccessorOrdinal8S)
VEK_DEFINE_ACCESSOR_CLASS(TVfcDataAccessorOrdinal16U)
VEK_DEFINE_ACCESSOR_CLASS(TVfcDataAccessorOrdinal16S)
VEK_DEFINE_ACCESSOR_CLASS(TVfcDataAccessorOrdinal32U)
VEK_DEFINE_ACCESSOR_CLASS(TVfcDataAccessorOrdinal32S)
VEK_DEFINE_ACCESSOR_CLASS(TVfcDataAccessorOrdinal64U)
VEK_DEFINE_ACCESSOR_CLASS(TVfcDataAccessorOrdinal64S)
VEK_DEFINE_ACCESSOR_CLASS(TVfcDataAccessorBoolean)
VEK_DEFINE_ACCESSOR_CLASS(TVfcDataAccessorDateTime)
VEK_DEFINE_ACCESSOR_CLASS(TVfcDataAccessorString)
VEK_DEFINE_ACCESSOR_CLASS(TVfcDataAccessorByteDynArray)
VEK_DEFINE_ACCESSOR_CLASS(TVfcDataAccessorInstance)
VEK_DEFINE_ACCESSOR_CLASS(TVfcDataAccessorInstanceClass)
VEK_DEFINE_ACCESSOR_CLASS(TVfcDataAccessorContainerDynArray)
VEK_DEFINE_ACCESSOR_CLASS(TVfcDataAccessorDouble)
VEK_DEFINE_ACCESSOR_CLASS(TVfcDataAccessorDuration)
VEK_DEFINE_ACCESSOR_CLASS(TVfcDataAccessorContainer)

// ---------------------------------------------------------------- ordinals

template <class TSelf, class T>
std::int32_t TVfcDataAccessorOrdinalOf<TSelf, T>::ToInteger(const TVfcDataContainer& c) const
{
    CheckOwn(c);
    // 64-bit kinds keep their low 32 bits.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(std::get<std::uint64_t>(c.Value)));
}

template <class TSelf, class T>
std::string TVfcDataAccessorOrdinalOf<TSelf, T>::ToText(const TVfcDataContainer& c, std::uint8_t) const
{
    CheckOwn(c);
    // The style is ignored: a number reads the same in display, diagnostic and script text.
    return Int128ToText(OrdinalOf(c));
}

template <class TSelf, class T>
TVfcVariant TVfcDataAccessorOrdinalOf<TSelf, T>::ToVariant(const TVfcDataContainer& c) const
{
    CheckOwn(c);
    // The variant receives the type with the same width and sign, so no part of the number is lost
    // on the way out.
    T v = static_cast<T>(std::get<std::uint64_t>(c.Value));
    if constexpr (std::is_same_v<T, std::uint8_t>) return TVfcVariant::FromByte(v);
    else if constexpr (std::is_same_v<T, std::int8_t>) return TVfcVariant::FromShortInt(v);
    else if constexpr (std::is_same_v<T, std::uint16_t>) return TVfcVariant::FromWord(v);
    else if constexpr (std::is_same_v<T, std::int16_t>) return TVfcVariant::FromSmallInt(v);
    else if constexpr (std::is_same_v<T, std::uint32_t>) return TVfcVariant::FromLongWord(v);
    else if constexpr (std::is_same_v<T, std::int32_t>) return TVfcVariant::FromInteger(v);
    else if constexpr (std::is_same_v<T, std::uint64_t>) return TVfcVariant::FromUInt64(v);
    else return TVfcVariant::FromInt64(v);
}

template <class TSelf, class T>
std::int8_t TVfcDataAccessorOrdinalOf<TSelf, T>::Compare(const TVfcDataContainer& a, const TVfcDataContainer& b) const
{
    CheckOwn(a);
    CheckOwn(b);
    // The values are widened before comparing, because the raw stored bits would place -1 of a
    // signed kind above 1.
    return Sign(OrdinalOf(a), OrdinalOf(b));
}

template <class TSelf, class T>
std::uint8_t TVfcDataAccessorOrdinalOf<TSelf, T>::Convert(TVfcDataContainer& c, std::uint8_t kind) const
{
    CheckOwn(c);
    return ConvertOrdinal(c, kind);
}

template <class TSelf, class T>
void TVfcDataAccessorOrdinalOf<TSelf, T>::FromVariant(const TVfcVariant& v, TVfcDataContainer& out) const
{
    // The 64-bit unsigned kind reads the whole unsigned range; every other
    // width keeps the low bits of the 64-bit integer.
    std::uint64_t bits = std::is_same_v<T, std::uint64_t> ? v.AsUInt64() : static_cast<std::uint64_t>(v.AsInt64());
    // Cutting to T and widening again brings the bits into stored form: 300 read into 8U stores
    // 44, and 255 read into 8S stores all ones, which is -1. No range error is raised here, unlike
    // in ConvertOrdinal.
    Store(out, static_cast<std::uint64_t>(static_cast<T>(bits)));
}

template <class TSelf, class T>
void TVfcDataAccessorOrdinalOf<TSelf, T>::InitContainer(TVfcDataContainer& out) const
{
    // This 0 is also what an empty left side turns into when CompareOp compares it with a number.
    Store(out, std::uint64_t(0));
}

// The template's member definitions above are in a .cpp file, so other source files can link only
// against the instantiations listed here. Another ordinal type needs a line of its own.
template class TVfcDataAccessorOrdinalOf<TVfcDataAccessorOrdinal8U, std::uint8_t>;
template class TVfcDataAccessorOrdinalOf<TVfcDataAccessorOrdinal8S, std::int8_t>;
template class TVfcDataAccessorOrdinalOf<TVfcDataAccessorOrdinal16U, std::uint16_t>;
template class TVfcDataAccessorOrdinalOf<TVfcDataAccessorOrdinal16S, std::int16_t>;
template class TVfcDataAccessorOrdinalOf<TVfcDataAccessorOrdinal32U, std::uint32_t>;
template class TVfcDataAccessorOrdinalOf<TVfcDataAccessorOrdinal32S, std::int32_t>;
template class TVfcDataAccessorOrdinalOf<TVfcDataAccessorOrdinal64U, std::uint64_t>;
template class TVfcDataAccessorOrdinalOf<TVfcDataAccessorOrdinal64S, std::int64_t>;

// ---------------------------------------------------------------- Boolean

TVfcVariant TVfcDataAccessorBoolean::ToVariant(const TVfcDataContainer& c) const
{
    CheckOwn(c);
    return TVfcVariant::FromBoolean(std::get<std::uint64_t>(c.Value) != 0);
}

void TVfcDataAccessorBoolean::FromVariant(const TVfcVariant& v, TVfcDataContainer& out) const
{
    // True is stored as exactly 1, which keeps the value within the range OrdinalRange gives for
    // Boolean and lets two true values have the same bits.
    Store(out, std::uint64_t(v.AsBoolean() ? 1 : 0));
}

TVfcDataContainer TVfcDataAccessorBoolean::FromValue(bool value)
{
    TVfcDataContainer c;
    Class()->Store(c, std::uint64_t(value ? 1 : 0));
    return c;
}

bool TVfcDataAccessorBoolean::GetValue(const TVfcDataContainer& c)
{
    Class()->CheckOwn(c);
    return std::get<std::uint64_t>(c.Value) != 0;
}

// ---------------------------------------------------------------- date-time

std::string TVfcDataAccessorDateTime::FormatDisplay(double dateTime)
{
    TDecodedDateTime d = Decode(dateTime);
    // Milliseconds count as a time of day although they are not printed, so a value of a few
    // milliseconds shows as "0:00:00".
    bool hasTime = d.Hour || d.Minute || d.Second || d.Millisecond;
    // The date is left out for a pure time of day and kept when there is no time to show: 0.5
    // gives "12:00:00", 1.5 gives "31.12.1899 12:00:00" and 0 gives "30.12.1899".
    bool hasDate = std::trunc(dateTime) != 0 || !hasTime;
    char buf[64];
    std::string text;
    if (hasDate) {
        std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", d.Day, d.Month, d.Year);
        text = buf;
    }
    if (hasTime) {
        std::snprintf(buf, sizeof buf, "%d:%02d:%02d", d.Hour, d.Minute, d.Second);
        if (!text.empty()) text += ' ';
        text += buf;
    }
    return text;
}

std::string TVfcDataAccessorDateTime::FormatIso(double dateTime)
{
    TDecodedDateTime d = Decode(dateTime);
    char buf[64];
    // Fields have fixed widths and the time is written even at midnight, so 1.5 gives
    // "1899-12-31T12:00:00.000".
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", d.Year, d.Month, d.Day, d.Hour, d.Minute,
                  d.Second, d.Millisecond);
    return buf;
}

std::int32_t TVfcDataAccessorDateTime::ToInteger(const TVfcDataContainer& c) const
{
    CheckOwn(c);
    // The result is the day number with the time of day cut off toward zero, so 1.75 gives 1 and
    // -1.75 gives -1. Values too large for the helper raise EConvertError.
    return TruncToInt32(std::get<double>(c.Value));
}

std::string TVfcDataAccessorDateTime::ToText(const TVfcDataContainer& c, std::uint8_t style) const
{
    CheckOwn(c);
    double v = std::get<double>(c.Value);
    // Script text is the ISO form in single quotes, with milliseconds. The other styles share the
    // display form, which drops them.
    if (style == vfcTextScript) return "'" + FormatIso(v) + "'";
    return FormatDisplay(v);
}

TVfcVariant TVfcDataAccessorDateTime::ToVariant(const TVfcDataContainer& c) const
{
    CheckOwn(c);
    return TVfcVariant::FromDate(std::get<double>(c.Value));
}

std::int8_t TVfcDataAccessorDateTime::Compare(const TVfcDataContainer& a, const TVfcDataContainer& b) const
{
    CheckOwn(a);
    CheckOwn(b);
    return CompareDoubles(std::get<double>(a.Value), std::get<double>(b.Value));
}

std::uint8_t TVfcDataAccessorDateTime::Convert(TVfcDataContainer& c, std::uint8_t kind) const
{
    CheckOwn(c);
    // Conversion works one way: ConvertOrdinal can turn a number into a date-time, but a date-time
    // does not turn into a number or a text here.
    return kind == vfcKindDateTime ? vfcConverted : vfcConvertUnsupported;
}

void TVfcDataAccessorDateTime::FromVariant(const TVfcVariant& v, TVfcDataContainer& out) const
{
    Store(out, v.AsDate());
}

// The starting value is an ordinary date, 30 December 1899 at midnight, although IsNil reports it
// as nil.
void TVfcDataAccessorDateTime::InitContainer(TVfcDataContainer& out) const { Store(out, 0.0); }

TVfcDataContainer TVfcDataAccessorDateTime::FromValue(double value)
{
    TVfcDataContainer c;
    Class()->Store(c, value);
    return c;
}

double TVfcDataAccessorDateTime::GetValue(const TVfcDataContainer& c)
{
    Class()->CheckOwn(c);
    return std::get<double>(c.Value);
}

// ---------------------------------------------------------------- string

int TVfcDataAccessorString::CompareText(std::string_view a, std::string_view b) noexcept
{
    // A malformed byte reads as its own value, so broken texts still order
    // deterministically and stay distinct.
    TUtf16UnitReader ra(a, true), rb(b, true);
    // Each round takes one UTF-16 unit from both texts, so the order is that of UTF-16 units and
    // not of code points: characters stored as surrogate pairs sort before those from U+E000
    // upward.
    for (;;) {
        char16_t ua = 0, ub = 0;
        bool ha = ra.Next(ua), hb = rb.Next(ub);
        // The text that ends first sorts first, so "ab" comes before "abc". When both end in the
        // same round, no difference was found and they are equal.
        if (!ha || !hb) return ha ? 1 : (hb ? -1 : 0);
        // Folding applies to the copies just read, so "ABC" and "abc" compare as equal while the
        // texts themselves stay unchanged.
        ua = FoldLatin(ua);
        ub = FoldLatin(ub);
        if (ua != ub) return ua < ub ? -1 : 1;
    }
}

std::size_t TVfcDataAccessorString::Utf16Length(std::string_view text) noexcept { return Vek::Utf16Length(text); }

std::int32_t TVfcDataAccessorString::ToInteger(const TVfcDataContainer& c) const
{
    CheckOwn(c);
    const std::string& s = std::get<std::string>(c.Value);
    std::int32_t v = 0;
    // An empty text, "12a", " 5" and "2147483648" all raise the error; there is no fallback to 0.
    if (!ParseDecimalInt32(s, v)) throw EConvertError("'" + s + "' is not a valid integer value");
    return v;
}

std::string TVfcDataAccessorString::ToText(const TVfcDataContainer& c, std::uint8_t style) const
{
    CheckOwn(c);
    const std::string& s = std::get<std::string>(c.Value);
    if (style != vfcTextScript) return s;
    std::string text = "'";
    for (char ch : s) {
        text.push_back(ch);
        // A quote inside the text is doubled so that it does not end the script literal: it's
        // becomes 'it''s'.
        if (ch == '\'') text.push_back('\'');
    }
    text.push_back('\'');
    return text;
}

TVfcVariant TVfcDataAccessorString::ToVariant(const TVfcDataContainer& c) const
{
    CheckOwn(c);
    return TVfcVariant::FromString(std::get<std::string>(c.Value));
}

std::int8_t TVfcDataAccessorString::Compare(const TVfcDataContainer& a, const TVfcDataContainer& b) const
{
    CheckOwn(a);
    CheckOwn(b);
    // CompareText returns -1, 0 or 1, so narrowing loses nothing. Since it folds Latin case,
    // Equals also treats "Name" and "NAME" as the same value.
    return static_cast<std::int8_t>(CompareText(std::get<std::string>(a.Value), std::get<std::string>(b.Value)));
}

std::uint8_t TVfcDataAccessorString::Convert(TVfcDataContainer& c, std::uint8_t kind) const
{
    CheckOwn(c);
    return kind == vfcKindString ? vfcConverted : vfcConvertUnsupported;
}

void TVfcDataAccessorString::FromVariant(const TVfcVariant& v, TVfcDataContainer& out) const
{
    Store(out, v.AsString());
}

void TVfcDataAccessorString::InitContainer(TVfcDataContainer& out) const { Store(out, std::string()); }

void TVfcDataAccessorString::Release(TVfcDataContainer& c) const
{
    CheckOwn(c);
    // Only the contents go; kind and accessor stay, so the container can still be read as an empty
    // text.
    c.Value = std::string();
}

TVfcDataContainer TVfcDataAccessorString::FromValue(std::string value)
{
    TVfcDataContainer c;
    Class()->Store(c, std::move(value));
    return c;
}

const std::string& TVfcDataAccessorString::GetValue(const TVfcDataContainer& c)
{
    Class()->CheckOwn(c);
    // The reference points into c, so it holds only until c is changed, released or destroyed.
    return std::get<std::string>(c.Value);
}

// ---------------------------------------------------------------- byte array

std::string TVfcDataAccessorByteDynArray::ToText(const TVfcDataContainer& c, std::uint8_t style) const
{
    CheckOwn(c);
    std::string hex = HexOfBytes(std::get<TVfcByteDynArray>(c.Value));
    // The bytes 10 and 255 give "0x0AFF" in script text and "0AFF" otherwise; an empty array gives
    // "0x" or an empty text.
    return style == vfcTextScript ? "0x" + hex : hex;
}

TVfcVariant TVfcDataAccessorByteDynArray::ToVariant(const TVfcDataContainer& c) const
{
    CheckOwn(c);
    return TVfcVariant::FromBytes(std::get<TVfcByteDynArray>(c.Value));
}

std::int8_t TVfcDataAccessorByteDynArray::Compare(const TVfcDataContainer& a, const TVfcDataContainer& b) const
{
    CheckOwn(a);
    CheckOwn(b);
    const TVfcByteDynArray& x = std::get<TVfcByteDynArray>(a.Value);
    const TVfcByteDynArray& y = std::get<TVfcByteDynArray>(b.Value);
    std::size_t n = std::min(x.size(), y.size());
    // An empty vector may have a null data pointer, which memcmp must not receive even for length
    // 0. The bytes are compared as unsigned, so 0x80 sorts after 0x7F.
    int r = n ? std::memcmp(x.data(), y.data(), n) : 0;
    if (r != 0) return r < 0 ? -1 : 1;
    // With the common part equal, the shorter array sorts first: 01 02 comes before 01 02 00.
    return Sign(Int128(x.size()), Int128(y.size()));
}

std::uint8_t TVfcDataAccessorByteDynArray::Convert(TVfcDataContainer& c, std::uint8_t kind) const
{
    CheckOwn(c);
    return kind == vfcKindByteDynArray ? vfcConverted : vfcConvertUnsupported;
}

void TVfcDataAccessorByteDynArray::FromVariant(const TVfcVariant& v, TVfcDataContainer& out) const
{
    Store(out, v.AsBytes());
}

void TVfcDataAccessorByteDynArray::InitContainer(TVfcDataContainer& out) const { Store(out, TVfcByteDynArray()); }

void TVfcDataAccessorByteDynArray::Release(TVfcDataContainer& c) const
{
    CheckOwn(c);
    c.Value = TVfcByteDynArray();
}

TVfcDataContainer TVfcDataAccessorByteDynArray::FromValue(TVfcByteDynArray value)
{
    TVfcDataContainer c;
    Class()->Store(c, std::move(value));
    return c;
}

const TVfcByteDynArray& TVfcDataAccessorByteDynArray::GetValue(const TVfcDataContainer& c)
{
    Class()->CheckOwn(c);
    return std::get<TVfcByteDynArray>(c.Value);
}

// ---------------------------------------------------------------- instance

std::int32_t TVfcDataAccessorInstance::ToInteger(const TVfcDataContainer& c) const
{
    CheckOwn(c);
    // A pointer does not fit a 32-bit integer.
    AssertionFailure(__FILE__, __LINE__);
}

std::string TVfcDataAccessorInstance::ToText(const TVfcDataContainer& c, std::uint8_t style) const
{
    CheckOwn(c);
    TObject* obj = std::get<TObject*>(c.Value);
    // Diagnostic text names the class and the address, padded to 16 hex digits, while display text
    // asks the object itself. A null object gives "nil" in the first and an empty text in the
    // second; script text is empty for any object.
    if (style == vfcTextDiagnostic) {
        if (!obj) return "nil";
        char buf[32];
        std::snprintf(buf, sizeof buf, "[$%016llX]",
                      static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(obj)));
        return std::string(obj->ClassName()) + buf;
    }
    if (style == vfcTextDisplay) return obj ? obj->ToString() : std::string();
    return {};
}

TVfcVariant TVfcDataAccessorInstance::ToVariant(const TVfcDataContainer& c) const
{
    CheckOwn(c);
    // Object pointers have no variant form. An instance placed in a container array therefore
    // makes the ToVariant of the whole array fail here.
    AssertionFailure(__FILE__, __LINE__);
}

std::int8_t TVfcDataAccessorInstance::Compare(const TVfcDataContainer& a, const TVfcDataContainer& b) const
{
    CheckOwn(a);
    CheckOwn(b);
    // The addresses are compared as integers because C++ leaves the built-in < on unrelated
    // pointers unspecified. The order is consistent within a run but says nothing about the
    // objects' contents.
    auto x = reinterpret_cast<std::uintptr_t>(std::get<TObject*>(a.Value));
    auto y = reinterpret_cast<std::uintptr_t>(std::get<TObject*>(b.Value));
    return x < y ? -1 : (x > y ? 1 : 0);
}

std::uint8_t TVfcDataAccessorInstance::Convert(TVfcDataContainer& c, std::uint8_t kind) const
{
    CheckOwn(c);
    switch (kind) {
    case vfcKindInstance:
        return vfcConverted;
    case vfcKindInstanceClass: {
        TObject* obj = std::get<TObject*>(c.Value);
        // The class is read from the object before Store overwrites the pointer in c. A null
        // object becomes a null class.
        TVfcDataAccessorInstanceClass::Class()->Store(c, obj ? &obj->GetClassInfo() : nullptr);
        return vfcConverted;
    }
    case vfcKindOrdinal32U:
        // Cutting a 64-bit pointer to 32 bits is never meant.
        AssertionFailure(__FILE__, __LINE__);
    default:
        // The other ordinal kinds, including the 64-bit ones, are refused here without an
        // assertion.
        return vfcConvertUnsupported;
    }
}

void TVfcDataAccessorInstance::FromVariant(const TVfcVariant& v, TVfcDataContainer& out) const
{
    // Only Null can name an instance: a number would be a cut-down pointer.
    VFC_ASSERT(v.IsNull());
    Store(out, static_cast<TObject*>(nullptr));
}

void TVfcDataAccessorInstance::InitContainer(TVfcDataContainer& out) const
{
    Store(out, static_cast<TObject*>(nullptr));
}

TVfcDataContainer TVfcDataAccessorInstance::FromValue(TObject* value)
{
    TVfcDataContainer c;
    Class()->Store(c, value);
    return c;
}

TObject* TVfcDataAccessorInstance::GetValue(const TVfcDataContainer& c)
{
    Class()->CheckOwn(c);
    return std::get<TObject*>(c.Value);
}

// ---------------------------------------------------------------- instance class

std::int32_t TVfcDataAccessorInstanceClass::ToInteger(const TVfcDataContainer& c) const
{
    CheckOwn(c);
    AssertionFailure(__FILE__, __LINE__);
}

std::string TVfcDataAccessorInstanceClass::ToText(const TVfcDataContainer& c, std::uint8_t style) const
{
    CheckOwn(c);
    const ClassInfo* cls = std::get<const ClassInfo*>(c.Value);
    // The styles differ only for a null class: "nil" in diagnostic text, an empty text for
    // display. Script text is empty in either case.
    if (style == vfcTextDiagnostic) return cls ? cls->Name() : "nil";
    if (style == vfcTextDisplay) return cls ? cls->Name() : "";
    return {};
}

TVfcVariant TVfcDataAccessorInstanceClass::ToVariant(const TVfcDataContainer& c) const
{
    CheckOwn(c);
    AssertionFailure(__FILE__, __LINE__);
}

std::int8_t TVfcDataAccessorInstanceClass::Compare(const TVfcDataContainer& a, const TVfcDataContainer& b) const
{
    CheckOwn(a);
    CheckOwn(b);
    auto x = reinterpret_cast<std::uintptr_t>(std::get<const ClassInfo*>(a.Value));
    auto y = reinterpret_cast<std::uintptr_t>(std::get<const ClassInfo*>(b.Value));
    return x < y ? -1 : (x > y ? 1 : 0);
}

std::uint8_t TVfcDataAccessorInstanceClass::Convert(TVfcDataContainer& c, std::uint8_t kind) const
{
    CheckOwn(c);
    switch (kind) {
    case vfcKindInstanceClass:
        return vfcConverted;
    case vfcKindInstance:
        // A class does not identify one particular object, so only a null class can become an
        // instance, namely the null one.
        if (std::get<const ClassInfo*>(c.Value)) return vfcConvertUnsupported;
        TVfcDataAccessorInstance::Class()->Store(c, static_cast<TObject*>(nullptr));
        return vfcConverted;
    case vfcKindOrdinal32U:
        AssertionFailure(__FILE__, __LINE__);
    default:
        return vfcConvertUnsupported;
    }
}

void TVfcDataAccessorInstanceClass::FromVariant(const TVfcVariant& v, TVfcDataContainer& out) const
{
    // As with instances, Null is the one variant this kind accepts, and it gives a null class.
    VFC_ASSERT(v.IsNull());
    Store(out, static_cast<const ClassInfo*>(nullptr));
}

void TVfcDataAccessorInstanceClass::InitContainer(TVfcDataContainer& out) const
{
    Store(out, static_cast<const ClassInfo*>(nullptr));
}

TVfcDataContainer TVfcDataAccessorInstanceClass::FromValue(const ClassInfo* value)
{
    TVfcDataContainer c;
    Class()->Store(c, value);
    return c;
}

const ClassInfo* TVfcDataAccessorInstanceClass::GetValue(const TVfcDataContainer& c)
{
    Class()->CheckOwn(c);
    return std::get<const ClassInfo*>(c.Value);
}

// ---------------------------------------------------------------- container array

TVfcVariant TVfcDataAccessorContainerDynArray::ToVariant(const TVfcDataContainer& c) const
{
    CheckOwn(c);
    std::vector<TVfcVariant> items;
    // A null array pointer means an array without items and gives an empty variant array. Items
    // convert through their own kinds, so nested arrays are followed to any depth and an empty
    // item becomes a default variant.
    if (const auto& arr = std::get<TVfcDataContainerDynArray>(c.Value))
        for (const TVfcDataContainer& item : *arr) items.push_back(item.ToVariant());
    return TVfcVariant::FromArray(std::move(items));
}

std::int8_t TVfcDataAccessorContainerDynArray::Compare(const TVfcDataContainer& a, const TVfcDataContainer& b) const
{
    CheckOwn(a);
    CheckOwn(b);
    const auto& x = std::get<TVfcDataContainerDynArray>(a.Value);
    const auto& y = std::get<TVfcDataContainerDynArray>(b.Value);
    // This compares the pointers: two containers sharing one array, or both holding null, are
    // equal without a look at the items.
    if (x == y) return 0;
    std::size_t nx = x ? x->size() : 0, ny = y ? y->size() : 0;
    // Items go through the kind-0 accessor because the items at one position may be of different
    // kinds or empty, which an ordinary accessor's Compare does not accept.
    const TVfcDataAccessor* items = TVfcDataAccessorContainer::Class();
    for (std::size_t i = 0; i < std::min(nx, ny); ++i)
        if (std::int8_t r = items->Compare((*x)[i], (*y)[i])) return r;
    // The first differing item has already decided the order; otherwise the shorter array sorts
    // first, so (1, 2) comes before (1, 2, 0). A null pointer and an array of length 0 are equal.
    return Sign(Int128(nx), Int128(ny));
}

std::uint8_t TVfcDataAccessorContainerDynArray::Convert(TVfcDataContainer& c, std::uint8_t kind) const
{
    CheckOwn(c);
    return kind == vfcKindContainerDynArray ? vfcConverted : vfcConvertUnsupported;
}

void TVfcDataAccessorContainerDynArray::FromVariant(const TVfcVariant& v, TVfcDataContainer& out) const
{
    if (v.IsNull()) {
        Store(out, TVfcDataContainerDynArray());
        return;
    }
    std::vector<TVfcDataContainer> items;
    // The kind-0 accessor picks a kind for each item from the item's own variant type, so one
    // array can mix kinds.
    for (const TVfcVariant& item : v.AsArray()) items.push_back(TVfcDataAccessorContainer::Class()->MakeFromVariant(item));
    // The items sit in a shared constant vector: copying the container copies just a pointer, and
    // no copy can change the items another one sees.
    Store(out, std::make_shared<const std::vector<TVfcDataContainer>>(std::move(items)));
}

void TVfcDataAccessorContainerDynArray::InitContainer(TVfcDataContainer& out) const
{
    Store(out, TVfcDataContainerDynArray());
}

void TVfcDataAccessorContainerDynArray::Release(TVfcDataContainer& c) const
{
    CheckOwn(c);
    c.Value = TVfcDataContainerDynArray();
}

TVfcDataContainer TVfcDataAccessorContainerDynArray::FromValue(TVfcDataContainerDynArray value)
{
    TVfcDataContainer c;
    Class()->Store(c, std::move(value));
    return c;
}

TVfcDataContainer TVfcDataAccessorContainerDynArray::FromValue(std::vector<TVfcDataContainer> items)
{
    // An empty list is stored as a null pointer, which saves an allocation. IsNil, Compare and
    // ToVariant treat it like an array of length 0.
    if (items.empty()) return FromValue(TVfcDataContainerDynArray());
    return FromValue(std::make_shared<const std::vector<TVfcDataContainer>>(std::move(items)));
}

const TVfcDataContainerDynArray& TVfcDataAccessorContainerDynArray::GetValue(const TVfcDataContainer& c)
{
    Class()->CheckOwn(c);
    return std::get<TVfcDataContainerDynArray>(c.Value);
}

// ---------------------------------------------------------------- double

std::string TVfcDataAccessorDouble::FormatFloat(double value, char decimalSeparator)
{
    // NaN and the infinities are spelled out here, since the loop below expects digits, a point
    // and an exponent.
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    char buf[64];
    // Fifteen significant digits are the number a double is sure to preserve, so 0.1 prints as 0.1
    // without rounding noise. A value that needs 16 or 17 digits does not read back exactly.
    std::snprintf(buf, sizeof buf, "%.15g", value);
    std::string text;
    for (const char* p = buf; *p; ++p) {
        if (*p == '.') {
            text.push_back(decimalSeparator);
        } else if (*p == 'e') {
            // "1e+20" -> "1E20", "1e-05" -> "1E-5".
            text.push_back('E');
            // The first step moves from 'e' to the sign, which printf writes for either direction,
            // and the second moves to the digits. A plus is dropped and leading zeros are skipped
            // as long as one digit remains, so "1.5e-07" with a comma separator becomes "1,5E-7".
            ++p;
            if (*p == '-') text.push_back('-');
            ++p;
            while (*p == '0' && p[1]) ++p;
            text += p;
            break;
        } else {
            text.push_back(*p);
        }
    }
    return text;
}

std::int32_t TVfcDataAccessorDouble::ToInteger(const TVfcDataContainer& c) const
{
    CheckOwn(c);
    // The fraction is cut off toward zero, so 2.9 gives 2 and -2.9 gives -2; NaN and infinities
    // raise EConvertError.
    return TruncToInt32(std::get<double>(c.Value));
}

std::string TVfcDataAccessorDouble::ToText(const TVfcDataContainer& c, std::uint8_t style) const
{
    CheckOwn(c);
    // Display text follows the system's Russian number format.
    return FormatFloat(std::get<double>(c.Value), style == vfcTextScript ? '.' : ',');
}

TVfcVariant TVfcDataAccessorDouble::ToVariant(const TVfcDataContainer& c) const
{
    CheckOwn(c);
    return TVfcVariant::FromDouble(std::get<double>(c.Value));
}

std::int8_t TVfcDataAccessorDouble::Compare(const TVfcDataContainer& a, const TVfcDataContainer& b) const
{
    CheckOwn(a);
    CheckOwn(b);
    return CompareDoubles(std::get<double>(a.Value), std::get<double>(b.Value));
}

std::uint8_t TVfcDataAccessorDouble::Convert(TVfcDataContainer& c, std::uint8_t kind) const
{
    CheckOwn(c);
    return kind == vfcKindDouble ? vfcConverted : vfcConvertUnsupported;
}

void TVfcDataAccessorDouble::FromVariant(const TVfcVariant& v, TVfcDataContainer& out) const
{
    if (v.IsFloat() || v.Type() == TVfcVarType::String) {
        Store(out, v.AsDouble());
        return;
    }
    // Other types leave the value as it was (zero for a fresh container).
    double old = out.Accessor == this ? std::get<double>(out.Value) : 0.0;
    // Storing the old value again is not redundant: it turns a container of another kind, or an
    // empty one, into a double of 0.
    Store(out, old);
}

void TVfcDataAccessorDouble::InitContainer(TVfcDataContainer& out) const { Store(out, 0.0); }

TVfcDataContainer TVfcDataAccessorDouble::FromValue(double value)
{
    TVfcDataContainer c;
    Class()->Store(c, value);
    return c;
}

double TVfcDataAccessorDouble::GetValue(const TVfcDataContainer& c)
{
    Class()->CheckOwn(c);
    return std::get<double>(c.Value);
}

// ---------------------------------------------------------------- duration

std::uint32_t TVfcDataAccessorDuration::ToRaw(TVfcDuration d) noexcept
{
    // The count takes bits 0 to 15, the units bits 16 to 23 and the compound flag bit 24. A
    // compound duration with count 3 and unit value 2 packs to 0x01020003, which is 16908291.
    return std::uint32_t(d.Count) | (std::uint32_t(d.Units) << 16) | (std::uint32_t(d.Compound ? 1 : 0) << 24);
}

TVfcDuration TVfcDataAccessorDuration::FromRaw(std::uint32_t raw)
{
    // The flag is read from the whole top byte, so a stray bit above bit 24 makes it larger than 1
    // and the value is refused: 0x02000003 raises EConvertError. Checking the units first also
    // keeps the cast to TVfcDurationUnits within the known units.
    std::uint32_t units = (raw >> 16) & 0xFF, flag = raw >> 24;
    if (units >= std::uint32_t(DurationUnitsCount) || flag > 1)
        throw EConvertError("Invalid duration value " + std::to_string(std::int32_t(raw)));
    return TVfcDuration::Create(std::uint16_t(raw & 0xFFFF), TVfcDurationUnits(units), flag != 0);
}

std::int32_t TVfcDataAccessorDuration::ToInteger(const TVfcDataContainer& c) const
{
    CheckOwn(c);
    return static_cast<std::int32_t>(ToRaw(std::get<TVfcDuration>(c.Value)));
}

std::string TVfcDataAccessorDuration::ToText(const TVfcDataContainer& c, std::uint8_t style) const
{
    CheckOwn(c);
    const TVfcDuration& d = std::get<TVfcDuration>(c.Value);
    // Script text is the packed number, the same one ToInteger returns and FromRaw can unpack
    // again.
    if (style == vfcTextScript) return std::to_string(static_cast<std::int32_t>(ToRaw(d)));
    // What a user reads is the one text every duration is shown as; the
    // diagnostic text keeps the stored units.
    if (style == vfcTextDisplay) return VfcDurationDisplayText(d);
    return d.ToString();
}

TVfcVariant TVfcDataAccessorDuration::ToVariant(const TVfcDataContainer& c) const
{
    // ToInteger checks the container's kind, so no separate check is needed here.
    return TVfcVariant::FromInteger(ToInteger(c));
}

std::int8_t TVfcDataAccessorDuration::Compare(const TVfcDataContainer& a, const TVfcDataContainer& b) const
{
    CheckOwn(a);
    CheckOwn(b);
    return static_cast<std::int8_t>(TVfcDuration::Compare(std::get<TVfcDuration>(a.Value), std::get<TVfcDuration>(b.Value)));
}

std::uint8_t TVfcDataAccessorDuration::Convert(TVfcDataContainer& c, std::uint8_t kind) const
{
    CheckOwn(c);
    // The duration is copied because the Store calls below replace the value in c that a reference
    // would point to.
    const TVfcDuration d = std::get<TVfcDuration>(c.Value);
    switch (kind) {
    case vfcKindDuration: return vfcConverted;
    // The length in days is stored as a date-time, so the result counts from 30 December 1899 like
    // any other date-time value.
    case vfcKindDateTime: TVfcDataAccessorDateTime::Class()->Store(c, d.ToDays()); return vfcConverted;
    case vfcKindString: TVfcDataAccessorString::Class()->Store(c, d.ToString()); return vfcConverted;
    default: return vfcConvertUnsupported;
    }
}

void TVfcDataAccessorDuration::FromVariant(const TVfcVariant& v, TVfcDataContainer& out) const
{
    // Null gives a default duration. Anything else is read as the packed number, and FromRaw
    // raises EConvertError for unknown units or a bad flag.
    Store(out, v.IsNull() ? TVfcDuration() : FromRaw(static_cast<std::uint32_t>(v.AsInteger())));
}

void TVfcDataAccessorDuration::InitContainer(TVfcDataContainer& out) const { Store(out, TVfcDuration()); }

TVfcDataContainer TVfcDataAccessorDuration::FromValue(TVfcDuration value)
{
    TVfcDataContainer c;
    Class()->Store(c, value);
    return c;
}

TVfcDuration TVfcDataAccessorDuration::GetValue(const TVfcDataContainer& c)
{
    Class()->CheckOwn(c);
    return std::get<TVfcDuration>(c.Value);
}

// ---------------------------------------------------------------- container (kind 0)

void TVfcDataAccessorContainer::AddRef(TVfcDataContainer& c) const
{
    // A container must not name the kind-0 accessor as its own. This accessor forwards to
    // c.Accessor, so it would call itself without end; the same check guards the methods below.
    VFC_ASSERT(c.Accessor != this);
    if (c.Accessor) c.Accessor->AddRef(c);
}

std::int32_t TVfcDataAccessorContainer::ToInteger(const TVfcDataContainer& c) const
{
    VFC_ASSERT(c.Accessor != this);
    return c.Accessor ? c.Accessor->ToInteger(c) : 0;
}

std::string TVfcDataAccessorContainer::ToText(const TVfcDataContainer& c, std::uint8_t style) const
{
    VFC_ASSERT(c.Accessor != this);
    return c.Accessor ? c.Accessor->ToText(c, style) : std::string();
}

TVfcVariant TVfcDataAccessorContainer::ToVariant(const TVfcDataContainer& c) const
{
    VFC_ASSERT(c.Accessor != this);
    return c.Accessor ? c.Accessor->ToVariant(c) : TVfcVariant();
}

std::int8_t TVfcDataAccessorContainer::Compare(const TVfcDataContainer& a, const TVfcDataContainer& b) const
{
    VFC_ASSERT(a.Accessor != this && b.Accessor != this);
    // Accessors are single instances, so equal pointers mean equal kinds and the kind's own
    // Compare can decide. Two null pointers are two empty containers, which are equal.
    if (a.Accessor == b.Accessor) return a.Accessor ? a.Accessor->Compare(a, b) : 0;
    // An empty container sorts before any filled one.
    if (!a.Accessor) return -1;
    if (!b.Accessor) return 1;
    // Different kinds are ordered by kind number, whatever the values: a 100 of a lower kind sorts
    // before a 5 of a higher one. This gives arrays of mixed items a stable order but is no
    // numeric comparison.
    return a.Accessor->GetKind() < b.Accessor->GetKind() ? -1 : 1;
}

std::uint8_t TVfcDataAccessorContainer::Convert(TVfcDataContainer& c, std::uint8_t kind) const
{
    VFC_ASSERT(c.Accessor != this);
    if (c.Accessor) return c.Accessor->Convert(c, kind);
    // An empty container already is of the empty kind, so there is nothing to change.
    if (kind == vfcKindEmpty) return vfcConverted;
    const TVfcDataAccessor* target = ForKind(kind);
    if (!target) return vfcConvertUnsupported;
    // An empty container converts to any known kind by taking that kind's starting value, such as
    // 0, an empty text or a null pointer. CompareOp therefore compares an empty left side with 5
    // as 0 with 5.
    target->InitContainer(c);
    return vfcConverted;
}

void TVfcDataAccessorContainer::FromVariant(const TVfcVariant& v, TVfcDataContainer& out) const
{
    const TVfcDataAccessor* target = nullptr;
    // The kind follows the variant's own type, so width and sign are kept. Null returns at once
    // with an empty container because it has no accessor to delegate to.
    switch (v.Type()) {
    case TVfcVarType::Null: out = TVfcDataContainer(); return;
    case TVfcVarType::SmallInt: target = ForKind(vfcKindOrdinal16S); break;
    case TVfcVarType::Integer: target = ForKind(vfcKindOrdinal32S); break;
    case TVfcVarType::Date: target = ForKind(vfcKindDateTime); break;
    case TVfcVarType::Boolean: target = ForKind(vfcKindBoolean); break;
    case TVfcVarType::ShortInt: target = ForKind(vfcKindOrdinal8S); break;
    case TVfcVarType::Byte: target = ForKind(vfcKindOrdinal8U); break;
    case TVfcVarType::Word: target = ForKind(vfcKindOrdinal16U); break;
    case TVfcVarType::LongWord: target = ForKind(vfcKindOrdinal32U); break;
    case TVfcVarType::Int64: target = ForKind(vfcKindOrdinal64S); break;
    case TVfcVarType::String: target = ForKind(vfcKindString); break;
    // A variant type without a case stops here, so target is not null when it is used below.
    default: AssertionFailure(__FILE__, __LINE__, "Invalid variant type");
    }
    target->FromVariant(v, out);
}

void TVfcDataAccessorContainer::InitContainer(TVfcDataContainer& out) const { out = TVfcDataContainer(); }

void TVfcDataAccessorContainer::Release(TVfcDataContainer& c) const
{
    VFC_ASSERT(c.Accessor != this);
    if (c.Accessor) c.Accessor->Release(c);
}

TVfcDataContainer TVfcDataAccessorContainer::FromValue(const TVfcDataContainer& value)
{
    // A value that named the kind-0 accessor would break the forwarding methods above, so it is
    // stopped before it can spread through copies.
    VFC_ASSERT(value.Accessor != Class());
    return value;
}

void TVfcDataAccessorContainer::GetValue(const TVfcDataContainer& source, TVfcDataContainer& destination)
{
    VFC_ASSERT(source.Accessor != Class() && destination.Accessor != Class());
    // Copying a container onto itself changes nothing, so it is skipped.
    if (&source == &destination) return;
    destination = source;
}

// ---------------------------------------------------------------- versions

bool TryTextToVersion(std::string_view text, TVfcVersion& version)
{
    // Parts that are not given stay 0, so "1.2" reads as 1, 2, 0.
    std::uint32_t parts[3] = {0, 0, 0};
    std::size_t pos = 0;
    for (int n = 0;; ++n) {
        if (n == 3) return false;
        std::uint64_t value = 0;
        std::size_t start = pos;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            value = value * 10 + std::uint64_t(text[pos] - '0');
            // The check follows each digit, so value stays small enough for the next
            // multiplication by ten and an endless run of digits cannot overflow it.
            if (value > 0xFFFFFFFFu) return false;
            ++pos;
        }
        // A part needs at least one digit, which rejects an empty text, "1..2", ".1" and "1.".
        if (pos == start) return false;
        parts[n] = static_cast<std::uint32_t>(value);
        if (pos == text.size()) break;
        if (text[pos] != '.') return false;
        ++pos;
    }
    // The output is written once the whole text has been accepted, so the caller's version is
    // unchanged after a failure.
    version = TVfcVersion{parts[0], parts[1], parts[2]};
    return true;
}

TVfcVersion TextToVersion(std::string_view text)
{
    TVfcVersion version;
    // The throwing counterpart of TryTextToVersion, for callers that cannot go on without a valid
    // version.
    if (!TryTextToVersion(text, version)) throw Exception("Неверный формат версии");
    return version;
}

} // namespace Vek
