/*
 * Runs arbitrary bytes through both parser entry points, with late-bound and with strict
 * variables, and evaluates whatever parses against one zone. The storage, client and variables are
 * built on the first call and shared by later inputs. Parser errors are the expected outcome and
 * are swallowed; any other exception leaves the entry point.
 */
#include "Frameworks/Core/Scripting/Parsers/Parser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Registration.h"
#include "Testing/ScriptModel.h"
#include "Testing/FuzzEntry.h"

// Filter and column texts come from users and stored files: any bytes must
// parse or fail with a parser error, never crash, hang or exhaust the stack,
// and whatever parses must evaluate.
namespace {

struct TWorld {
    // Client is constructed from Store, so Store has to be declared first.
    Vek::TVfcStorage Store{Vek::Testing::MakeScriptCatalogue()};
    Vek::TVfcStorageClient Client{Store};
    Vek::TVfcScriptVariableList Variables;
    Vek::Testing::TScZone* Zone = nullptr;

    TWorld()
    {
        Vek::RegisterCore();
        Vek::VfcInTransaction(Client, [&] {
            auto* device = Client.AddInstance(Vek::Testing::MakeDevice("Север", 1));
            Zone = Client.AddInstance(Vek::Testing::MakeZone("Вход", 144, device));
            Client.AddInstance(Vek::Testing::MakeZone<Vek::Testing::TScRadioZone>("Окно", 7, device));
        });
        // One plain value and one instance, so that strict parsing can bind both sorts and read
        // attributes from the zone while it parses.
        Variables.SetValue("AlarmZoneNumber", Vek::TVfcDataAccessorOrdinal32S::FromValue(144));
        Variables.SetValue("Zone", Vek::TVfcDataAccessorInstance::FromValue(Zone));
    }
};

} // namespace

VEK_FUZZ_ENTRY(Parser_fuzz)(const std::uint8_t* data, std::size_t size)
{
    static TWorld world;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Vek::ClassInfo* zone = &Vek::Testing::TScZone::StaticClassInfo();
    for (bool strict : {false, true}) {
        try {
            if (auto p = Vek::TVfcScriptParser::ParsePredicate(text, zone, &world.Client, &world.Variables, strict))
                p->Evaluate(&world.Client, world.Zone);
        } catch (const Vek::EVfcScriptParser&) {
        }
        // A separate try, because a text can fail as a predicate and still be an expression: "1"
        // has no comparison but parses here.
        try {
            if (auto e = Vek::TVfcScriptParser::ParseExpression(text, zone, &world.Client, &world.Variables, strict))
                e->Evaluate(&world.Client, world.Zone);
        } catch (const Vek::EVfcScriptParser&) {
        }
    }
    // Checks that IsBlank and the parser agree: a blank text has to give a null predicate.
    if (Vek::TVfcScriptLexicalParser::IsBlank(text)) {
        if (Vek::TVfcScriptParser::ParsePredicate(text, zone, &world.Client, nullptr, false)) std::abort();
    }
    return 0;
}
