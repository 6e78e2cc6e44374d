#pragma once
// The images a write to a panel weighs, as far as this program knows them.
//
// Three images meet in every write of a family whose generation looks at
// the panel's image:
// - the base: the image the configuration came from (read from the panel,
//   written to it, or carried by the file it was opened from, which never
//   carries a hidden code);
// - the panel now: every such write reads the panel first (the technician's
//   answer to a question goes over the image he was asked over);
// - the write: the model generated over the panel now, so that what the
//   model does not hold stays the panel's.
// What only the technician changed is written. What the panel changed since
// the base and the write would undo is named before anything is sent, with
// three answers: keep the panel's changes (the configuration takes them),
// write the configuration over them, or send nothing. Where the base is
// unknown (a new configuration, another panel's file), the question names
// what the write removes or replaces there.
//
// The merge (DeviceWriteMerge.cpp) matches records by who they are, not by
// their place. A record of a declared table whose records come and go (a
// number set, a user in use, a device in its slot) is the base's record the
// model knows it was (a module or user read from the panel, however
// renumbered since: TVfhDeviceWriteNotes::RecordsFrom); any other is the
// base's record it holds as the base held it, in its own place first, else
// wherever it stood (a list closed up after a deletion, a user renumbered, a
// module re-addressed); a record the technician edited, between two such
// records, is the base's record left between the same two (the most alike,
// then the nearest), as a diff lines up two versions of a list; the others
// stand where they stood. What belongs to a record (a user's name and
// phones, a number's flags) goes with it. Each configuration record is
// weighed against the base's and the panel's record it came from, and
// written where the configuration puts it:
// - a declared field is one unit (a bit field by its bits, a name or a text
//   up to its terminator): the technician's value where he changed it,
//   whether or not the panel did too, the panel's where only the panel did.
//   A move alone is no edit: a field the panel changed follows its record to
//   its new place, and no default answer writes back a value the panel
//   replaced;
// - a held record the technician removed is his, every declared field of
//   it, and the removal of that record only; one the panel removed or took
//   since, with the technician keeping or lacking it as the base had it, is
//   the panel's, every byte; one both took since, differently, is his;
// - bits no declared field covers are weighed by what the generation wrote,
//   a run of them in one record at a time;
// - a moved user's code is the one the configuration holds hidden, which
//   follows him; taken from the panel's record he came from where the base
//   does not know that record's code, it is noted (CodesTaken) for the
//   question to name;
// - a record that ends free keeps no code where the panel's bytes went back;
//   a user the keypad freed that «Нет» writes back takes the code the
//   configuration knows, or none (noted as a code cleared).
// Each record is named once, by its number in the configuration and, where
// it differs, by the one the panel and the base know it by.
//
// The device model keeps it all as no stored attribute (no snapshot or
// change log carries it), with the identity its connection reported for the
// panel the images came from. The model also remembers which panel its
// configuration came from (a configuration file carries it on). A hidden
// code of that same panel stays on it, following its user to another
// number; one the write cannot carry (another panel, an unknown origin) is
// noted with what the write removes from the panel, for the question the
// technician answers before anything is sent (VfhDeviceWriteNotes).
//
// Everything here runs on the main thread, with the device model's store.
#include <chrono>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Native/Conventional/Application/MemoryLayout.h"

namespace Vek {

class TVfhNativeDevice;

// What a connection learnt of the device at its far end.
struct TVfhPanelIdentity {
    std::uint16_t TypeId = 0;
    std::uint16_t FirmwareVersion = 0;
    // As the connection reported it ("00:0C:18:AB:01:FF"); empty when the
    // device reported none.
    std::string Serial;
    // The connection it was learnt on (its number; 0: none). The image read
    // or written serves only on that connection. Without a serial two panels
    // of one type cannot be told apart: such an identity names no panel
    // beyond its connection.
    std::uint64_t Connection = 0;

    auto operator<=>(const TVfhPanelIdentity&) const = default;
};

// A connection's own number, for identities without a serial: never 0, never
// given twice in the process.
std::uint64_t VfhNextConnectionNumber() noexcept;

// What the last image generated over the connected panel's image changes
// there that the technician is asked about: the hidden codes it cannot carry
// (by the item's number; VfhSmsAccessCodeNote for a panel's SMS access code)
// and, per user record, a user the panel holds that the write removes and a
// code it clears or sets.
inline constexpr std::int32_t VfhSmsAccessCodeNote = -1;
struct TVfhUserChange {
    std::uint32_t Record = 0;
    bool Removed = false;
    bool CodeCleared = false;
    bool CodeSet = false;
    // The panel held a code there (a code set replaces it).
    bool CodeHeld = false;
    // A special user (administrator, engineer...), whose code a new
    // configuration gives by default.
    bool Special = false;
    // The panel changed the user's presence or code since the base (at its
    // keypad): the write puts back what the configuration holds over it.
    bool ChangedOnPanel = false;
    // How: enrolled there, removed there, or given another code there.
    bool AddedOnPanel = false;
    bool RemovedOnPanel = false;
    bool CodeChangedOnPanel = false;
    // The configuration holds the user, but with a code it cannot carry,
    // and the panel keeps him only with one: the write leaves him out
    // (whether or not the panel held him), rather than in use without a
    // code, which the panel refuses.
    bool RemovedForCode = false;
    // The name the panel holds for the user, where its image keeps one:
    // a user the configuration lacks is named by it.
    std::string Name;
};
// A field where the panel and the configuration part since the base: one
// field of one record of a declared table (or, outside the tables, the unit
// the generation wrote it through, or a byte).
struct TVfhPanelChange {
    TVfhImageUnit Unit;
    // The technician changed it too, to something else: his value is
    // written whatever the answer.
    bool ChangedHere = false;
    // Where the layout places it: the index of its table in the layout's
    // Tables (-1: none), its record (1..Count) and the index of its field in
    // the table's Fields (-1: a byte or bits no field declares).
    std::int32_t Table = -1;
    std::uint32_t Record = 0;
    std::int32_t Field = -1;
    // The field's bytes in the base, on the panel now and in the
    // configuration (the image generated), for the question's values.
    std::vector<std::uint8_t> Was = {}, Panel = {}, Here = {};
    // The record's number on the panel and in the base, where it differs from
    // Record (its number in the configuration); 0: the same.
    std::uint32_t PanelRecord = 0;
};
// What happened to a whole record of a table whose records are held or free
// (a user in use, a number set, a device in its slot), where the panel and
// the configuration part over it. Its fields go together: no default ever
// leaves half of one person's record with another's.
enum class TVfhRecordFate : std::uint8_t {
    AddedOnPanel,   // the panel took it since; the configuration lacks it: kept by «Да»
    RemovedOnPanel, // removed at the panel; the configuration holds it: the removal stands by «Да»
    RemovedHere,    // the technician removed it; the panel changed it since: removed whatever the answer
    AddedBoth,      // both took it since, differently: the configuration's is written
};
struct TVfhRecordChange {
    std::int32_t Table = -1;
    std::uint32_t Record = 0;
    TVfhRecordFate Fate = TVfhRecordFate::AddedOnPanel;
    // The record's fields that the side which did not decide its fate
    // changed: what the panel changed in a record the technician removed,
    // what the technician changed in one removed at the panel.
    std::vector<TVfhPanelChange> Fields = {};
    // The record's number on the panel and in the base, where it differs from
    // Record (its number in the configuration); 0: the same.
    std::uint32_t PanelRecord = 0;
};
// A user the configuration moved to another number whose code is the one
// the panel holds now in the record he came from, which the base does not
// know (a file never carries a code): nobody can tell that code is still
// his, and not a newcomer's given that number at the keypad.
struct TVfhCodeTaken {
    // The user's number in the configuration, and the panel's record the
    // code is taken from.
    std::uint32_t Record = 0;
    std::uint32_t PanelRecord = 0;
};
struct TVfhDeviceWriteNotes {
    std::vector<std::int32_t> CodesNotCarried;
    // Codes of moved users taken from the panel as it holds them now: the
    // write asks, naming each, before anything is sent.
    std::vector<TVfhCodeTaken> CodesTaken;
    std::vector<TVfhUserChange> Users;
    // Fields only the panel changed (kept by «Да»), and fields both changed
    // (ChangedHere: the configuration's written), outside the records below.
    std::vector<TVfhPanelChange> PanelChanges;
    // Records held or free on one side only.
    std::vector<TVfhRecordChange> Records;
    // Where the configuration did not come from the connected panel: the
    // devices' fields the write replaces there.
    std::vector<TVfhPanelChange> Replaced;
    // The configuration came from the connected panel, by a file that does
    // not carry the image it came from: nothing tells what the panel changed
    // since: each hidden code is taken from the user's own record as the
    // panel holds it now, and the write asks, naming what it changes there.
    bool BaseMissing = false;
    // Then, every field the write changes on the panel (Was empty): a record
    // held on one side only whole, the others field by field
    // (VfhDeviceNoteWriteWithoutBase).
    std::vector<TVfhPanelChange> WithoutBase;
    // Who the records of a table are, where the model knows it (modules and
    // users read from the panel, renumbered or not): for each record of the
    // table, the record of the base it was (0: not known). The generation
    // over the panel's image notes it; the weighing lines those records up
    // by it, before it lines up the others by what they hold.
    std::vector<std::pair<TVfhImageTable, std::vector<std::uint32_t>>> RecordsFrom;
};

// What the technician answered to a write that would undo the panel's own
// changes.
enum class TVfhWriteAnswer : std::uint8_t {
    KeepPanelChanges, // the configuration takes them; the rest is written
    WriteOver,        // the configuration is written over them
};

// What the question names a table's records by: a word for one record and
// one for several ("зона", "зоны"), and the word's gender for what is said of
// a record ("добавлена").
enum class TVfhWordGender : std::uint8_t { Masculine, Feminine, Neuter };
struct TVfhTableWords {
    std::string One = {};
    std::string Many = {};
    TVfhWordGender Gender = TVfhWordGender::Masculine;
};
// How the question shows a field's values: not at all (the record's words
// alone), as a number (with its unit), a name, a text, a phone number, or a
// code (never shown: only that it changed).
enum class TVfhFieldShow : std::uint8_t { None, Number, Name, Text, Phone, Code };
// One field of a table's records, at its place in a record.
struct TVfhLayoutField {
    TVfhImageField Field;
    // "задержка на вход"; empty: the record's words name it.
    std::string Name = {};
    TVfhFieldShow Show = TVfhFieldShow::None;
    // After a number: "с", "мин".
    std::string Unit = {};
};
// Whether record `n` holds anything (a user in use, a number set, a device in
// its slot), from its bytes.
using TVfhRecordHeld = bool (*)(std::span<const std::uint8_t> record, std::uint32_t n);
// The family's tables, by the words the window gives them, with their
// records' fields: a write weighs a declared table field by field, and the
// bytes of a record no field declares a byte (or a written bit field) each.
struct TVfhPanelLayoutTable {
    TVfhImageTable Table;
    TVfhTableWords Words;
    // Its records are devices (modules, radio devices, key fobs): another
    // panel's file written over them is named.
    bool Devices = false;
    std::vector<TVfhLayoutField> Fields = {};
    // Null: every record always holds (zones, groups, settings).
    TVfhRecordHeld Held = nullptr;
    // The table whose records these belong to (a user's name, his phones):
    // record n of this one belongs to record (n - 1) / k + 1 of it, k being
    // this one's count over its. Its records move with their owner's and go
    // with its fate where that is weighed whole. No record size: none.
    TVfhImageTable Owner = {0, 0, 0};
};
struct TVfhPanelLayout {
    std::vector<TVfhPanelLayoutTable> Tables;
    // The fields a file never carries (write-only codes), by table and field.
    std::vector<std::pair<TVfhImageTable, TVfhImageField>> Hidden;
    // The users' table, whose records the question names by the user notes.
    TVfhImageTable Users;
};
// The table (its index in Tables, -1: none) and record (1..Count) of a byte
// of the image; the first table that holds it.
std::pair<std::int32_t, std::uint32_t> VfhLayoutRecordOf(const TVfhPanelLayout& layout, std::uint32_t offset) noexcept;
// The layout of a panel type, given once at start-up; null where none was.
void VfhRegisterPanelLayout(std::uint16_t typeId, const TVfhPanelLayout* layout);
const TVfhPanelLayout* VfhPanelLayoutOf(std::uint16_t typeId) noexcept;

// The device model's part of it (TVfhNativeDevice::ImageBase).
struct TVfhDeviceImageBase {
    // The panel the model is connected to now.
    bool Connected = false;
    TVfhPanelIdentity Panel;
    // The image last read from or written to a panel, with that panel and
    // the count of known changes it had then; empty when there is none.
    std::vector<std::uint8_t> Image;
    TVfhPanelIdentity ImagePanel;
    std::uint64_t ImageChanges = 0;
    // Tells this image from every other one the process has kept (0: none).
    std::uint64_t ImageNumber = 0;
    // The image last generated from the model, and its number.
    std::vector<std::uint8_t> Generated;
    std::uint64_t GeneratedNumber = 0;
    // The image a write of this model last sent (taken whole or cut off),
    // and the number of the generation it was (0: no generation of this
    // model). An image generated and never sent (a check of the model, a
    // file saved as a remote image, a write answered "Нет") places nothing.
    std::vector<std::uint8_t> Sent;
    std::uint64_t SentNumber = 0;
    // The image was read just before a write from the panel the
    // configuration came from: a hidden code lies in its own user's record
    // there, unless the user was moved since the code was placed.
    bool ImageForFile = false;
    // The base: the image the configuration came from, with the panel of
    // Origin; empty when none is known. BaseUnknown is 1 for each byte
    // nobody knows (a hidden code the file did not carry), or empty.
    std::vector<std::uint8_t> Base;
    std::vector<std::uint8_t> BaseUnknown;
    // The number hidden codes placed in the base are known by.
    std::uint64_t BaseNumber = 0;
    // The family's generation looks at the panel's image: it goes over it
    // (it asked for the base), or tells from it what its whole image
    // removes there (it noted the users over it). Only such a write reads
    // the panel first.
    bool LooksAtPanel = false;
    // The technician agreed to the write over this very image (its number),
    // with this answer. An answer serves a write that starts at once, given
    // within a minute of the read it answers: when it came later, or the
    // write did not start at once, the write reads again (the same bytes,
    // the same image: the answer still holds).
    std::uint64_t AgreedImage = 0;
    TVfhWriteAnswer Answer = TVfhWriteAnswer::KeepPanelChanges;
    std::chrono::steady_clock::time_point ReadAt{};
    std::chrono::steady_clock::time_point AgreedAt{};
    // A write of this model started and has not ended well: should it have
    // been cut off, the bytes the panel holds of it are this model's own.
    bool SendingUnfinished = false;
    // The panel was reset to its factory's image by this model: nothing of
    // the configuration's base is left there, and none is missing.
    bool BaseDropped = false;
    // The file the configuration was opened from carried the image it came
    // from, damaged: it was dropped.
    bool BaseDamaged = false;
    // The image being written keeps changes the panel made itself: once the
    // panel took it, the model takes them from it.
    bool TakesPanelChanges = false;
    // What the last generation over the panel's image noted.
    TVfhDeviceWriteNotes Notes;
    // The panel the configuration came from: read from it or written to it,
    // in this run or in the run that saved the file it was opened from.
    // OriginKnown false: a new configuration, one of a file that does not
    // say, or one loaded from an image without a connection.
    bool OriginKnown = false;
    TVfhPanelIdentity Origin;
};

// Where the device images take the time from (the steady clock; a test sets
// its own, null restores it).
using TVfhDeviceImageClock = std::chrono::steady_clock::time_point (*)();
void VfhSetDeviceImageClock(TVfhDeviceImageClock clock) noexcept;

// Two identities name one panel: type and serial agree (a firmware update
// leaves the panel what it was; a connection's number is no part of it).
bool VfhSamePanel(const TVfhPanelIdentity& a, const TVfhPanelIdentity& b) noexcept;

// The panel the device model's configuration came from; null when unknown.
const TVfhPanelIdentity* VfhDeviceOrigin(const TVfhNativeDevice* device) noexcept;
// As a configuration file tells it (null: it does not).
void VfhSetDeviceOrigin(TVfhNativeDevice* device, const TVfhPanelIdentity* origin);

// How the connected panel stands to the one the configuration came from.
enum TVfhOriginMatch : std::uint8_t {
    vfhOriginNotConnected = 0,
    vfhOriginUnknown = 1, // a new configuration, or one that does not say
    vfhOriginSame = 2,
    vfhOriginOther = 3, // another type or serial
};
TVfhOriginMatch VfhConnectedPanelMatch(const TVfhNativeDevice* device) noexcept;
// The connected panel (null while none is).
const TVfhPanelIdentity* VfhConnectedPanel(const TVfhNativeDevice* device) noexcept;

// Whether a write of `size` bytes to the connected panel has to read the
// panel's image first: the family's generation looks at the panel's image,
// and the write is not the one the technician just agreed to over the image
// read for it on this connection.
bool VfhDeviceWantsPanelImage(const TVfhNativeDevice* device, std::size_t size);
// The image read for that write: the base of the image generated now. It
// does not touch the model.
void VfhDeviceImageReadForWrite(TVfhNativeDevice* device, std::span<const std::uint8_t> image);
// Weighs the image just generated over the panel's image read for the write
// (`units`: the units the generation's fields cut it into; `wrote`: those
// fields, where known) against the base: notes each field the panel changed
// since the base that the image would undo and, where the technician agreed
// to keep the panel's changes over this very image, puts the panel's value
// back there. Nothing is noted where the base is unknown, of another panel,
// or the panel's image was not read for it.
void VfhDeviceWeighWrite(TVfhNativeDevice* device, std::span<std::uint8_t> image,
                         const std::vector<TVfhImageUnit>& units, std::span<const TVfhImageField> wrote = {});
// Where the weighing found no base of the connected panel for the
// configuration of that very panel (BaseMissing): notes every field the
// image generated changes on the panel, as a plan of the write shows it.
void VfhDeviceNoteWriteWithoutBase(TVfhNativeDevice* device, std::span<const std::uint8_t> image);
// The connected panel holds these very bytes, as read or written on this
// connection: a write of them changes nothing there.
bool VfhDevicePanelHolds(const TVfhNativeDevice* device, std::span<const std::uint8_t> image) noexcept;
// The write the panel just took kept the panel's own changes: the model is
// to take them from the image written (the base now). Asked once.
bool VfhDeviceTakePanelChanges(TVfhNativeDevice* device) noexcept;

// The base as a configuration file carries it: the image with every hidden
// code of the panel type's layout blanked (VfhNoCodeByte) and marked
// unknown; empty when none is known.
std::vector<std::uint8_t> VfhDeviceBaseForFile(const TVfhNativeDevice* device, std::vector<std::uint8_t>& unknown);
// The base a configuration file carried (with the origin it names).
void VfhSetDeviceBase(TVfhNativeDevice* device, std::span<const std::uint8_t> image,
                      std::span<const std::uint8_t> unknown);
// The file carried a base too damaged to take: the model has none, and
// says why.
void VfhDeviceBaseDamaged(TVfhNativeDevice* device);
bool VfhDeviceBaseWasDamaged(const TVfhNativeDevice* device) noexcept;
const std::vector<std::uint8_t>* VfhDeviceBase(const TVfhNativeDevice* device) noexcept;

const TVfhDeviceWriteNotes* VfhDeviceWriteNotes(const TVfhNativeDevice* device) noexcept;
// The write just generated waits for the technician's answer first: codes
// it cannot carry, or (the configuration not from the connected panel) users
// or codes the panel holds that it removes or replaces there. A code given
// where the panel held none takes nothing from it.
bool VfhDeviceWriteAsks(const TVfhNativeDevice* device) noexcept;
// The technician agreed to the write over the image the pane holds now,
// with his answer to the panel's own changes it would undo.
void VfhDeviceWriteAgreed(TVfhNativeDevice* device,
                          TVfhWriteAnswer answer = TVfhWriteAnswer::KeepPanelChanges) noexcept;
// A generator notes a hidden panel-wide code (the SMS access code) it could
// not carry: whether the base holds it for this very configuration.
bool VfhHiddenPanelCodeKept(const TVfhNativeDevice* device, std::int32_t note) noexcept;
// A generator notes what its image changes of the users in the panel's image
// `base`: `users` the table, `code` the code field of a record, `inUse` the
// byte a record is held by for records 1..`inUseCount` (the others have
// their slot whatever the write does: only their code comes and goes),
// `special` whether a record is a special user's, `name` the name the
// panel's image holds for a record (none where it keeps no names),
// `heldByCode` whether a record past `inUseCount` is on the panel by its code
// alone (so a code gone from it is the user gone). A user held by his byte
// or code whose code the write cannot carry (noted before, by the user's
// number) is one the write leaves out.
struct TVfhImageTable;
struct TVfhImageField;
using TVfhUserNameOf = std::function<std::string(std::span<const std::uint8_t> image, std::uint32_t record)>;
void VfhNoteUserChanges(const TVfhNativeDevice* device, std::span<const std::uint8_t> base,
                        std::span<const std::uint8_t> image, const TVfhImageTable& users, const TVfhImageField& code,
                        const TVfhImageField& inUse, std::uint32_t inUseCount, bool (*special)(std::uint32_t record),
                        const TVfhUserNameOf& name = {}, bool (*heldByCode)(std::uint32_t record) = nullptr);

// Where an item's record lay in the images it was read from and generated
// as: the record its write-only code (which the model shows hidden) lies in,
// and the record of the base an item renumbered since came from. No
// attribute either: a file, a snapshot or a copy never carries it, and it
// serves only while that image is the base. An item the user renumbers keeps
// it, so that its code goes with it to its new record rather than the old
// record's code staying there, and the write weighs it against the record
// it was, not one alike in bytes.
struct TVfhRecordSlot {
    std::int32_t Record = 0;
    std::uint64_t Image = 0;
    // Where the last image generated put it (its own number then), should
    // that image be sent.
    std::int32_t GeneratedRecord = 0;
    std::uint64_t GeneratedImage = 0;
    // Where the image a write sent before that generation put it.
    std::int32_t SentRecord = 0;
    std::uint64_t SentImage = 0;
    // Record and Image were given by opening a file with its base: the item
    // is taken to stand in its own record there, which tells where a code
    // would lie, not who the record was.
    bool Opened = false;
};

// The connection of the device model reached the panel (again, when what it
// reports of itself changes), or ended.
void VfhDevicePanelConnected(TVfhNativeDevice* device, const TVfhPanelIdentity& panel);
void VfhDevicePanelDisconnected(TVfhNativeDevice* device) noexcept;

// The model was brought into line with an image (the image parsers call it):
// connected, the image came from the panel and becomes its base; otherwise
// the model holds no panel's image and the device has no base.
void VfhRememberDeviceImage(TVfhNativeDevice* device, std::span<const std::uint8_t> image);
// The program is about to change what the connected panel holds: every base
// of that panel, in any device model, stops serving.
void VfhDevicePanelChanging(TVfhNativeDevice* device);
// The factory reset (which changes the panel as VfhDevicePanelChanging says
// when it starts) succeeded: nothing the configuration came from is left on
// the panel, so the next write is the technician's whole configuration.
void VfhDeviceFactoryReset(TVfhNativeDevice* device);
// The same for a write of the image: should it be cut off, the panel holds
// this image's first records and the base's last ones.
void VfhDeviceImageSending(TVfhNativeDevice* device, std::span<const std::uint8_t> image);
// The connected panel took the image from this device model: its new base.
void VfhDeviceImageWritten(TVfhNativeDevice* device, std::span<const std::uint8_t> image);

// A write-only code field holds these bytes (every digit F) where the panel
// keeps no code: what a cleared code is written as, over any base.
inline constexpr std::uint8_t VfhNoCodeByte = 0xFF;
// A write-only code as a read shows it: "******" where the panel holds one,
// empty where the field holds no code. The code itself is never shown.
std::string VfhCodeShown(std::span<const std::uint8_t> field);

// The items read just now from the base hold their codes in their own records.
void VfhRecordSlotRead(const TVfhNativeDevice* device, TVfhRecordSlot& slot, std::int32_t id) noexcept;
// The same for items just opened from a file with its base: a user moved
// since then carries the code of the record he came from.
void VfhHiddenCodeOpened(const TVfhNativeDevice* device, TVfhRecordSlot& slot, std::int32_t id) noexcept;
// An image was generated (number `number`) with the item in record `id`; the
// write's last sent generation was `sent` (VfhDeviceImageSent before it).
void VfhRecordSlotGenerated(TVfhRecordSlot& slot, std::int32_t id, std::uint64_t sent, std::uint64_t number) noexcept;
// The record (1..) of the device's base the item stood in: the base is the
// image it was read from, or one generated with it and sent; 0 where the
// base is neither (a file's, or the item was made since). Asked before the
// generation that goes over the panel notes itself in the slot.
std::uint32_t VfhBaseRecordOf(const TVfhNativeDevice* device, const TVfhRecordSlot& slot) noexcept;
// A generation over the panel's image writes the item whose slot this is as
// record n of `table`: where the base's record it was is known, the write
// weighs it against that one (TVfhDeviceWriteNotes::RecordsFrom).
void VfhNoteRecordFrom(TVfhNativeDevice* device, const TVfhImageTable& table, std::uint32_t n,
                       const TVfhRecordSlot& slot);
// The same for the user numbered `id`, in the users' table of the device's
// layout: a generation notes it for every user, before it moves them.
void VfhNoteUserFrom(TVfhNativeDevice* device, std::int32_t id, const TVfhRecordSlot& slot);
template <class Item, class Client>
void VfhHiddenCodesRead(Client* client, const TVfhNativeDevice* device)
{
    for (auto* instance : client->GetInstances(Item::StaticClassInfo())) {
        auto* item = static_cast<Item*>(instance);
        if (item->Device == device) VfhRecordSlotRead(device, item->CodeSlot, item->Id);
    }
}
// An image was generated from the model: each item's code is in its own
// record there, should the panel take it. Where the image a write sent
// before put it stays known (Sent*): a generation not sent moves nothing a
// later write relies on.
std::uint64_t VfhDeviceImageGenerated(TVfhNativeDevice* device, std::span<const std::uint8_t> image);
// The number of the generation a write of the model last sent (whole or cut
// off), 0 when none.
std::uint64_t VfhDeviceImageSent(const TVfhNativeDevice* device) noexcept;
// A generation: the number of the image a write last sent before it, and
// its own.
struct TVfhGeneration {
    std::uint64_t Sent = 0, Number = 0;
};
template <class Item, class Client>
TVfhGeneration VfhHiddenCodesGenerated(Client* client, TVfhNativeDevice* device, std::span<const std::uint8_t> image)
{
    const std::uint64_t sent = VfhDeviceImageSent(device);
    const std::uint64_t number = VfhDeviceImageGenerated(device, image);
    for (auto* instance : client->GetInstances(Item::StaticClassInfo())) {
        auto* item = static_cast<Item*>(instance);
        if (item->Device != device) continue;
        VfhNoteUserFrom(device, item->Id, item->CodeSlot);
        VfhRecordSlotGenerated(item->CodeSlot, item->Id, sent, number);
    }
    return {sent, number};
}
// Each item `recordOf` gives a record (0: none of the device's) stands there
// in the image just read, or in the one just generated.
template <class Item, class Client, class RecordOf>
void VfhRecordSlotsRead(Client* client, const TVfhNativeDevice* device, RecordOf&& recordOf)
{
    for (auto* instance : client->GetInstances(Item::StaticClassInfo()))
        if (const std::int32_t n = recordOf(static_cast<Item*>(instance)); n != 0)
            VfhRecordSlotRead(device, static_cast<Item*>(instance)->Slot, n);
}
template <class Item, class Client, class RecordOf>
void VfhRecordSlotsGenerated(Client* client, const TVfhGeneration& generation, RecordOf&& recordOf)
{
    for (auto* instance : client->GetInstances(Item::StaticClassInfo()))
        if (const std::int32_t n = recordOf(static_cast<Item*>(instance)); n != 0)
            VfhRecordSlotGenerated(static_cast<Item*>(instance)->Slot, n, generation.Sent, generation.Number);
}
// The record (1..count) of the device's base whose code bytes are the hidden
// code of the item; 0 when the base is neither the image the code was read
// from nor the one generated from the model since and written (the item was
// made since, or the panel took another image, or none is known), and
// nobody knows the code: it is then written as a new panel has it, never
// taken from whatever record the item's number now points to.
std::uint32_t VfhHiddenCodeRecord(const TVfhNativeDevice* device, const TVfhRecordSlot& slot,
                                  std::uint32_t count) noexcept;
// The same for the item numbered `id`: in an image read from its own panel
// for the write (VfhDeviceImageReadForWrite) a code lies in the item's own
// record where every place it was known to have (read, or sent by a write
// that was cut off) is that record; a code never placed in this run (opened
// from a file) too. A hidden code the call finds no record for is noted as
// not carried.
std::uint32_t VfhHiddenCodeRecord(const TVfhNativeDevice* device, const TVfhRecordSlot& slot, std::int32_t id,
                                  std::uint32_t count) noexcept;
// Where the hidden code of the item numbered `id` lies: a record of the
// panel's image read for the write, or, for an item moved since the base
// whose old record the panel changed since, the same record of the base
// (InBase), where the base knows its bytes. Record 0: nowhere, noted as not
// carried. Image is the image the record is in.
struct TVfhHiddenCodeSource {
    std::uint32_t Record = 0;
    bool InBase = false;
    std::span<const std::uint8_t> Image = {};
};
TVfhHiddenCodeSource VfhHiddenCodeSourceOf(const TVfhNativeDevice* device, const TVfhRecordSlot& slot,
                                           std::int32_t id, std::uint32_t count) noexcept;

// A generator whose image holds every byte of the panel (no base) notes the
// same over the image of the connected panel read for the write, where there
// is one.
void VfhNoteWholeImageUsers(const TVfhNativeDevice* device, std::span<const std::uint8_t> image,
                            const TVfhImageTable& users, const TVfhImageField& code, const TVfhImageField& inUse,
                            std::uint32_t inUseCount, bool (*special)(std::uint32_t record),
                            const TVfhUserNameOf& name = {});

// The base of the connected panel when there is one that fills the area
// exactly (true), else the factory image of the resource
// (VfhLoadMemoryMapResource; false): a generator tells by it whether the
// area holds the panel's own bytes.
// The call starts a generation: its notes are cleared.
bool VfhLoadDeviceImageBase(const TVfhNativeDevice* device, std::string_view resource, std::span<std::uint8_t> area);

} // namespace Vek
