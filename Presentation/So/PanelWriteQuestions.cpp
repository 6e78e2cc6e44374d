#include "Presentation/So/PanelWriteQuestions.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Metadata/Catalogue.h"
#include "Native/Conventional/Application/DeviceImages.h"
#include "Native/Conventional/Application/Devices.h"

namespace Vek {

namespace {

// Glue that keeps a serial's groups and its label on one line.
constexpr const char* NoBreakSpace = "\u00A0";
constexpr const char* WordJoiner = "\u2060";

std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The items of the device that hold a write-only code, by number.
struct TCodeHolder {
    TObject* Item = nullptr;
    std::string Caption;
    std::string Code;
};

std::map<std::int32_t, TCodeHolder> CodeHolders(TVfcStorageAbstractClient& client, const TVfhNativeDevice* device)
{
    std::map<std::int32_t, TCodeHolder> holders;
    for (TObject* o : client.GetInstances(TVfhNativeDeviceItem::StaticClassInfo())) {
        auto* item = static_cast<TVfhNativeDeviceItem*>(o);
        if (item->Device != device) continue;
        const TVfcMetadataClass* meta = client.Catalogue().GetMetadata(o);
        TVfcMetadataAttribute* code = nullptr;
        if (!meta->TryGetAttributeByName("Code", code)) continue;
        TCodeHolder holder;
        holder.Item = o;
        holder.Code = code->ReadFor(&client, o).ToText(vfcTextDisplay);
        // As the list names it: the name where the item has one, else its caption.
        TVfcMetadataAttribute* name = nullptr;
        if (meta->TryGetAttributeByName("Name", name)) holder.Caption = Trimmed(name->ReadFor(&client, o).ToText(vfcTextDisplay));
        if (holder.Caption.empty()) holder.Caption = Trimmed(item->Caption);
        if (holder.Caption.empty()) holder.Caption = Trimmed(item->GetDefaultCaption(&client));
        holders.emplace(item->Id, std::move(holder));
    }
    return holders;
}

// "5 «Польз. 5»": the name the list gives the user, else the one the panel
// holds (`panelName`, a user the configuration lacks), else the number alone.
std::string UserText(const std::map<std::int32_t, TCodeHolder>& holders, std::int32_t id,
                     const std::string& panelName = {})
{
    const auto it = holders.find(id);
    std::string name = it != holders.end() ? it->second.Caption : std::string();
    if (name.empty()) name = Trimmed(panelName);
    std::string text = std::to_string(id);
    // The number and the name on one line.
    if (!name.empty()) text += NoBreakSpace + ("«" + name + "»");
    return text;
}

// "1.5": a firmware version as the panel reports it.
std::string FirmwareText(const TVfhPanelIdentity& panel)
{
    return std::to_string(panel.FirmwareVersion >> 8) + "." + std::to_string(panel.FirmwareVersion & 0xFF);
}

std::string Listed(const std::vector<std::string>& items, const char* separator = ", ")
{
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : separator) + item;
    return text;
}

// "1, 3, 5–9": record numbers, runs shortened.
std::string Numbers(const std::vector<std::uint32_t>& numbers)
{
    std::vector<std::string> runs;
    for (std::size_t i = 0; i < numbers.size();) {
        std::size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
        runs.push_back(j >= i + 2 ? std::to_string(numbers[i]) + "–" + std::to_string(numbers[j])
                                  : std::to_string(numbers[i]));
        if (j == i + 1) runs.push_back(std::to_string(numbers[j]));
        i = j + 1;
    }
    return Listed(runs);
}

// The fields by the names the window gives their tables, a table a line
// however many of its records changed (a panel reset at its keypad changes
// nearly all of them): "зона 3", "имена зон 1–5, 9", "клавиатура №2".
std::vector<std::string> NamedFields(const TVfhPanelLayout* layout, const std::vector<TVfhPanelChange>& changes)
{
    struct TTable {
        const TVfhPanelLayoutTable* Table = nullptr;
        std::vector<std::uint32_t> Records;
    };
    std::vector<TTable> tables;
    bool elsewhere = false;
    for (const TVfhPanelChange& change : changes) {
        const TVfhPanelLayoutTable* found = nullptr;
        if (layout)
            for (const TVfhPanelLayoutTable& table : layout->Tables)
                if (change.Unit.Offset >= table.Table.Offset && change.Unit.Offset < table.Table.End()) {
                    found = &table;
                    break;
                }
        if (!found) {
            elsewhere = true;
            continue;
        }
        auto it = std::find_if(tables.begin(), tables.end(), [&](const TTable& t) { return t.Table == found; });
        if (it == tables.end()) it = tables.insert(tables.end(), TTable{found, {}});
        const std::uint32_t n = (change.Unit.Offset - found->Table.Offset) / found->Table.RecordSize + 1;
        if (std::find(it->Records.begin(), it->Records.end(), n) == it->Records.end()) it->Records.push_back(n);
    }
    std::vector<std::string> named;
    for (TTable& t : tables) {
        const std::string& word = t.Records.size() == 1 ? t.Table->Words.One : t.Table->Words.Many;
        if (t.Table->Table.Count == 1) {
            if (std::find(named.begin(), named.end(), t.Table->Words.One) == named.end())
                named.push_back(t.Table->Words.One);
            continue;
        }
        std::sort(t.Records.begin(), t.Records.end());
        const bool sign = !word.empty() && word.ends_with("№");
        named.push_back(word + (sign ? "" : " ") + Numbers(t.Records));
    }
    if (elsewhere && std::find(named.begin(), named.end(), "настройки прибора") == named.end())
        named.push_back("настройки прибора");
    return named;
}

} // namespace

std::string VfhSoPanelText(const TVfhPanelIdentity& panel)
{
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

std::string VfhSoPanelWriteQuestion(TVfcStorageAbstractClient& client, const TVfhNativeDevice* device, bool opened)
{
    if (!VfhDeviceWriteAsks(device)) return {};
    const TVfhDeviceWriteNotes& notes = *VfhDeviceWriteNotes(device);
    const TVfhOriginMatch match = VfhConnectedPanelMatch(device);
    const std::map<std::int32_t, TCodeHolder> holders = CodeHolders(client, device);

    std::string text;
    if (match == vfhOriginOther)
        text = "Настройки получены из другого прибора (" + VfhSoPanelText(*VfhDeviceOrigin(device)) +
               "), подключён прибор (" + VfhSoPanelText(*VfhConnectedPanel(device)) + ").";
    else if (match == vfhOriginUnknown && !opened)
        text = "Новая конфигурация, подключён прибор (" + VfhSoPanelText(*VfhConnectedPanel(device)) + ").";
    else if (match == vfhOriginUnknown)
        text = "Неизвестно, из какого прибора получены настройки.";
    else if (!notes.PanelChanges.empty())
        text = "Конфигурация получена из подключённого прибора, но с тех пор прибор изменился.";
    else
        text = "Конфигурация получена из подключённого прибора.";

    // The same panel since updated: its firmware is no other panel's.
    if (match == vfhOriginSame && VfhDeviceOrigin(device)->FirmwareVersion != VfhConnectedPanel(device)->FirmwareVersion)
        text += "\nВерсия прошивки прибора изменилась: была " + FirmwareText(*VfhDeviceOrigin(device)) + ", стала " +
                FirmwareText(*VfhConnectedPanel(device)) + ".";
    // First what the panel changed itself since the configuration came from
    // it, and the write would undo.
    const TVfhPanelLayout* layout = VfhPanelLayoutOf(device->TypeId);
    if (!notes.PanelChanges.empty()) {
        std::vector<std::string> named;
        std::vector<std::uint32_t> usersNamed;
        for (const TVfhUserChange& change : notes.Users) {
            if (!change.ChangedOnPanel) continue;
            const std::string user = UserText(holders, std::int32_t(change.Record), change.Name);
            if (change.AddedOnPanel) named.push_back("пользователь " + user + " добавлен на приборе");
            else if (change.RemovedOnPanel) named.push_back("пользователь " + user + " удалён на приборе");
            else named.push_back("код пользователя " + user + " изменён на приборе");
            usersNamed.push_back(change.Record);
        }
        std::vector<TVfhPanelChange> others;
        // Users the notes above do not name: by their code where the panel
        // changed it, else as changed.
        std::map<std::uint32_t, bool> usersChanged;
        for (const TVfhPanelChange& change : notes.PanelChanges) {
            if (layout && layout->Users.Count != 0 && change.Unit.Offset >= layout->Users.Offset &&
                change.Unit.Offset < layout->Users.End()) {
                const std::uint32_t n = (change.Unit.Offset - layout->Users.Offset) / layout->Users.RecordSize + 1;
                // A user named above is named once.
                if (std::find(usersNamed.begin(), usersNamed.end(), n) != usersNamed.end()) continue;
                const bool code = std::any_of(layout->Hidden.begin(), layout->Hidden.end(), [&](const auto& hidden) {
                    if (hidden.first.Offset != layout->Users.Offset) return false;
                    const TVfhImageField field = layout->Users.Field(n, hidden.second);
                    return change.Unit.Offset < field.End() && field.Offset < change.Unit.End();
                });
                if (!change.ChangedHere) {
                    usersChanged[n] = usersChanged[n] || code;
                    continue;
                }
            }
            others.push_back(change);
        }
        for (const auto& [n, code] : usersChanged)
            named.push_back(code ? "код пользователя " + UserText(holders, std::int32_t(n)) + " изменён на приборе"
                                 : "пользователь " + UserText(holders, std::int32_t(n)) + " изменён на приборе");
        std::vector<TVfhPanelChange> both;
        std::erase_if(others, [&](const TVfhPanelChange& change) {
            if (!change.ChangedHere) return false;
            both.push_back(change);
            return true;
        });
        for (const std::string& item : NamedFields(layout, others)) named.push_back(item);
        text += "\nНа приборе изменено: " + Listed(named, "; ") + ".";
        if (!both.empty())
            text += "\nИзменено и на приборе, и в конфигурации: " + Listed(NamedFields(layout, both), "; ") + ".";
    }
    if (!notes.Replaced.empty())
        text += "\nВ подключённом приборе будут заменены устройства: " + Listed(NamedFields(layout, notes.Replaced), "; ") +
                ".";

    // In the order of the user list, not of the generation. A user the
    // panel keeps only with a code is left out where his code cannot go.
    std::vector<std::int32_t> lost;
    bool smsCode = false;
    for (std::int32_t id : notes.CodesNotCarried) {
        if (id == VfhSmsAccessCodeNote) smsCode = true;
        else if (std::find(lost.begin(), lost.end(), id) == lost.end()) lost.push_back(id);
    }
    std::sort(lost.begin(), lost.end());
    std::vector<std::string> blank, leftOut;
    std::vector<std::int32_t> named;
    for (std::int32_t id : lost) {
        const auto change = std::find_if(notes.Users.begin(), notes.Users.end(), [&](const TVfhUserChange& c) {
            return std::int32_t(c.Record) == id;
        });
        const bool out = change != notes.Users.end() && change->RemovedForCode;
        // A code written blank where the panel held none changes nothing there.
        const bool heldCode = change != notes.Users.end() && change->CodeHeld;
        if (out) leftOut.push_back(UserText(holders, id));
        else if (heldCode) blank.push_back(UserText(holders, id));
        if (out || heldCode) named.push_back(id);
    }
    // What else the write does to a user not named here is said below.
    lost = std::move(named);
    if (!blank.empty())
        text += "\nКоды пользователей не могут быть перенесены в подключённый прибор и будут записаны пустыми: " +
                Listed(blank) + ".";
    if (!leftOut.empty())
        text += "\nКоды пользователей не могут быть перенесены в подключённый прибор, а без кода прибор пользователя "
                "не хранит, поэтому будут удалены пользователи: " +
                Listed(leftOut) + ".\nЧтобы оставить их, ответьте «Нет» и введите им коды.";
    if (smsCode)
        text += "\nКод доступа по SMS не может быть перенесён в подключённый прибор и будет записан пустым.";

    if (match != vfhOriginSame) {
        std::vector<std::string> removed, cleared, set, added;
        for (const TVfhUserChange& change : notes.Users) {
            const auto id = std::int32_t(change.Record);
            // A code named as not carried is said once.
            if (std::find(lost.begin(), lost.end(), id) != lost.end()) continue;
            if (change.ChangedOnPanel) continue;
            if (change.Removed) {
                removed.push_back(UserText(holders, id, change.Name));
            } else if (change.CodeCleared) {
                cleared.push_back(UserText(holders, id, change.Name));
            } else if (change.CodeSet) {
                std::string user = UserText(holders, id);
                // A code the configuration gives a special user by default
                // is shown, not only as dots: the technician learns what
                // opens the panel now.
                const auto it = holders.find(id);
                if (change.Special && it != holders.end() && !it->second.Code.empty() &&
                    it->second.Code.find('*') == std::string::npos)
                    user += " — код " + it->second.Code;
                (change.CodeHeld ? set : added).push_back(std::move(user));
            }
        }
        if (!removed.empty())
            text += "\nВ подключённом приборе будут удалены пользователи: " + Listed(removed) + ".";
        if (!cleared.empty())
            text += "\nВ подключённом приборе будут удалены коды пользователей: " + Listed(cleared) + ".";
        if (!set.empty()) text += "\nВ подключённом приборе будут заменены коды пользователей: " + Listed(set) + ".";
        if (!added.empty()) text += "\nВ подключённом приборе будут заданы коды пользователей: " + Listed(added) + ".";
    }
    if (!notes.PanelChanges.empty())
        return text + "\nОставить изменения, сделанные на приборе?\n«Да» — оставить их (конфигурация примет их) и "
                      "записать остальное; «Нет» — записать конфигурацию поверх них; «Отмена» — ничего не записывать.";
    return text + "\nЗаписать настройки?";
}

} // namespace Vek
