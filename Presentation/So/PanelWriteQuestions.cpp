#include "Presentation/So/PanelWriteQuestions.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Metadata/Catalogue.h"
#include "Native/Conventional/Application/DeviceImages.h"
#include "Native/Conventional/Application/Devices.h"
#include "Presentation/So/PanelWriteWords.h"

namespace Vek::VfhSoWriteQuestion {

namespace {

using TListedUsers = std::map<std::int32_t, TVfhSoListedUser>;

// Glue that keeps a serial's groups on one line.
constexpr const char* WordJoiner = "\u2060";
// Each record's line in a list of them.
constexpr const char* Bullet = "\n• ";
// The code page the system shows single-byte names in.
constexpr int NameCodePage = 1251;

// "1.5": a firmware version as the panel reports it.
std::string FirmwareText(const TVfhPanelIdentity& panel)
{
    return std::to_string(panel.FirmwareVersion >> 8) + "." + std::to_string(panel.FirmwareVersion & 0xFF);
}

// The configuration's users that hold a write-only code, by number.
TListedUsers UsersAsListed(TVfcStorageAbstractClient& client, const TVfhNativeDevice* device)
{
    TListedUsers users;
    for (TObject* o : client.GetInstances(TVfhNativeDeviceItem::StaticClassInfo())) {
        auto* item = static_cast<TVfhNativeDeviceItem*>(o);
        if (item->Device != device) continue;
        const TVfcMetadataClass* meta = client.Catalogue().GetMetadata(o);
        TVfcMetadataAttribute* code = nullptr;
        if (!meta->TryGetAttributeByName("Code", code)) continue;
        TVfhSoListedUser user;
        user.Code = code->ReadFor(&client, o).ToText(vfcTextDisplay);
        user.Caption = VfhListedName(client, *item);
        users.emplace(item->Id, std::move(user));
    }
    return users;
}

// ---- The layout's record arithmetic --------------------------------------------

class TRecords {
public:
    TRecords(const TVfhPanelLayout* layout, const TVfhDeviceWriteNotes& notes, const TListedUsers& users)
        : FLayout(layout), FNotes(notes), FUsers(users)
    {
        if (layout)
            for (std::size_t t = 0; t < layout->Tables.size(); ++t)
                if (layout->Users.Count != 0 && layout->Tables[t].Table.Offset == layout->Users.Offset)
                    FUsersTable = std::int32_t(t);
    }

    const TVfhPanelLayoutTable* Table(std::int32_t t) const
    {
        // Users the notes name are users, whatever tables the layout gives.
        if (t == NoUsersTable) return &UsersByNumber;
        return FLayout && t >= 0 && std::size_t(t) < FLayout->Tables.size() ? &FLayout->Tables[std::size_t(t)] : nullptr;
    }
    bool IsUsers(std::int32_t t) const { return t == FUsersTable; }
    std::int32_t UsersTable() const { return FUsersTable; }
    // The first table the question names as table `t`: a table the image
    // holds twice (a communicator block each) is one to the technician.
    std::int32_t Same(std::int32_t t) const
    {
        const TVfhPanelLayoutTable* table = Table(t);
        if (!table || t < 0) return t;
        for (std::int32_t u = 0; u < t; ++u) {
            const TVfhPanelLayoutTable& other = FLayout->Tables[std::size_t(u)];
            if (other.Words.One == table->Words.One && other.Words.Many == table->Words.Many &&
                other.Table.RecordSize == table->Table.RecordSize && other.Table.Count == table->Table.Count &&
                other.Fields.size() == table->Fields.size())
                return u;
        }
        return t;
    }

    // The table and record of a change, as the weighing placed it, else by
    // the layout.
    std::pair<std::int32_t, std::uint32_t> Place(const TVfhPanelChange& change) const
    {
        if (change.Table >= 0 && change.Record != 0) return {change.Table, change.Record};
        return FLayout ? VfhLayoutRecordOf(*FLayout, change.Unit.Offset) : std::pair<std::int32_t, std::uint32_t>{-1, 0};
    }
    // The declared field of a change; null where it is bytes no field declares.
    const TVfhLayoutField* Field(const TVfhPanelChange& change) const
    {
        const TVfhPanelLayoutTable* table = Table(Place(change).first);
        if (!table || change.Field < 0 || std::size_t(change.Field) >= table->Fields.size()) return nullptr;
        return &table->Fields[std::size_t(change.Field)];
    }
    // The change is (a part of) a user's write-only code.
    bool IsCode(const TVfhPanelChange& change) const
    {
        if (const TVfhLayoutField* field = Field(change)) return field->Show == TVfhFieldShow::Code;
        const auto [t, n] = Place(change);
        const TVfhPanelLayoutTable* table = Table(t);
        if (!table) return false;
        return std::any_of(FLayout->Hidden.begin(), FLayout->Hidden.end(), [&, n = n](const auto& hidden) {
            if (hidden.first.Offset != table->Table.Offset) return false;
            const TVfhImageField code = table->Table.Field(n, hidden.second);
            return change.Unit.Offset < code.End() && code.Offset < change.Unit.End();
        });
    }

    // A user's name: the list's, else the one the panel holds.
    std::string UserName(std::uint32_t n) const
    {
        const auto it = FUsers.find(std::int32_t(n));
        if (it != FUsers.end() && !it->second.Caption.empty()) return it->second.Caption;
        for (const TVfhUserChange& change : FNotes.Users)
            if (change.Record == n && !Trimmed(change.Name).empty()) return Trimmed(change.Name);
        return {};
    }
    TNumbered Numbered(std::int32_t t, std::uint32_t n, std::uint32_t panel = 0) const
    {
        return {n, IsUsers(t) ? UserName(n) : std::string(), {}, panel == n ? 0 : panel};
    }

    // "зона 3", "имена зон 1–5", "клавиатура №2", "пользователь 1 «Иванов»";
    // a table of one record by its words alone.
    std::string Named(std::int32_t t, const std::vector<TNumbered>& records) const
    {
        const TVfhPanelLayoutTable* table = Table(t);
        if (!table) return "настройки прибора";
        const std::string& word = records.size() == 1 ? table->Words.One : table->Words.Many;
        const bool sign = word.ends_with("№");
        // One slot of its kind: no number to follow the sign.
        if (table->Table.Count == 1) {
            std::string one = table->Words.One;
            if (one.ends_with("№")) one.resize(one.size() - std::string_view("№").size());
            while (!one.empty() && one.back() == ' ') one.pop_back();
            return one;
        }
        return word + (sign ? "" : " ") + Numbers(records);
    }
    std::string Named(std::int32_t t, std::uint32_t n) const { return Named(t, std::vector{Numbered(t, n)}); }
    TVfhWordGender Gender(std::int32_t t) const
    {
        const TVfhPanelLayoutTable* table = Table(t);
        return table ? table->Words.Gender : TVfhWordGender::Masculine;
    }

    // A field's value in the bytes of its change (`at`: where they start in
    // the record); empty where the field is not shown or not in them.
    static std::string Value(const TVfhLayoutField& field, std::span<const std::uint8_t> bytes, std::uint32_t at)
    {
        if (bytes.empty() || field.Field.Offset < at) return {};
        TVfhImageField local = field.Field;
        local.Offset -= at;
        if (!local.FitsIn(std::uint32_t(bytes.size()))) return {};
        const TVfhImageReader reader(bytes);
        switch (field.Show) {
        case TVfhFieldShow::Number: {
            switch (local.Codec) {
            case TVfhFieldCodec::Byte:
            case TVfhFieldCodec::Bits:
            case TVfhFieldCodec::U16BE:
            case TVfhFieldCodec::U16LE:
            case TVfhFieldCodec::U32LE: break;
            default: return {};
            }
            return std::to_string(reader.Get(local)) + (field.Unit.empty() ? "" : NoBreakSpace + field.Unit);
        }
        case TVfhFieldShow::Name:
        case TVfhFieldShow::Text:
            return Quoted(Trimmed(local.Codec == TVfhFieldCodec::Name ? reader.GetNameUnlessErased(local, NameCodePage)
                                                                      : reader.GetTextUnlessErased(local)));
        case TVfhFieldShow::Phone: {
            const std::string number = reader.GetPhone(local);
            return number.empty() ? std::string("—") : number;
        }
        default: return {};
        }
    }
    // Where a change's bytes start in its record.
    std::uint32_t StartInRecord(const TVfhPanelChange& change) const
    {
        const auto [t, n] = Place(change);
        const TVfhPanelLayoutTable* table = Table(t);
        return table ? change.Unit.Offset - table->Table.Record(n) : 0;
    }

    // What the panel did to a field: "задержка на вход 30 с → 60 с",
    // "тип зоны"; empty where the record's words say it all.
    std::string PanelDid(const TVfhPanelChange& change) const
    {
        const TVfhLayoutField* field = Field(change);
        if (!field) return {};
        if (field->Show == TVfhFieldShow::Code) return (field->Name.empty() ? "код" : field->Name) + " изменён";
        const std::uint32_t at = StartInRecord(change);
        const std::string was = Value(*field, change.Was, at), now = Value(*field, change.Panel, at);
        if (was.empty() || now.empty()) return field->Name;
        return (field->Name.empty() ? "" : field->Name + " ") + was + " → " + now;
    }
    // What the technician changed in a record the panel removed since:
    // "имя «Зона 3» → «Склад»", "код изменён".
    std::string HereDid(const TVfhPanelChange& change) const
    {
        const TVfhLayoutField* field = Field(change);
        if (!field) return {};
        if (field->Show == TVfhFieldShow::Code) return field->Name.empty() ? "код" : field->Name;
        const std::uint32_t at = StartInRecord(change);
        const std::string was = Value(*field, change.Was, at), here = Value(*field, change.Here, at);
        if (was.empty() || here.empty()) return field->Name;
        return (field->Name.empty() ? "" : field->Name + " ") + was + " → " + here;
    }
    // What the configuration writes over the panel's: "«Коридор» (на приборе
    // «Склад 2»)", "задержка на вход 60 с (на приборе 45 с)".
    std::string BothDid(const TVfhPanelChange& change) const
    {
        const TVfhLayoutField* field = Field(change);
        if (!field) return {};
        if (field->Show == TVfhFieldShow::Code) {
            const bool cleared = !change.Here.empty() && std::all_of(change.Here.begin(), change.Here.end(), [](std::uint8_t b) {
                return b == VfhNoCodeByte;
            });
            return (field->Name.empty() ? "код" : field->Name) +
                   (cleared ? " (в конфигурации удалён, на приборе изменён)" : " (изменён и там, и там)");
        }
        const std::uint32_t at = StartInRecord(change);
        const std::string here = Value(*field, change.Here, at), panel = Value(*field, change.Panel, at);
        if (here.empty() || panel.empty()) return field->Name;
        return (field->Name.empty() ? "" : field->Name + " ") + here + " (на приборе " + panel + ")";
    }

private:
    const TVfhPanelLayout* FLayout;
    const TVfhDeviceWriteNotes& FNotes;
    const TListedUsers& FUsers;
    static constexpr std::int32_t NoUsersTable = -2;
    inline static const TVfhPanelLayoutTable UsersByNumber{{0, 1, 0xFFFF}, {"пользователь", "пользователи"}};
    std::int32_t FUsersTable = NoUsersTable;
};

// How a line says what happened to its records.
enum class TShape : std::uint8_t {
    Fields, // "разделы 1–4: задержка на вход 30 с → 60 с"
    Fate,   // "пользователи 10–40 добавлены на приборе"
    Lead,   // "будет удалена клавиатура №2"
    Code,   // "код пользователя 1 «Иванов» изменён на приборе"
};

// Records said the same of, a line each: records join a line where their
// table and what is said of them agree.
class TLines {
public:
    explicit TLines(const TRecords& records) : R(records) {}

    // `said`: for Fields what follows the records' words ("задержка на вход
    // 30 с → 60 с"; `colon`: after a colon), for Fate what follows the verb
    // of `forms` ("на приборе").
    // `panel`: the record's number on the panel, where a move gave it another.
    void Add(std::int32_t table, std::uint32_t n, TShape shape, std::string said = {}, const TForms* forms = nullptr,
             bool colon = true, std::uint32_t panel = 0)
    {
        table = R.Same(table);
        auto it = std::find_if(FLines.begin(), FLines.end(), [&](const TLine& line) {
            return line.Table == table && line.Shape == shape && line.Said == said && line.Forms == forms &&
                   line.Colon == colon;
        });
        if (it == FLines.end()) it = FLines.insert(FLines.end(), TLine{table, shape, std::move(said), forms, colon, {}});
        if (std::none_of(it->Records.begin(), it->Records.end(), [&](const TNumbered& r) { return r.Number == n; }))
            it->Records.push_back(R.Numbered(table, n, panel));
    }
    bool Empty() const { return FLines.empty(); }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const TLine& line : FLines) {
            const bool many = line.Records.size() > 1;
            const TVfhWordGender gender = R.Gender(line.Table);
            std::string text;
            switch (line.Shape) {
            case TShape::Fields:
                text = R.Named(line.Table, line.Records);
                if (!line.Said.empty()) text += (line.Colon ? ": " : " ") + line.Said;
                break;
            case TShape::Fate:
                text = R.Named(line.Table, line.Records) + " " + line.Forms->Of(gender, many);
                if (!line.Said.empty()) text += " " + line.Said;
                break;
            case TShape::Lead:
                text = std::string(Will.Of(gender, many)) + " " + line.Forms->Of(gender, many) + " " +
                       R.Named(line.Table, line.Records);
                break;
            case TShape::Code:
                text = (many ? "коды пользователей " : "код пользователя ") + Numbers(line.Records) +
                       (many ? " изменены" : " изменён") + " на приборе";
                break;
            }
            // Several tables a layout names alike ("настройки прибора") are one line.
            if (std::find(texts.begin(), texts.end(), text) == texts.end()) texts.push_back(std::move(text));
        }
        return texts;
    }

private:
    struct TLine {
        std::int32_t Table;
        TShape Shape;
        std::string Said;
        const TForms* Forms;
        bool Colon;
        std::vector<TNumbered> Records;
    };
    const TRecords& R;
    std::vector<TLine> FLines;
};

// ---- The question's parts ------------------------------------------------------

struct TAsked {
    const TVfhNativeDevice* Device;
    const TVfhDeviceWriteNotes& Notes;
    TVfhOriginMatch Match;
    bool Opened;
    const TListedUsers& Users;
    const TRecords& R;

    // Nothing tells what the panel changed since: the write asks as for a
    // configuration of unknown origin.
    bool OriginUnknown() const { return Match != vfhOriginSame || Notes.BaseMissing; }
};

std::string Opening(const TAsked& q)
{
    const TVfhNativeDevice* device = q.Device;
    std::string text;
    if (q.Match == vfhOriginOther)
        text = "Настройки получены из другого прибора (" + VfhSoPanelText(*VfhDeviceOrigin(device)) +
               "), подключён прибор (" + VfhSoPanelText(*VfhConnectedPanel(device)) + ").";
    else if (q.Match == vfhOriginUnknown && !q.Opened)
        text = "Новая конфигурация, подключён прибор (" + VfhSoPanelText(*VfhConnectedPanel(device)) + ").";
    else if (q.Match == vfhOriginUnknown)
        text = "Неизвестно, из какого прибора получены настройки.";
    else if (q.Notes.BaseMissing && VfhDeviceBaseWasDamaged(device))
        text = "Конфигурация получена из подключённого прибора, но образ, из которого она получена, в файле повреждён: "
               "что изменилось на приборе с тех пор, неизвестно.";
    else if (q.Notes.BaseMissing)
        text = "Конфигурация получена из подключённого прибора, но файл не хранит образ, из которого она получена: "
               "что изменилось на приборе с тех пор, неизвестно.";
    else if (!q.Notes.PanelChanges.empty() || !q.Notes.Records.empty())
        text = "Конфигурация получена из подключённого прибора, но с тех пор прибор изменился.";
    else
        text = "Конфигурация получена из подключённого прибора.";
    // The same panel since updated: its firmware is no other panel's.
    if (q.Match == vfhOriginSame && VfhDeviceOrigin(device)->FirmwareVersion != VfhConnectedPanel(device)->FirmwareVersion)
        text += "\nВерсия прошивки прибора изменилась: была " + FirmwareText(*VfhDeviceOrigin(device)) + ", стала " +
                FirmwareText(*VfhConnectedPanel(device)) + ".";
    return text;
}

// What the panel changed itself since the configuration came from it, that
// «Да» keeps: records it added or removed, users' codes, fields.
std::string PanelChanges(const TAsked& q)
{
    const TRecords& r = q.R;
    TLines lines(r);
    // Records the panel took or dropped: their fields go with them.
    std::vector<std::pair<std::int32_t, std::uint32_t>> whole;
    for (const TVfhRecordChange& record : q.Notes.Records) {
        whole.emplace_back(record.Table, record.Record);
        if (record.Fate == TVfhRecordFate::AddedOnPanel) {
            lines.Add(record.Table, record.Record, TShape::Fate, "на приборе", &Added, true, record.PanelRecord);
        } else if (record.Fate == TVfhRecordFate::RemovedOnPanel) {
            // What the technician changed in it is named; the removal
            // stands by «Да».
            std::vector<std::string> his;
            for (const TVfhPanelChange& field : record.Fields) {
                const std::string did = r.HereDid(field);
                if (!did.empty() && std::find(his.begin(), his.end(), did) == his.end()) his.push_back(did);
            }
            std::string said = "на приборе";
            if (!record.Fields.empty())
                said += (his.empty() ? std::string(", хотя в конфигурации изменён")
                                     : " (в конфигурации изменено: " + Listed(his) + ")") +
                        ": «Да» оставит удаление";
            lines.Add(record.Table, record.Record, TShape::Fate, said, &Removed, true, record.PanelRecord);
        }
    }
    // Users the panel enrolled, removed or gave another code at its keypad,
    // where no record above names them.
    const std::int32_t users = r.UsersTable();
    auto named = [&](std::int32_t t, std::uint32_t n) {
        return std::find(whole.begin(), whole.end(), std::pair{t, n}) != whole.end();
    };
    // A code both changed is said once, where its outcome is: written
    // from the configuration.
    auto bothChangedCode = [&](std::uint32_t n) {
        return std::any_of(q.Notes.PanelChanges.begin(), q.Notes.PanelChanges.end(), [&](const TVfhPanelChange& c) {
            return c.ChangedHere && r.IsUsers(r.Place(c).first) && r.Place(c).second == n && r.IsCode(c);
        });
    };
    for (const TVfhUserChange& change : q.Notes.Users) {
        if (!change.ChangedOnPanel || named(users, change.Record)) continue;
        if (change.CodeChangedOnPanel && !change.AddedOnPanel && !change.RemovedOnPanel && bothChangedCode(change.Record))
            continue;
        if (change.AddedOnPanel || change.RemovedOnPanel) {
            lines.Add(users, change.Record, TShape::Fate, "на приборе", change.AddedOnPanel ? &Added : &Removed);
            whole.emplace_back(users, change.Record);
        } else {
            lines.Add(users, change.Record, TShape::Code);
        }
    }
    // Fields, a record's together: what the panel did to each (its words),
    // and the names of the fields it did it to.
    struct TRecordDid {
        std::pair<std::int32_t, std::uint32_t> Place;
        std::uint32_t Panel = 0;
        std::vector<std::string> Said = {}, Names = {};
        // Its one change is to the record's own value ("«Зона 1» → «Склад»").
        bool Own = false;
    };
    std::vector<TRecordDid> fields;
    for (const TVfhPanelChange& change : q.Notes.PanelChanges) {
        if (change.ChangedHere) continue;
        const auto place = r.Place(change);
        if (named(place.first, place.second)) continue;
        if (r.IsUsers(place.first) && r.IsCode(change)) {
            lines.Add(place.first, place.second, TShape::Code, {}, nullptr, true, change.PanelRecord);
            continue;
        }
        std::string did = r.PanelDid(change);
        // A user's bytes no field declares: he changed at the panel.
        if (did.empty() && r.IsUsers(place.first)) {
            lines.Add(place.first, place.second, TShape::Fate, "на приборе", &Changed, true, change.PanelRecord);
            continue;
        }
        const TVfhLayoutField* field = r.Field(change);
        auto it = std::find_if(fields.begin(), fields.end(), [&](const TRecordDid& f) { return f.Place == place; });
        if (it == fields.end()) it = fields.insert(fields.end(), {place, change.PanelRecord});
        if (std::find(it->Said.begin(), it->Said.end(), did) == it->Said.end()) {
            it->Said.push_back(did);
            it->Names.push_back(field ? field->Name : std::string());
        }
        it->Own = it->Said.size() == 1 && field && field->Name.empty() && !did.empty();
    }
    for (TRecordDid& f : fields) {
        // A record named by its words alone needs no empty word beside its fields.
        if (f.Said.size() > 1) {
            std::erase(f.Said, std::string());
            std::erase(f.Names, std::string());
        }
    }
    // Runs of three or more records of a table whose same fields the panel
    // changed, to values of their own: one line, without the values.
    std::vector<bool> inRun(fields.size(), false);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (inRun[i] || fields[i].Panel != 0) continue;
        std::vector<std::size_t> alike;
        for (std::size_t j = i; j < fields.size(); ++j)
            if (!inRun[j] && fields[j].Panel == 0 && r.Same(fields[j].Place.first) == r.Same(fields[i].Place.first) &&
                fields[j].Names == fields[i].Names && fields[j].Own == fields[i].Own)
                alike.push_back(j);
        std::sort(alike.begin(), alike.end(),
                  [&](std::size_t a, std::size_t b) { return fields[a].Place.second < fields[b].Place.second; });
        std::vector<std::uint32_t> numbers;
        for (std::size_t j : alike) numbers.push_back(fields[j].Place.second);
        for (const auto& [first, last] : Runs(numbers)) {
            bool same = true;
            for (std::size_t k = first; k <= last; ++k) same = same && fields[alike[k]].Said == fields[alike[first]].Said;
            if (same) continue;
            for (std::size_t k = first; k <= last; ++k) {
                const TRecordDid& f = fields[alike[k]];
                inRun[alike[k]] = true;
                if (f.Own) lines.Add(f.Place.first, f.Place.second, TShape::Fate, "на приборе", &Changed);
                else lines.Add(f.Place.first, f.Place.second, TShape::Fields, Listed(f.Names));
            }
        }
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (inRun[i]) continue;
        const TRecordDid& f = fields[i];
        // "телефонный номер 4 (теперь 3) изменён на приборе: 84951234564 → 84959999994"
        if (f.Own) lines.Add(f.Place.first, f.Place.second, TShape::Fate, "на приборе: " + f.Said.front(), &Changed, true, f.Panel);
        else lines.Add(f.Place.first, f.Place.second, TShape::Fields, Listed(f.Said), nullptr, true, f.Panel);
    }
    if (lines.Empty()) return {};
    std::string text = "\nНа приборе изменено:";
    for (const std::string& line : lines.Texts()) text += Bullet + line;
    return text;
}

// Written from the configuration whatever the answer: fields both changed,
// records both added, records the technician removed that the panel changed
// since.
std::string BothChanged(const TAsked& q)
{
    const TRecords& r = q.R;
    TLines both(r);
    std::string removed;
    for (const TVfhRecordChange& record : q.Notes.Records) {
        if (record.Fate == TVfhRecordFate::AddedBoth) {
            both.Add(record.Table, record.Record, TShape::Fate, "и на приборе, и в конфигурации", &Added, true,
                     record.PanelRecord);
        } else if (record.Fate == TVfhRecordFate::RemovedHere) {
            const TVfhWordGender gender = r.Gender(record.Table);
            const std::string its = His.Of(gender, false);
            std::vector<std::string> what;
            bool codeOnly = !record.Fields.empty();
            for (const TVfhPanelChange& field : record.Fields) {
                const bool code = r.IsCode(field);
                codeOnly = codeOnly && code;
                const std::string did = code ? std::string("код") : r.PanelDid(field);
                if (!did.empty() && std::find(what.begin(), what.end(), did) == what.end()) what.push_back(did);
            }
            const std::string named =
                r.Named(record.Table, std::vector{r.Numbered(record.Table, record.Record, record.PanelRecord)});
            std::string text = "\n" + Capitalized(named) + " " + Removed.Of(gender, false) +
                               " в конфигурации, а на приборе с тех пор ";
            if (codeOnly) text += "изменён " + its + " код:";
            else if (what.empty()) text += std::string(Changed.Of(gender, false)) + ":";
            else text += "изменено: " + Listed(what) + " —";
            text += " запись удалит " + its + " с прибора.";
            // A table the image holds twice is said of once.
            if (removed.find(text) == std::string::npos) removed += text;
        }
    }
    for (const TVfhPanelChange& change : q.Notes.PanelChanges) {
        if (!change.ChangedHere) continue;
        const auto [t, n] = r.Place(change);
        const TVfhLayoutField* field = r.Field(change);
        // A field that is the record's own value follows its words: "имя
        // зоны 2 «Коридор» (на приборе «Склад 2»)".
        const bool colon = !(field && field->Name.empty());
        std::string did = r.BothDid(change);
        if (did.empty() && r.IsUsers(t) && r.IsCode(change)) did = "код";
        both.Add(t, n, TShape::Fields, std::move(did), nullptr, colon, change.PanelRecord);
    }
    std::string text;
    if (!both.Empty()) {
        text += "\nИзменено и на приборе, и в конфигурации, будет записано из конфигурации:";
        for (const std::string& line : both.Texts()) text += Bullet + line;
    }
    return text + removed;
}

// A file of this panel without the image it came from: every field the write
// changes on the panel, with the panel's value and the one written, as a
// plan of the write shows it; a record held on one side only whole.
std::string WrittenWithoutBase(const TAsked& q)
{
    if (!q.Notes.BaseMissing) return {};
    const TRecords& r = q.R;
    const TVfhPanelLayout* layout = VfhPanelLayoutOf(q.Device->TypeId);
    std::string text;
    if (layout && !layout->Hidden.empty()) text += "\nКоды пользователей взяты с прибора, как он хранит их сейчас.";
    TLines lines(r);
    for (const TVfhPanelChange& change : q.Notes.WithoutBase) {
        const auto [t, n] = r.Place(change);
        const TVfhPanelLayoutTable* table = r.Table(t);
        const bool whole = table && table->Held && change.Field < 0 && change.Unit.Width == table->Table.RecordSize &&
                           change.Panel.size() == table->Table.RecordSize && change.Here.size() == table->Table.RecordSize;
        if (whole) {
            lines.Add(t, n, TShape::Fate, {}, table->Held(change.Panel, n) ? &Removed : &Added);
            continue;
        }
        const TVfhLayoutField* field = r.Field(change);
        std::string did;
        if (field && field->Show == TVfhFieldShow::Code) {
            // A code the write cannot carry is said with the others below.
            const auto& lost = q.Notes.CodesNotCarried;
            if (r.IsUsers(t) && std::find(lost.begin(), lost.end(), std::int32_t(n)) != lost.end()) continue;
            did = field->Name.empty() ? "код" : field->Name;
        } else if (field) {
            const std::uint32_t at = r.StartInRecord(change);
            const std::string panel = TRecords::Value(*field, change.Panel, at), here = TRecords::Value(*field, change.Here, at);
            did = panel.empty() || here.empty() ? field->Name
                                                : (field->Name.empty() ? "" : field->Name + " ") + panel + " → " + here;
        }
        lines.Add(t, n, TShape::Fields, std::move(did));
    }
    if (!lines.Empty()) {
        text += "\nЗапись изменит на приборе:";
        for (const std::string& line : lines.Texts()) text += Bullet + line;
    }
    return text;
}

// The hidden codes the write cannot carry, in the order of the user list:
// what they are written as, and the users the panel keeps only with a code
// the write leaves out. Returns the users it named.
std::string CodesNotCarried(const TAsked& q, bool offersKeep, std::vector<std::int32_t>& named)
{
    std::vector<std::int32_t> lost;
    bool smsCode = false;
    for (std::int32_t id : q.Notes.CodesNotCarried) {
        if (id == VfhSmsAccessCodeNote) smsCode = true;
        else if (std::find(lost.begin(), lost.end(), id) == lost.end()) lost.push_back(id);
    }
    std::vector<TNumbered> blank, removed, notWritten;
    for (std::int32_t id : lost) {
        const auto change = std::find_if(q.Notes.Users.begin(), q.Notes.Users.end(), [&](const TVfhUserChange& c) {
            return std::int32_t(c.Record) == id;
        });
        const bool out = change != q.Notes.Users.end() && change->RemovedForCode;
        // A code written blank where the panel held none changes nothing there.
        const bool heldCode = change != q.Notes.Users.end() && change->CodeHeld;
        const TNumbered user{std::uint32_t(id), q.R.UserName(std::uint32_t(id))};
        // A user the panel never held is not removed from it: he is not written.
        if (out) (change->Removed ? removed : notWritten).push_back(user);
        else if (heldCode) blank.push_back(user);
        if (out || heldCode) named.push_back(id);
    }
    std::string text;
    if (!blank.empty())
        text += "\nКоды пользователей не могут быть перенесены в подключённый прибор и будут записаны пустыми: " +
                Numbers(blank) + ".";
    if (!removed.empty() || !notWritten.empty()) {
        text += "\nКоды пользователей не могут быть перенесены в подключённый прибор, а без кода прибор пользователя "
                "не хранит, поэтому";
        if (!removed.empty()) text += " будут удалены пользователи: " + Numbers(removed) + ".";
        if (!removed.empty() && !notWritten.empty()) text += "\nПо той же причине";
        if (!notWritten.empty()) text += " не будут записаны в прибор пользователи: " + Numbers(notWritten) + ".";
        // «Нет» writes the configuration over the panel's changes where it
        // offers to keep them: there only «Отмена» sends nothing.
        text += offersKeep ? "\nЧтобы записать их с кодами, ответьте «Отмена» и введите им коды."
                           : "\nЧтобы записать их с кодами, ответьте «Нет» и введите им коды.";
    }
    if (smsCode) text += "\nКод доступа по SMS не может быть перенесён в подключённый прибор и будет записан пустым.";
    return text;
}

// Moved users whose code is taken from the panel's record they came from,
// as it holds it now: nothing tells it is still theirs and not a
// newcomer's given that number at the keypad since.
std::string CodesTaken(const TAsked& q)
{
    std::string text;
    for (const TVfhCodeTaken& taken : q.Notes.CodesTaken) {
        const std::string name = q.R.UserName(taken.Record);
        text += "\nКод пользователя " + std::to_string(taken.Record) + (name.empty() ? "" : " «" + name + "»") +
                " взят из записи " + std::to_string(taken.PanelRecord) + " прибора, как она есть сейчас.";
    }
    return text;
}

// Where nothing tells what the panel changed since: the users it holds that
// the write removes, and the codes it clears, replaces or gives there.
std::string UsersReplaced(const TAsked& q, const std::vector<std::int32_t>& namedAlready)
{
    std::vector<TNumbered> removed, cleared, set, added;
    for (const TVfhUserChange& change : q.Notes.Users) {
        const auto id = std::int32_t(change.Record);
        // A code named as not carried is said once.
        if (std::find(namedAlready.begin(), namedAlready.end(), id) != namedAlready.end()) continue;
        if (change.ChangedOnPanel) continue;
        TNumbered user{change.Record, q.R.UserName(change.Record)};
        if (change.Removed) {
            removed.push_back(std::move(user));
        } else if (change.CodeCleared) {
            cleared.push_back(std::move(user));
        } else if (change.CodeSet) {
            // A code the configuration gives a special user by default is
            // shown, not only as dots: the technician learns what opens the
            // panel now.
            const auto it = q.Users.find(id);
            if (change.Special && it != q.Users.end() && !it->second.Code.empty() &&
                it->second.Code.find('*') == std::string::npos)
                user.After = " — код " + it->second.Code;
            (change.CodeHeld ? set : added).push_back(std::move(user));
        }
    }
    std::string text;
    if (!removed.empty()) text += "\nВ подключённом приборе будут удалены пользователи: " + Numbers(removed) + ".";
    if (!cleared.empty()) text += "\nВ подключённом приборе будут удалены коды пользователей: " + Numbers(cleared) + ".";
    if (!set.empty()) text += "\nВ подключённом приборе будут заменены коды пользователей: " + Numbers(set) + ".";
    if (!added.empty()) text += "\nВ подключённом приборе будут заданы коды пользователей: " + Numbers(added) + ".";
    return text;
}

// Another panel's devices (modules, radio devices, key fobs) the write
// removes or replaces there, with what the panel holds of them.
std::string AnotherPanelsDevices(const TAsked& q)
{
    const TRecords& r = q.R;
    struct TDevice {
        std::int32_t Table;
        std::uint32_t Record;
        const TForms* Forms;
        std::string Shown;
    };
    std::vector<TDevice> devices;
    for (const TVfhPanelChange& change : q.Notes.Replaced) {
        const auto [t, n] = r.Place(change);
        const TVfhPanelLayoutTable* table = r.Table(t);
        if (!table) continue;
        const std::uint32_t at = r.StartInRecord(change);
        const bool whole = at == 0 && change.Unit.Width == table->Table.RecordSize;
        const bool panelHeld = table->Held && whole && change.Panel.size() == table->Table.RecordSize &&
                               table->Held(change.Panel, n);
        const bool hereHeld = table->Held && whole && change.Here.size() == table->Table.RecordSize &&
                              table->Held(change.Here, n);
        const bool known = table->Held && whole && change.Panel.size() == table->Table.RecordSize &&
                           change.Here.size() == table->Table.RecordSize;
        // A slot the panel leaves free loses nothing there.
        if (known && !panelHeld) continue;
        const TForms* forms = !known ? &Overwritten : hereHeld ? &Replaced : &Removed;
        std::vector<std::string> shown;
        for (const TVfhLayoutField& field : table->Fields) {
            if (field.Show == TVfhFieldShow::None || field.Show == TVfhFieldShow::Code) continue;
            std::string value = TRecords::Value(field, change.Panel, at);
            if (value.empty()) continue;
            shown.push_back(field.Name.empty() ? value : field.Name + NoBreakSpace + value);
        }
        const std::int32_t same = r.Same(t);
        if (std::none_of(devices.begin(), devices.end(), [&, n = n](const TDevice& d) { return d.Table == same && d.Record == n; }))
            devices.push_back({same, n, forms, Listed(shown)});
    }
    std::string text;
    // A device with what identifies it on a line of its own; the others of a
    // table that fare alike together.
    TLines together(r);
    for (const TDevice& d : devices) {
        if (d.Shown.empty()) {
            together.Add(d.Table, d.Record, TShape::Lead, {}, d.Forms);
            continue;
        }
        const TVfhWordGender gender = r.Gender(d.Table);
        text += std::string("\nВ подключённом приборе ") + Will.Of(gender, false) + " " + d.Forms->Of(gender, false) +
                " " + r.Named(d.Table, d.Record) + " (" + d.Shown + ").";
    }
    for (const std::string& line : together.Texts()) text += "\nВ подключённом приборе " + line + ".";
    return text;
}

std::string Closing(const TAsked& q, bool offersKeep)
{
    if (!offersKeep) return "\nЗаписать настройки?";
    const TVfhDeviceWriteNotes& notes = q.Notes;
    const bool keeps =
        std::any_of(notes.PanelChanges.begin(), notes.PanelChanges.end(), [](const TVfhPanelChange& c) { return !c.ChangedHere; }) ||
        std::any_of(notes.Records.begin(), notes.Records.end(), [](const TVfhRecordChange& c) {
            return c.Fate == TVfhRecordFate::AddedOnPanel || c.Fate == TVfhRecordFate::RemovedOnPanel;
        });
    const bool both =
        std::any_of(notes.PanelChanges.begin(), notes.PanelChanges.end(), [](const TVfhPanelChange& c) { return c.ChangedHere; }) ||
        std::any_of(notes.Records.begin(), notes.Records.end(), [](const TVfhRecordChange& c) { return c.Fate == TVfhRecordFate::AddedBoth; });
    const bool removed = std::any_of(notes.Records.begin(), notes.Records.end(), [](const TVfhRecordChange& c) {
        return c.Fate == TVfhRecordFate::RemovedHere;
    });
    std::string text = keeps ? "\nОставить изменения, сделанные на приборе?\n«Да» — оставить их (конфигурация примет их) и "
                               "записать остальное; «Нет» — записать конфигурацию поверх них; «Отмена» — ничего не "
                               "записывать."
                             : "\nЗаписать настройки?\n«Да» и «Нет» — записать; «Отмена» — ничего не записывать.";
    if (both || removed) {
        const std::string what = both && removed ? "Изменённое и на приборе, и в конфигурации, и удалённое в конфигурации"
                                 : both          ? "Изменённое и на приборе, и в конфигурации"
                                                 : "Удалённое в конфигурации";
        text += "\n" + what + " записывается из конфигурации при ответе и «Да», и «Нет».";
    }
    return text;
}

std::string Question(const TVfhNativeDevice* device, bool opened, const TListedUsers& users)
{
    if (!VfhDeviceWriteNotes(device) || VfhConnectedPanelMatch(device) == vfhOriginNotConnected) return {};
    const TVfhDeviceWriteNotes& notes = *VfhDeviceWriteNotes(device);
    const TRecords records(VfhPanelLayoutOf(device->TypeId), notes, users);
    const TAsked q{device, notes, VfhConnectedPanelMatch(device), opened, users, records};
    const bool offersKeep = VfhSoPanelWriteOffersKeep(notes);

    std::string text = Opening(q) + PanelChanges(q) + BothChanged(q) + WrittenWithoutBase(q);
    std::vector<std::int32_t> named;
    text += CodesNotCarried(q, offersKeep, named);
    text += CodesTaken(q);
    // Without a base, the users' records are named with every other field.
    if (q.OriginUnknown() && !notes.BaseMissing) text += UsersReplaced(q, named);
    text += AnotherPanelsDevices(q);
    return text + Closing(q, offersKeep);
}

} // namespace

} // namespace Vek::VfhSoWriteQuestion

namespace Vek {

std::string VfhSoPanelText(const TVfhPanelIdentity& panel)
{
    using namespace VfhSoWriteQuestion;
    std::string text = "версия " + FirmwareText(panel);
    if (!panel.Serial.empty()) {
        std::string serial;
        for (char c : panel.Serial) {
            serial += c;
            if (c == ':') serial += WordJoiner;
        }
        text = std::string("серийный") + NoBreakSpace + "№" + NoBreakSpace + serial + ", " + text;
    }
    return text;
}

bool VfhSoPanelWriteOffersKeep(const TVfhDeviceWriteNotes& notes) noexcept
{
    return !notes.PanelChanges.empty() || !notes.Records.empty();
}

std::string VfhSoPanelWriteQuestion(const TVfhNativeDevice* device, bool opened,
                                    const std::map<std::int32_t, TVfhSoListedUser>& users)
{
    return VfhSoWriteQuestion::Question(device, opened, users);
}

std::string VfhSoPanelWriteQuestion(TVfcStorageAbstractClient& client, const TVfhNativeDevice* device, bool opened)
{
    if (!VfhDeviceWriteAsks(device)) return {};
    return VfhSoWriteQuestion::Question(device, opened, VfhSoWriteQuestion::UsersAsListed(client, device));
}

} // namespace Vek
