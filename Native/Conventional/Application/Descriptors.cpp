/*
 * Constant tables of device types and event descriptions, with the lookups and text builders that
 * read them. A device row points to a type record and, where it has one, to capabilities, which
 * lead on to a transport and its key; the accessors follow that chain and yield zero, empty or
 * null where a link is absent. Lookups scan in table order and fall back to a default row. For
 * events, SelectEventDescriptor narrows a record's code to one descriptor by weighing predicates
 * against the record's zone and group numbers, and the two Build functions fill that descriptor's
 * templates from the same record. The tables are never written after compilation.
 */
#include "Native/Conventional/Application/Descriptors.h"

#include <cstdio>
#include <iterator>

#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Scripting/Parsers/Parser.h"

namespace Vek {

// ---------------------------------------------------------------------------
// Keys and transports
// ---------------------------------------------------------------------------

namespace {

// Kind has to match the frame transport the key serves: 0 for 0x54 and 1 for 0xE1. Both records
// share one substitution table and differ in the key words.
constexpr TVfhNativeMdDeviceKey DeviceKeyT54{0, &VfhGostSBox, &VfhGostKeyT54};
constexpr TVfhNativeMdDeviceKey DeviceKeyTE1{1, &VfhGostSBox, &VfhGostKeyTE1};

// The 0xE1 devices are polled rarely: every type query costs them a radio round trip.
constexpr TVfhNativeMdDeviceTransport TransportA{256, 115200, 600000, 1047, &DeviceKeyTE1};
// Transports B to E share the 0x54 key record and differ only in frame sizes, speed and polling. B
// alone of them takes a larger frame over UDP (1036) than over the serial line (248).
constexpr TVfhNativeMdDeviceTransport TransportB{248, 115200, 3000, 1036, &DeviceKeyT54};
constexpr TVfhNativeMdDeviceTransport TransportC{120, 115200, 3000, 120, &DeviceKeyT54};
// Same frame sizes as TransportC, but at 19200 baud and with a type query every 10 seconds instead
// of every 3.
constexpr TVfhNativeMdDeviceTransport TransportD{120, 19200, 10000, 120, &DeviceKeyT54};
constexpr TVfhNativeMdDeviceTransport TransportE{248, 115200, 3000, 248, &DeviceKeyT54};

// ---------------------------------------------------------------------------
// Device types. Entries that repeat a type code share its type record, so
// IsSameType holds between them.
// ---------------------------------------------------------------------------

constexpr TVfhNativeMdDeviceType Type582{582, "", "00:18"};
constexpr TVfhNativeMdDeviceType Type578{578, "", "00:1A"};
// In ids that begin 00:08 the third byte is the type code in hexadecimal: 89 is 0x59, hence
// 00:08:59. Type149 is the exception, as it carries the id of Type147.
constexpr TVfhNativeMdDeviceType Type89{89, "", "00:08:59"};
constexpr TVfhNativeMdDeviceType Type90{90, "", "00:08:5A"};
constexpr TVfhNativeMdDeviceType Type91{91, "", "00:08:5B"};
constexpr TVfhNativeMdDeviceType Type92{92, "", "00:08:5C"};
constexpr TVfhNativeMdDeviceType Type597{597, "", "00:28"};
constexpr TVfhNativeMdDeviceType Type589{589, "", "00:29"};
constexpr TVfhNativeMdDeviceType Type600{600, "", "00:2C"};
constexpr TVfhNativeMdDeviceType Type132{132, "Selvar", "00:08:84"};
constexpr TVfhNativeMdDeviceType Type47{47, "Jorral", "00:01"};
// With several prefixes the order counts: GetSerialTemplate uses the first one only, here
// 00:0C:18.
constexpr TVfhNativeMdDeviceType Type85{85, "Cordane", "00:0C:18, 00:0C:19, 00:03"};
constexpr TVfhNativeMdDeviceType Type266{266, "Tarnis", "00:30"};
constexpr TVfhNativeMdDeviceType Type56{56, "Lormand", "00:38"};
constexpr TVfhNativeMdDeviceType Type97{97, "Ambrel", "00:16, 00:03"};
constexpr TVfhNativeMdDeviceType Type265{265, "Quendral", "00:2F, 00:03"};
// An empty id list is valid; GetSerialTemplate then leaves all six bytes at FF.
constexpr TVfhNativeMdDeviceType Type35{35, "Brevant", ""};
// Prefix 00:1A also belongs to Type578, as 00:18 belongs to both Type582 and Type577, so a serial
// prefix alone does not settle the type code.
constexpr TVfhNativeMdDeviceType Type581{581, "", "00:1A"};
constexpr TVfhNativeMdDeviceType Type48{48, "Elvost", "00:09, 00:0A, 00:03"};
constexpr TVfhNativeMdDeviceType Type55{55, "Mirvane", "00:37"};
constexpr TVfhNativeMdDeviceType Type593{593, "Hollet", ""};
constexpr TVfhNativeMdDeviceType Type577{577, "", "00:18"};
constexpr TVfhNativeMdDeviceType Type127{127, "Датчик газа", "00:08:7F"};
constexpr TVfhNativeMdDeviceType Type129{129, "Serrin", "00:08:81"};
constexpr TVfhNativeMdDeviceType Type66{66, "Kalvet", "00:04:A3"};
constexpr TVfhNativeMdDeviceType Type63{63, "Pelvik", "00:08:3F"};
constexpr TVfhNativeMdDeviceType Type9{9, "Astrav", ""};
constexpr TVfhNativeMdDeviceType Type87{87, "Norvath", "00:57"};
constexpr TVfhNativeMdDeviceType Type64{64, "Lunvar", "00:08:40"};
constexpr TVfhNativeMdDeviceType Type31{31, "Varnel", "00:60:35, 00:03"};
constexpr TVfhNativeMdDeviceType Type67{67, "Dorsin", "00:06, 00:07, 00:03"};
constexpr TVfhNativeMdDeviceType Type768{768, "Quorvik", "00:1D"};
constexpr TVfhNativeMdDeviceType Type57{57, "Istrin", "00:39"};
constexpr TVfhNativeMdDeviceType Type128{128, "Тепловой датчик", "00:08:80"};
constexpr TVfhNativeMdDeviceType Type126{126, "Senvar", "00:08:7E"};
constexpr TVfhNativeMdDeviceType Type42{42, "Grendal", "00:57, 00:03"};
constexpr TVfhNativeMdDeviceType Type262{262, "Wendal", "00:0C:20, 00:0C:21"};
constexpr TVfhNativeMdDeviceType Type240{240, "Плата индикации", ""};
constexpr TVfhNativeMdDeviceType Type84{84, "Delvan", "00:0C:08, 00:0C:09, 00:03"};
constexpr TVfhNativeMdDeviceType Type86{86, "Harstel", "00:0C:00, 00:0C:01, 00:0C:02, 00:03"};
constexpr TVfhNativeMdDeviceType Type770{770, "Tormel", "00:1E"};
constexpr TVfhNativeMdDeviceType Type45{45, "Velmar", "00:25, 00:03"};
// Types 31, 37, 51 and 261 all list 00:60:35; only the type code tells them apart.
constexpr TVfhNativeMdDeviceType Type37{37, "Carvex", "00:60:35"};
constexpr TVfhNativeMdDeviceType Type62{62, "Ostvin", "00:08:3E"};
constexpr TVfhNativeMdDeviceType Type50{50, "Модемная плата", ""};
constexpr TVfhNativeMdDeviceType Type51{51, "Rendal", "00:60:35"};
constexpr TVfhNativeMdDeviceType Type38{38, "Pravic", ""};
constexpr TVfhNativeMdDeviceType Type65284{65284, "Lintar", "00:01:0A"};
constexpr TVfhNativeMdDeviceType Type133{133, "Dromik", "00:08:85"};
constexpr TVfhNativeMdDeviceType Type261{261, "Vossic", "00:60:35"};
constexpr TVfhNativeMdDeviceType Type65{65, "Gesmir", "00:41"};
constexpr TVfhNativeMdDeviceType Type81{81, "Farrin", "00:0C:10, 00:03"};
constexpr TVfhNativeMdDeviceType Type65294{65294, "Неизвестная линейная карта", ""};
constexpr TVfhNativeMdDeviceType Type54{54, "Pardel", "00:36"};
constexpr TVfhNativeMdDeviceType Type70{70, "Kestrin", "00:57, 00:03"};
constexpr TVfhNativeMdDeviceType Type131{131, "Pendix", "00:08:83"};
constexpr TVfhNativeMdDeviceType Type40{40, "Orvane", ""};
constexpr TVfhNativeMdDeviceType Type139{139, "Tavrik", "00:08:8B"};
constexpr TVfhNativeMdDeviceType Type143{143, "Mildrew", "00:08:8F"};
constexpr TVfhNativeMdDeviceType Type144{144, "Fennik", "00:08:90, 00:03"};
constexpr TVfhNativeMdDeviceType Type140{140, "Sarvel", "00:08:8C"};
constexpr TVfhNativeMdDeviceType Type141{141, "Tenvik", "00:08:8D"};
constexpr TVfhNativeMdDeviceType Type142{142, "Bralmo", "00:08:8E"};
constexpr TVfhNativeMdDeviceType Type152{152, "Crestel", "00:08:98"};
constexpr TVfhNativeMdDeviceType Type145{145, "Dovrin", "00:08:91"};
constexpr TVfhNativeMdDeviceType Type263{263, "Dunmar", "00:2A"};
constexpr TVfhNativeMdDeviceType Type264{264, "Ostrel", "00:2B"};
constexpr TVfhNativeMdDeviceType Type73{73, "", "00:08:49"};
constexpr TVfhNativeMdDeviceType Type74{74, "", "00:08:4A"};
constexpr TVfhNativeMdDeviceType Type75{75, "", "00:08:4B"};
constexpr TVfhNativeMdDeviceType Type76{76, "", "00:08:4C"};
constexpr TVfhNativeMdDeviceType Type598{598, "", "00:28"};
constexpr TVfhNativeMdDeviceType Type590{590, "", "00:29"};
constexpr TVfhNativeMdDeviceType Type601{601, "", "00:2D"};
constexpr TVfhNativeMdDeviceType Type599{599, "", "00:2E"};
constexpr TVfhNativeMdDeviceType Type146{146, "Corvand", "00:08:92"};
constexpr TVfhNativeMdDeviceType Type148{148, "Gravet", "00:08:94"};
constexpr TVfhNativeMdDeviceType Type147{147, "Tesolin", "00:08:93"};
// Same name and prefix as Type147 but a separate record, so pointer comparison alone would treat
// the two as different. Their table rows name each other as Alternate, which is what makes
// IsSameType hold in both directions.
constexpr TVfhNativeMdDeviceType Type149{149, "Tesolin", "00:08:93"};
constexpr TVfhNativeMdDeviceType Type150{150, "Vesprin", "00:08:96"};
constexpr TVfhNativeMdDeviceType Type151{151, "Yorvish", "00:08:97"};
constexpr TVfhNativeMdDeviceType Type153{153, "Plenvar", "00:08:99"};
constexpr TVfhNativeMdDeviceType Type154{154, "Quilmet", "00:08:9A"};
// Belongs to DefaultDeviceDescriptor alone. It must stay out of the device table, whose rows are
// the known types.
constexpr TVfhNativeMdDeviceType Type0{0, "Неизвестное устройство", ""};

// Every panel the workbench offers a pane for reads its image on connect
// while its model is at factory defaults (0x0400): a new, untouched pane
// shows the panel's own settings, never defaults a write would put over
// them. The panels' relatives with no pane keep the plain 0x000D.
constexpr TVfhNativeMdDeviceCapabilities Caps499A00DD{499, &TransportA, 0x00DD};
// The constants are named after memory size, transport letter and flags. 0x00D9 is 0x80 + 0x40 +
// 0x10 + 0x08 + 0x01: firmware, restart, factory settings, settings and serial. 0x00DD adds 0x04,
// the event log.
constexpr TVfhNativeMdDeviceCapabilities Caps499A00D9{499, &TransportA, 0x00D9};
// 0x040D is 0x0400 + 0x08 + 0x04 + 0x01: read the image while at defaults, settings, event log and
// serial. Dropping 0x0400 gives the plain 0x000D.
constexpr TVfhNativeMdDeviceCapabilities Caps6882B040D{6882, &TransportB, 0x040D};
constexpr TVfhNativeMdDeviceCapabilities Caps10454B000D{10454, &TransportB, 0x000D};
constexpr TVfhNativeMdDeviceCapabilities Caps2673B040D{2673, &TransportB, 0x040D};
constexpr TVfhNativeMdDeviceCapabilities Caps1485B040D{1485, &TransportB, 0x040D};
constexpr TVfhNativeMdDeviceCapabilities Caps7814C040D{7814, &TransportC, 0x040D};
constexpr TVfhNativeMdDeviceCapabilities Caps2728B040D{2728, &TransportB, 0x040D};
constexpr TVfhNativeMdDeviceCapabilities Caps19742B000D{19742, &TransportB, 0x000D};
// 0x0087 has firmware, event log, UDP and serial but not 0x08, so this type has a memory size and
// yet no reading or writing of the configuration.
constexpr TVfhNativeMdDeviceCapabilities Caps460C0087{460, &TransportC, 0x0087};
// Memory size 0 means there is no image, the device being configured by commands; that is why
// 0x0400, which reads an image, is absent. 0x007F sets the seven lowest flags, from serial through
// restart.
constexpr TVfhNativeMdDeviceCapabilities Caps0D007F{0, &TransportD, 0x007F};
constexpr TVfhNativeMdDeviceCapabilities Caps576C040D{576, &TransportC, 0x040D};
// 0x079D is 0x0400 + 0x0200 + 0x0100 + 0x80 + 0x10 + 0x08 + 0x04 + 0x01. Beyond 0x040D it adds the
// second state query after a read, module registration, firmware and factory settings.
constexpr TVfhNativeMdDeviceCapabilities Caps2244B079D{2244, &TransportB, 0x079D};
constexpr TVfhNativeMdDeviceCapabilities Caps0E00FF{0, &TransportE, 0x00FF};
// Differs from 0x00FF by bit 0x02 alone: the same abilities, but no UDP connection.
constexpr TVfhNativeMdDeviceCapabilities Caps0E00FD{0, &TransportE, 0x00FD};
constexpr TVfhNativeMdDeviceCapabilities Caps3685B079D{3685, &TransportB, 0x079D};
constexpr TVfhNativeMdDeviceCapabilities Caps12334B079D{12334, &TransportB, 0x079D};

// Lookup order matters: the first entry of a type code wins.
constexpr TVfhNativeMdDeviceDescriptorExtended DeviceDescriptors[] = {
    {&Type582, nullptr, &Caps499A00DD},
    {&Type578, nullptr, &Caps499A00DD},
    {&Type89, nullptr, &Caps499A00D9},
    {&Type90, nullptr, &Caps499A00D9},
    {&Type91, nullptr, &Caps499A00D9},
    {&Type92, nullptr, &Caps499A00D9},
    {&Type597, nullptr, &Caps499A00D9},
    {&Type589, nullptr, &Caps499A00D9},
    {&Type600, nullptr, &Caps499A00DD},
    {&Type132, nullptr, nullptr},
    {&Type47, nullptr, nullptr},
    {&Type85, nullptr, &Caps6882B040D},
    {&Type266, nullptr, &Caps10454B000D},
    {&Type56, nullptr, nullptr},
    {&Type97, nullptr, &Caps2673B040D},
    {&Type265, nullptr, &Caps1485B040D},
    {&Type35, nullptr, nullptr},
    {&Type581, nullptr, &Caps499A00D9},
    {&Type48, nullptr, &Caps7814C040D},
    {&Type55, nullptr, nullptr},
    {&Type593, nullptr, nullptr},
    {&Type577, nullptr, &Caps499A00D9},
    {&Type127, nullptr, nullptr},
    {&Type129, nullptr, nullptr},
    {&Type66, nullptr, nullptr},
    {&Type63, nullptr, nullptr},
    {&Type9, nullptr, nullptr},
    {&Type87, nullptr, nullptr},
    {&Type64, nullptr, nullptr},
    {&Type31, nullptr, nullptr},
    {&Type67, nullptr, nullptr},
    {&Type768, nullptr, nullptr},
    {&Type57, nullptr, nullptr},
    {&Type128, nullptr, nullptr},
    {&Type126, nullptr, nullptr},
    {&Type577, nullptr, nullptr},
    {&Type42, nullptr, nullptr},
    {&Type262, nullptr, &Caps2728B040D},
    {&Type240, nullptr, nullptr},
    {&Type84, nullptr, &Caps2728B040D},
    {&Type86, nullptr, &Caps19742B000D},
    {&Type770, nullptr, &Caps460C0087},
    {&Type45, nullptr, nullptr},
    {&Type37, nullptr, &Caps0D007F},
    {&Type62, nullptr, nullptr},
    {&Type50, nullptr, nullptr},
    {&Type51, nullptr, nullptr},
    {&Type38, nullptr, nullptr},
    {&Type65284, nullptr, nullptr},
    {&Type133, nullptr, nullptr},
    {&Type261, nullptr, &Caps0D007F},
    {&Type65, nullptr, nullptr},
    {&Type81, nullptr, &Caps576C040D},
    {&Type65294, nullptr, nullptr},
    {&Type54, nullptr, nullptr},
    {&Type70, nullptr, nullptr},
    {&Type131, nullptr, nullptr},
    {&Type40, nullptr, nullptr},
    {&Type139, nullptr, nullptr},
    {&Type143, nullptr, nullptr},
    {&Type144, nullptr, &Caps2244B079D},
    {&Type140, nullptr, nullptr},
    {&Type141, nullptr, nullptr},
    {&Type142, nullptr, nullptr},
    {&Type152, nullptr, nullptr},
    {&Type145, nullptr, nullptr},
    {&Type263, nullptr, &Caps0E00FF},
    {&Type264, nullptr, &Caps0E00FD},
    {&Type581, nullptr, &Caps499A00D9},
    {&Type577, nullptr, &Caps499A00D9},
    {&Type73, nullptr, nullptr},
    {&Type74, nullptr, &Caps499A00D9},
    {&Type75, nullptr, &Caps499A00D9},
    {&Type76, nullptr, &Caps499A00D9},
    {&Type598, nullptr, &Caps499A00D9},
    {&Type590, nullptr, &Caps499A00D9},
    {&Type601, nullptr, &Caps499A00D9},
    {&Type599, nullptr, &Caps499A00D9},
    {&Type146, nullptr, nullptr},
    {&Type148, nullptr, &Caps3685B079D},
    {&Type147, &Type149, &Caps12334B079D},
    {&Type149, &Type147, &Caps12334B079D},
    {&Type150, nullptr, nullptr},
    {&Type151, nullptr, nullptr},
    {&Type153, nullptr, nullptr},
    {&Type154, nullptr, nullptr},
};
// The 83 type records make 86 rows because Type577 stands in three and Type581 in two. Lookup by
// code reaches only the first of each; the second Type577 row, which has no capabilities, is seen
// only by walking the whole table. Adding or removing a row means changing this number and the
// count given in the header.
static_assert(std::size(DeviceDescriptors) == 86);

// Kept outside the table so that a walk over GetDeviceDescriptors meets known types only. Its null
// capabilities make the size, flag and transport accessors return 0.
constexpr TVfhNativeMdDeviceDescriptorExtended DefaultDeviceDescriptor{&Type0, nullptr, nullptr};

// Six bytes as "XX:XX:XX:XX:XX:XX".
std::string SerialToText(const TVfhSerial& serial)
{
    std::string text;
    // Two hexadecimal digits and the terminator need three characters; a byte cannot print longer
    // than FF.
    char pair[4];
    for (std::size_t i = 0; i < serial.size(); ++i) {
        std::snprintf(pair, sizeof pair, "%02X", serial[i]);
        if (i != 0) text += ':';
        text += pair;
    }
    return text;
}

// Value of one hexadecimal digit, or -1 for any other character. Lower case is accepted too,
// although SerialToText writes upper case only.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reads back exactly the form SerialToText writes; false leaves the output alone.
bool TextToSerial(std::string_view text, TVfhSerial& serial)
{
    // Six pairs and five colons make 17 characters. The fixed length also keeps the indexing below
    // in range: the last pair is read at positions 15 and 16.
    if (text.size() != 17) return false;
    // Parsed into a local first, so that a bad pair halfway through cannot leave the caller's
    // serial partly overwritten.
    TVfhSerial parsed{};
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        const int high = HexDigit(text[i * 3]);
        const int low = HexDigit(text[i * 3 + 1]);
        if (high < 0 || low < 0) return false;
        // Pair i is followed by a colon at i * 3 + 2, that is at 2, 5, 8, 11 and 14; the last pair
        // has none.
        if (i + 1 < parsed.size() && text[i * 3 + 2] != ':') return false;
        parsed[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    serial = parsed;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Device descriptor accessors and lookups
// ---------------------------------------------------------------------------

std::uint16_t TVfhNativeMdDeviceDescriptorExtended::GetTypeId() const
{
    // A descriptor built without a type answers like the unknown device, with code 0.
    return Type ? Type->TypeId : 0;
}

std::string_view TVfhNativeMdDeviceDescriptorExtended::GetModelName() const
{
    return Type ? Type->ModelName : std::string_view{};
}

std::string_view TVfhNativeMdDeviceDescriptorExtended::GetHardwareIds() const
{
    return Type ? Type->HardwareIds : std::string_view{};
}

TVfhSerial TVfhNativeMdDeviceDescriptorExtended::GetSerialTemplate() const
{
    TVfhSerial serial;
    serial.fill(0xFF);
    // The all-ones serial is itself the answer when there is no prefix to lay over it.
    if (!Type || Type->HardwareIds.empty()) return serial;

    // The first hardware id laid over an all-ones serial, pair by pair.
    std::string text = SerialToText(serial);
    // Without a comma, find returns npos and substr takes the whole list, so a single prefix needs
    // no special case.
    std::string_view first = Type->HardwareIds.substr(0, Type->HardwareIds.find(','));
    // Capping the prefix at 17 characters keeps the replacement below from lengthening the text,
    // which TextToSerial would refuse.
    first = first.substr(0, text.size());
    // Prefixes are whole pairs, so they land on the pair boundaries: 00:0C:18 over
    // FF:FF:FF:FF:FF:FF gives 00:0C:18:FF:FF:FF.
    text.replace(0, first.size(), first);
    // The result can be ignored: if the id does not parse, serial keeps its FF bytes.
    TextToSerial(text, serial);
    return serial;
}

std::uint32_t TVfhNativeMdDeviceDescriptorExtended::GetMemorySize() const
{
    return Capabilities ? Capabilities->MemorySize : 0;
}

std::uint16_t TVfhNativeMdDeviceDescriptorExtended::GetFlags() const
{
    return Capabilities ? Capabilities->Flags : 0;
}

std::uint32_t TVfhNativeMdDeviceDescriptorExtended::GetBaudRate() const
{
    // Both links may be null, so both are tested before the value is read; 0 then means that no
    // connection is described. The other transport accessors follow the same pattern.
    return Capabilities && Capabilities->Transport ? Capabilities->Transport->BaudRate : 0;
}

std::uint32_t TVfhNativeMdDeviceDescriptorExtended::GetPollInterval() const
{
    return Capabilities && Capabilities->Transport ? Capabilities->Transport->PollInterval : 0;
}

std::uint32_t TVfhNativeMdDeviceDescriptorExtended::GetSerialFrameSize() const
{
    return Capabilities && Capabilities->Transport ? Capabilities->Transport->SerialFrameSize : 0;
}

std::uint32_t TVfhNativeMdDeviceDescriptorExtended::GetUdpFrameSize() const
{
    return Capabilities && Capabilities->Transport ? Capabilities->Transport->UdpFrameSize : 0;
}

// The record lives in the constant tables and is not the caller's to free. Null means the type has
// no transport, so test it before use.
const TVfhNativeMdDeviceKey* TVfhNativeMdDeviceDescriptorExtended::GetKeyRecord() const
{
    return Capabilities && Capabilities->Transport ? Capabilities->Transport->Key : nullptr;
}

bool TVfhNativeMdDeviceDescriptorExtended::IsSameType(const TVfhNativeMdDeviceDescriptorExtended& other) const
{
    // Type records are compared by address, not by code, which is why repeated rows must share one
    // record. The null test comes first because most rows have a null Alternate, and a typeless
    // descriptor would otherwise match them.
    return other.Type != nullptr && (other.Type == Type || other.Type == Alternate);
}

std::span<const TVfhNativeMdDeviceDescriptorExtended> GetDeviceDescriptors()
{
    return DeviceDescriptors;
}

const TVfhNativeMdDeviceDescriptorExtended& GetDefaultDeviceDescriptor()
{
    return DefaultDeviceDescriptor;
}

const TVfhNativeMdDeviceDescriptorExtended& GetDeviceDescriptor(std::uint16_t typeId)
{
    // No row has code 0, so this only spares the scan.
    if (typeId == 0) return DefaultDeviceDescriptor;
    // Each row must have a non-null Type, since the loop reads it unchecked.
    for (const auto& entry : DeviceDescriptors)
        if (entry.Type->TypeId == typeId) return entry;
    return DefaultDeviceDescriptor;
}

const TVfhNativeMdDeviceDescriptorExtended& FindDeviceDescriptorByModelName(std::string_view modelName)
{
    // Many types have an empty name; without this test an empty text would match the first of
    // them, Type582.
    if (modelName.empty()) return DefaultDeviceDescriptor;
    // Type147 and Type149 are both named Tesolin, so a search by name gives 147. Only the type
    // code leads to 149.
    for (const auto& entry : DeviceDescriptors)
        if (entry.Type->ModelName == modelName) return entry;
    return DefaultDeviceDescriptor;
}

// ---------------------------------------------------------------------------
// Event descriptors
// ---------------------------------------------------------------------------

constinit const TVfhEventDescriptor DefaultEventDescriptor{
    0, 0x00CDFAFFu, "Неизвестное событие", 5, "", "@[Protocol]: @[Code]", ""};

namespace {

constexpr TVfhEventDescriptor EventDescriptors[] = {
#include "Native/Conventional/Application/EventRows.inc"
};
// The rows come from the included file; this count and the one in the header have to change with
// them.
static_assert(std::size(EventDescriptors) == 681);

// These names must equal, letter for letter, what the predicates write between "@[" and "]". A
// difference would make NamesMissingVariable reject each predicate that uses the name.
constexpr std::string_view ZoneVariable = "AlarmZoneNumber";
constexpr std::string_view GroupVariable = "AlarmGroupNumber";

// Replaces each occurrence of the placeholder, which must not be empty or the search would never
// advance.
void ReplaceAll(std::string& text, std::string_view placeholder, std::string_view value)
{
    std::size_t position = 0;
    while ((position = text.find(placeholder, position)) != std::string::npos) {
        text.replace(position, placeholder.size(), value);
        // Continuing after the inserted value keeps a value that itself contains the placeholder
        // from being expanded again.
        position += value.size();
    }
}

// Name of the protocol held in the high byte of an event code. Numbers outside 1 to 5 stay visible
// in the text: 9 gives "Неизвестный протокол[9]".
std::string ProtocolName(std::uint8_t protocol)
{
    switch (protocol) {
    case 1: return "Протокол контроль доступа";
    case 2: return "Протокол Carvex";
    case 3: return "Протокол ContactId";
    case 4: return "Протокол Тормин";
    case 5: return "Протокол HVAC";
    default: return "Неизвестный протокол[" + std::to_string(protocol) + "]";
    }
}

// True when the predicate reads a script variable ("@[Name]") that is not in
// the list. Such a predicate cannot hold for the record.
bool NamesMissingVariable(std::string_view predicate, const TVfhEventPredicateVariables& variables)
{
    std::size_t position = 0;
    while ((position = predicate.find("@[", position)) != std::string_view::npos) {
        const std::size_t end = predicate.find(']', position + 2);
        if (end == std::string_view::npos) return false; // malformed: the evaluator reports it
        // The name lies between the two marker characters and the bracket. In "(@[AlarmZoneNumber]
        // = 144)" position is 1 and end is 18, so 15 characters are taken from index 3.
        const std::string_view name = predicate.substr(position + 2, end - position - 2);
        bool found = false;
        for (const auto& variable : variables)
            if (variable.first == name) found = true;
        // One absent name decides it: with a zone but no group, "(@[AlarmZoneNumber] = 144) and
        // (@[AlarmGroupNumber] = 0)" passes the first name and stops at the second.
        if (!found) return true;
        position = end + 1;
    }
    return false;
}

} // namespace

bool EvaluateEventPredicate(std::string_view predicate, const TVfhEventPredicateVariables& variables)
{
    // Declared before the parsed predicate and so destroyed after it; the variables outlive
    // whatever the predicate may still refer to.
    TVfcScriptVariableList list;
    for (const auto& [name, value] : variables) list.SetValue(name, TVfcDataAccessorOrdinal32S::FromValue(value));
    TVfcScriptPredicateRef parsed;
    // An undefined variable counts as a predicate that does not hold. Other parser exceptions are
    // not caught here and reach the caller.
    try {
        parsed = TVfcScriptParser::ParsePredicate(predicate, nullptr, nullptr, &list, true);
    } catch (const EVfcScriptVariableUndefined&) {
        return false;
    }
    // A parse that yields no predicate object sets no condition and therefore counts as true.
    return !parsed || parsed->Evaluate(nullptr, nullptr);
}

std::span<const TVfhEventDescriptor> GetEventDescriptors()
{
    return EventDescriptors;
}

std::vector<const TVfhEventDescriptor*> FindEventDescriptors(std::uint32_t key)
{
    // The pointers lead into the constant table and stay valid as long as the program runs. The
    // reserve only spares early reallocations; more than ten matches still fit.
    std::vector<const TVfhEventDescriptor*> found;
    found.reserve(10);
    for (const auto& descriptor : EventDescriptors)
        if (descriptor.Key == key) found.push_back(&descriptor);
    return found;
}

TVfhEventDescriptor SelectEventDescriptor(const TVfhEventPredicateEvaluator& evaluator,
                                          const TVfhEventRecordValues& record)
{
    const auto candidates = FindEventDescriptors(record.EventCode);
    if (candidates.empty()) return DefaultEventDescriptor;
    // A sole descriptor applies without its predicate being looked at, so a condition written on
    // it would have no effect.
    if (candidates.size() == 1) return *candidates.front();

    TVfhEventPredicateVariables variables;
    // Sixteen-bit numbers fit a signed 32-bit value unchanged, up to 65535. A number the record
    // lacks is left out rather than entered as 0, since predicates do compare with 0.
    if (record.ZoneNumber) variables.emplace_back(ZoneVariable, static_cast<std::int32_t>(*record.ZoneNumber));
    if (record.GroupNumber) variables.emplace_back(GroupVariable, static_cast<std::int32_t>(*record.GroupNumber));

    const TVfhEventDescriptor* result = nullptr;
    for (const TVfhEventDescriptor* candidate : candidates) {
        // A general descriptor is only remembered while the search goes on, so a specific one wins
        // wherever it stands in the table. Among several general ones the last is kept.
        if (candidate->Predicate.empty()) {
            result = candidate;
            continue;
        }
        // A record without the number a predicate compares (a receiver's record
        // often has no group) falls through to the general descriptor instead
        // of failing the whole batch of events it arrived in.
        if (NamesMissingVariable(candidate->Predicate, variables)) continue;
        // An empty std::function throws when called, hence the test first; without an evaluator
        // the general descriptor is chosen.
        if (evaluator && evaluator(candidate->Predicate, variables)) {
            result = candidate;
            break;
        }
    }
    // Every key with several descriptors has one without predicate.
    VFC_ASSERT(result != nullptr);
    // Relies on the rule above: a key given a second row needs one row without a predicate, or a
    // record that meets no condition leaves nothing to return. The copy's texts still point at the
    // table's strings.
    return *result;
}

std::string BuildEventSourceText(const TVfhEventDescriptor& descriptor, const TVfhEventRecordValues& record)
{
    std::string text(descriptor.SourceTemplate);
    if (text.empty()) return text;
    // Placeholders are replaced only for numbers the record carries; the others remain in the text
    // as written.
    if (record.GroupNumber) ReplaceAll(text, "@[AlarmGroupNumber]", std::to_string(*record.GroupNumber));
    if (record.ZoneNumber) ReplaceAll(text, "@[AlarmZoneNumber]", std::to_string(*record.ZoneNumber));
    // One field serves batteries and communicators alike, so the same number goes into whichever
    // of the two placeholders the template uses.
    if (record.DeviceNumber) {
        const std::string number = std::to_string(*record.DeviceNumber);
        ReplaceAll(text, "@[DeviceBatteryNumber]", number);
        ReplaceAll(text, "@[CommunicatorNumber]", number);
    }
    return text;
}

std::string BuildEventAuxText(const TVfhEventDescriptor& descriptor, const TVfhEventRecordValues& record)
{
    std::string text(descriptor.AuxTemplate);
    if (text.empty()) return text;
    // Key 0 marks the default descriptor, whose template names the protocol and code instead of a
    // zone or group. Descriptors with a key return here.
    if (descriptor.Key != 0) {
        if (record.GroupNumber) ReplaceAll(text, "@[AlarmGroupNumber]", std::to_string(*record.GroupNumber));
        if (record.ZoneNumber) ReplaceAll(text, "@[AlarmZoneNumber]", std::to_string(*record.ZoneNumber));
        return text;
    }
    char code[16];
    // The mask leaves at most six digits, well within the buffer, and no zeros are padded. An
    // unknown code 0x03001130 gives protocol 3 and "1130", so the text reads "Протокол ContactId:
    // 1130".
    std::snprintf(code, sizeof code, "%X", static_cast<unsigned>(record.EventCode & 0xFFFFFFu));
    ReplaceAll(text, "@[Protocol]", ProtocolName(static_cast<std::uint8_t>(record.EventCode >> 24)));
    ReplaceAll(text, "@[Code]", code);
    return text;
}

std::uint16_t GetEventDescriptorCode(const TVfhEventDescriptor& descriptor)
{
    // Bits 16 to 23 of the code are dropped together with the protocol: key 0x03011234 gives
    // 0x1234. Different keys can therefore share a result, which makes it unfit as a lookup key.
    return static_cast<std::uint16_t>(descriptor.Key & 0xFFFFu);
}

} // namespace Vek
