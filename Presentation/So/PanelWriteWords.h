#pragma once
// The Russian a write's question is written in (PanelWriteQuestions.h): what
// is said of a record by the gender of its table's word, and records by
// their numbers, runs of them shortened.
#include <cstdint>
#include <string>
#include <vector>

#include "Native/Conventional/Application/DeviceImages.h"

namespace Vek::VfhSoWriteQuestion {

// Glue that keeps a number and its name on one line.
inline constexpr const char* NoBreakSpace = "\u00A0";

std::string Trimmed(const std::string& text);
// «text»
std::string Quoted(const std::string& text);
// A sentence's first word with its capital: the tables' words are Russian
// ("пользователь" -> "Пользователь").
std::string Capitalized(std::string text);
std::string Listed(const std::vector<std::string>& items, const char* separator = ", ");

// What is said of a record, by the gender of its table's word, and of several.
struct TForms {
    const char* Masculine;
    const char* Feminine;
    const char* Neuter;
    const char* Many;
    const char* Of(TVfhWordGender gender, bool many) const
    {
        if (many) return Many;
        return gender == TVfhWordGender::Feminine ? Feminine : gender == TVfhWordGender::Neuter ? Neuter : Masculine;
    }
};
inline constexpr TForms Added{"добавлен", "добавлена", "добавлено", "добавлены"};
inline constexpr TForms Removed{"удалён", "удалена", "удалено", "удалены"};
inline constexpr TForms Replaced{"заменён", "заменена", "заменено", "заменены"};
inline constexpr TForms Changed{"изменён", "изменена", "изменено", "изменены"};
inline constexpr TForms Overwritten{"перезаписан", "перезаписана", "перезаписано", "перезаписаны"};
inline constexpr TForms Will{"будет", "будет", "будет", "будут"};
inline constexpr TForms His{"его", "её", "его", "их"};

// A record in a question: its number in the configuration (1..Count), its
// number on the panel where a move gave it another (0: the same), for a
// user his name, and what follows it ("— код 1234").
struct TNumbered {
    std::uint32_t Number = 0;
    std::string Name = {};
    std::string After = {};
    std::uint32_t Panel = 0;
};

// "1 «Иванов», 3, 10–40, 4 (теперь 3)": numbers in order, a run of three or
// more shortened (its names left out), each other one with its name on the
// same line; a moved record by its number on the panel, then the one it has
// now.
std::string Numbers(std::vector<TNumbered> records);

// Runs of three or more consecutive numbers (a number may repeat: a table
// the image holds twice), as [first, last] positions in the sorted
// `numbers`; the numbers between runs stand alone.
std::vector<std::pair<std::size_t, std::size_t>> Runs(const std::vector<std::uint32_t>& numbers);

} // namespace Vek::VfhSoWriteQuestion
