// The content loaders that read a JSON value on their own (no scene needed): the first
// byte picks one, the rest is its file. Each loads or collects its content errors, each
// naming the file; nothing may escape.
#include "engine/anim/AnimatorController.h"
#include "engine/audio/SoundContentLoader.h"
#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/Curve.h"
#include "engine/core/Fields.h"
#include "engine/localization/Localization.h"
#include "engine/render/Gradient.h"
#include "engine/render/Material.h"
#include "engine/tween/AuthoredTween.h"
#include "framework/animation/AnimationContent.h"
#include "framework/inventory/PriceItem.h"
#include "framework/rewards/Reward.h"
#include "framework/stats/StatsData.h"
#include "fuzz/JsonInput.h"
#include "game/level/LevelData.h"
#include "game/level/LevelSettings.h"
#include "game/themes/Theme.h"

namespace {

using Engine::JsonReader;
using Fuzz::kFile;

// Content errors leave in two ways: collected in a list that CheckLines tests here, or thrown as a
// ContentError, which the caller's Fuzz::Read tests.
void Load(uint8_t which, const nlohmann::json& j) {
    const JsonReader r(j, kFile);
    Engine::ContentErrors errors;
    // Cases 0 to 11 are listed and the default takes 12: byte 25 gives 25 % 13 = 12, the Theme,
    // and byte 13 gives 0, the Material. A loader added as a new case needs the divisor raised
    // too, or an existing case becomes unreachable or the new one never runs.
    switch (which % 13) {
        case 0:
            (void)Engine::Material::FromJson(r, errors);
            break;
        case 1:
            (void)Engine::ReadValue<Engine::Gradient>(r, Engine::FieldContext{errors});
            break;
        case 2:
            (void)Engine::AnimatorController::FromJson(r, errors);
            break;
        case 3:
            (void)Engine::AuthoredTween::FromJson(r, errors);
            break;
        case 4: {
            Engine::SoundContent sounds;
            // This loader takes the raw JSON and the file name instead of the reader, and keeps
            // its lines in its own result, so they are checked here; the shared list stays empty
            // in this case.
            Engine::SoundContentLoader::Parse(j, kFile, sounds);
            Fuzz::CheckLines(sounds.errors);
            break;
        }
        case 5: {
            Engine::Localization words;
            words.LoadJson(r, errors);
            break;
        }
        case 6:
            (void)Zentrova::Framework::Stats::StatsData::FromJson(r, errors);
            break;
        case 7:
            (void)Zentrova::Framework::Rewards::Reward::FromJson(r, errors);
            break;
        case 8:
            (void)Zentrova::Framework::Inventory::Price::PriceItem::FromJson(r, errors);
            break;
        case 9:
            (void)Zentrova::Framework::AnimationContent::ReadCurves(r, errors);
            break;
        case 10:
            (void)Zentrova::Torvella::Level::LevelSettings::FromJson(r, errors);
            break;
        case 11:
            (void)Zentrova::Torvella::Level::LevelData::FromJson(r, "fuzz", errors);
            break;
        default:
            (void)Zentrova::Torvella::Themes::Theme::FromJson(r, errors);
            break;
    }
    // Reached after every case that returns normally; a loader that throws skips it.
    Fuzz::CheckLines(errors);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Fuzz::QuietLog(), true);
    (void)quiet;
    Fuzz::Input in(data, size);
    // The selector must be taken before Rest, which hands over what is left: the input "\x02{}"
    // picks loader 2 and parses "{}".
    const uint8_t which = in.Byte();
    auto j = Fuzz::ParseContent(in.Rest());
    if (!j) return 0;
    Fuzz::Read([&] { Load(which, *j); });
    return 0;
}
