// The content loaders that read a JSON value on their own (no scene needed): the first
// byte picks one, the rest is its file. Each must load or fail with a ContentError
// naming the file; nothing else may escape.
#include "engine/anim/AnimatorController.h"
#include "engine/audio/SoundContentLoader.h"
#include "engine/core/Content.h"
#include "engine/core/Curve.h"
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

void Load(uint8_t which, const nlohmann::json& j) {
    const JsonReader r(j, kFile);
    switch (which % 13) {
        case 0:
            (void)Engine::Material::FromJson(j, kFile);
            break;
        case 1:
            (void)Engine::Gradient::FromJson(j, kFile);
            break;
        case 2:
            (void)Engine::AnimatorController::FromJson(j, kFile);
            break;
        case 3:
            (void)Engine::AuthoredTween::FromJson(j, kFile);
            break;
        case 4: {
            Engine::SoundContent sounds;
            Engine::SoundContentLoader::Parse(j, kFile, sounds);
            break;
        }
        case 5: {
            Engine::Localization words;
            words.LoadJson(j, kFile);
            break;
        }
        case 6:
            (void)Zentrova::Framework::Stats::StatsData::FromJson(r);
            break;
        case 7:
            (void)Zentrova::Framework::Rewards::Reward::FromJson(r);
            break;
        case 8:
            (void)Zentrova::Framework::Inventory::Price::PriceItem::FromJson(r);
            break;
        case 9:
            (void)Zentrova::Framework::AnimationContent::ReadCurves(r);
            break;
        case 10:
            (void)Zentrova::Torvella::Level::LevelSettings::FromJson(r);
            break;
        case 11:
            (void)Zentrova::Torvella::Level::LevelData::FromJson(r, "fuzz");
            break;
        default:
            (void)Zentrova::Torvella::Themes::Theme::FromJson(r);
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Fuzz::QuietLog(), true);
    (void)quiet;
    Fuzz::Input in(data, size);
    const uint8_t which = in.Byte();
    auto j = Fuzz::ParseContent(in.Rest());
    if (!j) return 0;
    Fuzz::Read([&] { Load(which, *j); });
    return 0;
}
