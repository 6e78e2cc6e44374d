#pragma once
// The words a write's question names the panels' tables by, each once: a
// word for one record, one for several and the gender of what is said of a
// record ("добавлена", "удалён"). Every family's layout takes its tables'
// words from here, so that a table of the same kind reads the same in every
// family. A word ending in "№" is followed by the record's number. Field
// gives a record's field its name in the window and how its values show.
#include <string>
#include <utility>

#include "Native/Conventional/Application/DeviceImages.h"

namespace Vek::VfhLayoutWords {

// A record's field as the window names it, and how the question shows its
// values.
inline TVfhLayoutField Field(const TVfhImageField& field, std::string name, TVfhFieldShow show = TVfhFieldShow::None,
                             std::string unit = {})
{
    return {field, std::move(name), show, std::move(unit)};
}

using enum TVfhWordGender;

// Settings kept in one record (plural nouns: said of as feminine).
inline const TVfhTableWords PanelSettings{"настройки прибора", "настройки прибора", Feminine};
inline const TVfhTableWords Communication{"настройки связи", "настройки связи", Feminine};
inline const TVfhTableWords EthernetSettings{"настройки Ethernet", "настройки Ethernet", Feminine};
inline const TVfhTableWords GsmSettings{"настройки GSM", "настройки GSM", Feminine};
inline const TVfhTableWords LineSettings{"настройки телефонной линии", "настройки телефонной линии", Feminine};
inline const TVfhTableWords GprsSettings{"настройки GPRS", "настройки GPRS", Feminine};
inline const TVfhTableWords ChannelSettings{"настройки каналов связи", "настройки каналов связи", Feminine};
inline const TVfhTableWords SmsSettings{"настройки SMS", "настройки SMS", Feminine};
inline const TVfhTableWords SmsNumberSettings{"настройки номера SMS", "настройки номеров SMS", Feminine};
inline const TVfhTableWords UserPhoneSettings{"настройки телефона пользователя", "настройки телефонов пользователей",
                                              Feminine};
inline const TVfhTableWords GsmNumberSettings{"настройки телефонных номеров", "настройки телефонных номеров", Feminine};
inline const TVfhTableWords DeliverySettings{"настройки доставки событий", "настройки доставки событий", Feminine};
inline const TVfhTableWords SimSettings{"настройки SIM", "настройки SIM", Feminine};
// A panel whose users' SMS rights are a table of their own.
inline const TVfhTableWords UserSmsRights{"права SMS пользователя", "права SMS пользователей", Feminine};
inline const TVfhTableWords SmsAccessCode{"код доступа по SMS", "код доступа по SMS", Masculine};
// A panel whose groups share one record.
inline const TVfhTableWords GroupSettings{"разделы", "разделы", Masculine};

// The panel's items.
inline const TVfhTableWords Zone{"зона", "зоны", Feminine};
inline const TVfhTableWords Group{"раздел", "разделы", Masculine};
inline const TVfhTableWords Output{"выход", "выходы", Masculine};
inline const TVfhTableWords User{"пользователь", "пользователи", Masculine};
inline const TVfhTableWords ZoneName{"имя зоны", "имена зон", Neuter};
inline const TVfhTableWords GroupName{"имя раздела", "имена разделов", Neuter};
inline const TVfhTableWords OutputName{"имя выхода", "имена выходов", Neuter};
inline const TVfhTableWords UserName{"имя пользователя", "имена пользователей", Neuter};

// Phone numbers.
inline const TVfhTableWords GsmNumber{"телефонный номер", "телефонные номера", Masculine};
inline const TVfhTableWords LineNumber{"номер телефонной линии", "номера телефонной линии", Masculine};
inline const TVfhTableWords SmsNumber{"номер SMS", "номера SMS", Masculine};
inline const TVfhTableWords CallbackNumber{"номер обратного звонка", "номера обратного звонка", Masculine};
inline const TVfhTableWords UserPhone{"телефон пользователя", "телефоны пользователей", Masculine};
inline const TVfhTableWords GprsServer{"сервер GPRS", "серверы GPRS", Masculine};

// Modules, by their slot's number.
inline const TVfhTableWords Keypad{"клавиатура №", "клавиатуры №", Feminine};
inline const TVfhTableWords RelayModule{"модуль реле №", "модули реле №", Masculine};
inline const TVfhTableWords OutputModule{"модуль выходов №", "модули выходов №", Masculine};
inline const TVfhTableWords WiredZoneModule{"модуль проводных зон №", "модули проводных зон №", Masculine};
inline const TVfhTableWords RadioZoneModule{"модуль радиозон №", "модули радиозон №", Masculine};
inline const TVfhTableWords RadioExpander{"радиорасширитель №", "радиорасширители №", Masculine};
inline const TVfhTableWords GsmModuleSlot{"модуль GSM/GPRS №", "модули GSM/GPRS №", Masculine};
inline const TVfhTableWords EthernetModuleSlot{"модуль Ethernet №", "модули Ethernet №", Masculine};
// A panel with room for one.
inline const TVfhTableWords GsmModule{"модуль GSM/GPRS", "модуль GSM/GPRS", Masculine};
inline const TVfhTableWords EthernetModule{"модуль Ethernet", "модуль Ethernet", Masculine};
inline const TVfhTableWords RadioZoneModuleZones{"зоны модуля радиозон №", "зоны модулей радиозон №", Feminine};
inline const TVfhTableWords RadioExpanderZones{"зоны радиорасширителя №", "зоны радиорасширителей №", Feminine};

// Radio devices.
inline const TVfhTableWords RadioDevice{"радиоустройство", "радиоустройства", Neuter};
inline const TVfhTableWords KeyFob{"брелок", "брелоки", Masculine};
inline const TVfhTableWords ZoneSensor{"датчик зоны", "датчики зон", Masculine};
inline const TVfhTableWords SensorWithOutputs{"датчик с выходами", "датчики с выходами", Masculine};
inline const TVfhTableWords RelayTable{"таблица реле", "таблица реле", Feminine};

} // namespace Vek::VfhLayoutWords
