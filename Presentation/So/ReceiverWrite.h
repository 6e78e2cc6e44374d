#pragma once
// A receiver's write over what it holds (unit
// Vek.Hardware.Presentation.So.ReceiverWrite). A receiver's accounts and
// network settings are its own working data, and its write makes the
// receiver hold what the configuration holds: accounts the configuration
// lacks are deleted, its address and ports take the configuration's values.
// A pane that holds nothing read from the connected receiver (a new one, a
// file, a connection to another receiver) would send a new pane's blanks,
// so its write first says what the receiver will lose and take, and asks
// with "Нет" the default; "Вычитать" first keeps what the receiver holds.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Vek {

class TObject;
class TVfcStorageAbstractClient;
class TVfhReceiverKept;
class TVfhSoCaDevicePane;
class TVpsDialogConfirmation;

class TVfhSoReceiverWriteGuard {
public:
    static constexpr const char* SNotRead =
        "Настройки приемника не вычитаны: запись заменит то, что хранит приемник, значениями этой конфигурации.";
    static constexpr const char* SKeepAdvice =
        "Чтобы сохранить настройки приемника, ответьте \"Нет\" и вычитайте их (\"Вычитать\").";
    static constexpr const char* SQuestion = "Записать конфигурацию в приемник?";
    // The status after "Нет".
    static constexpr const char* SCancelled = "Запись отменена: ничего не записано";
    // The status after an answer that came once the line had dropped.
    static constexpr const char* SLost = "Соединение с устройством потеряно: ничего не записано";

    explicit TVfhSoReceiverWriteGuard(TVfhSoCaDevicePane& pane);
    ~TVfhSoReceiverWriteGuard();
    TVfhSoReceiverWriteGuard(const TVfhSoReceiverWriteGuard&) = delete;
    TVfhSoReceiverWriteGuard& operator=(const TVfhSoReceiverWriteGuard&) = delete;

    // Whether the write may go now: the pane holds what the connected
    // receiver holds, or the user has just agreed. Otherwise the question
    // is asked, naming what the write does (the lines `consequences` gives),
    // and false is returned; "Да" runs the pane's write again.
    bool Allows(const std::function<std::string()>& consequences);
    // A job on the receiver ended: a connection's end leaves what the next
    // receiver holds unknown; a read or write that succeeded makes the
    // configuration what this one holds, but for the values a write left
    // out (a new pane's blanks): only a read brings those.
    void JobEnded(bool connection, bool read, bool write, bool succeeded);
    // The receiver holds what the configuration holds: a write asks nothing.
    bool Known() const noexcept { return FKnown; }
    // The configuration holds what a read of the connected receiver brought:
    // a blank in it is the receiver's own value, sent back as it is. Until
    // then a write leaves a new pane's blanks out, the first and every next.
    bool HoldsRead() const noexcept { return FRead; }
    // The question's text, while it is asked.
    std::string Asked() const;

    // An attribute the question shows; an address is the receivers' IPv4
    // number, shown dotted. A caption given replaces the attribute's where
    // two lines would name different settings alike. A masked value (a
    // password) is shown as its editor shows it, by dots.
    struct TShown {
        std::string_view Name;
        bool Address = false;
        std::string_view Caption = {};
        bool Masked = false;
    };
    // "• <caption>: <value>, <caption>: <value>" of the instance's
    // attributes, as its cards show them: a flag "Да" or "Нет", an
    // enumeration its caption, an empty value "—".
    static std::string ValuesLine(TVfcStorageAbstractClient& client, TObject* instance,
                                  const std::vector<TShown>& attributes);
    // The line of the settings the write leaves as the receiver holds them
    // (TVfhReceiverKept), none when it sends everything.
    static constexpr const char* SKept = "Останутся как в приемнике (в конфигурации не заданы): ";
    static std::string KeptLine(const TVfhReceiverKept& kept);

private:
    void Answered(TVpsDialogConfirmation* dialog, std::uint8_t answer);

    TVfhSoCaDevicePane& FPane;
    bool FKnown = false;
    bool FRead = false;
    bool FAgreed = false;
    std::unique_ptr<TVpsDialogConfirmation> FQuestion;
};

} // namespace Vek
