#include "game/ChallengesSetup.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string_view>
#include <vector>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneService.h"
#include "engine/localization/Localization.h"
#include "engine/localization/LocalizedText.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "framework/animation/AnimationContent.h"
#include "framework/animation/ZentrovaAnimationHandler.h"
#include "framework/animation/ZentrovaAnimator.h"
#include "game/gameplay/GameManager.h"
#include "modules/challenge/CallBackReplace.h"
#include "modules/challenge/ChallengeCanvas.h"
#include "modules/challenge/ChallengeCompletedAnimationStages.h"
#include "modules/challenge/ChallengeCompletedText.h"
#include "modules/challenge/ChallengeEndGameEventManager.h"
#include "modules/challenge/ChallengeManager.h"
#include "modules/challenge/ChallengeSettings.h"
#include "modules/challenge/IChallengeGame.h"

namespace Zentrova::Torvella {

namespace {

using Engine::JsonReader;
using Framework::AnimationContent;
using Framework::ZentrovaAnimator;
using Gameplay::GameManager;
using namespace Module::Challenge;

constexpr const char* kManagerFile = "challenges/manager.json";

// The game's answers to what the challenges ask of it.
class ChallengeGameLink : public Engine::Component, public IChallengeGame {
public:
    bool ChallengesEnabled() const override {
        const GameManager* gm = GameManager::instance;
        return gm && gm->challengesEnabled;
    }
    bool RunInProgress() const override {
        const GameManager* gm = GameManager::instance;
        return gm && gm->gameStarted;
    }
    bool PresetMode() const override {
        const GameManager* gm = GameManager::instance;
        return gm && gm->gameMode != Gameplay::GameMode::Standard;
    }

protected:
    void Awake() override { Engine::Provide<IChallengeGame>(*this, this); }
};

void CheckKeys(const JsonReader& r, std::initializer_list<std::string_view> known) {
    if (!r.json().is_object()) r.FailHere("an object");
    for (const auto& [key, value] : r.json().items())
        if (std::find(known.begin(), known.end(), key) == known.end()) r.Fail(key, "a known key", "an unknown key");
}

// "Panel/Done/Title" below `root`; fails naming the path when it is not there.
Engine::GameObject* Resolve(const JsonReader& r, std::string_view key, const std::string& path,
                            Engine::GameObject& root) {
    Engine::Transform* t = &root.transform();
    size_t start = 0;
    while (t && !path.empty()) {
        const size_t slash = path.find('/', start);
        t = t->Find(
            std::string_view(path).substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    if (!t) r.Fail(key, "the path of an element of the screen", "\"" + path + "\", which is not there");
    return &t->gameObject();
}

template <class C>
C* ResolveComponent(const JsonReader& r, std::string_view key, Engine::GameObject& root, const char* what) {
    C* c = Resolve(r, key, r.String(key), root)->GetComponent<C>();
    if (!c) r.Fail(key, what, "an element without one");
    return c;
}

// The number labels: "{N}" of their term becomes the number of the challenge done, or
// of the next one.
template <class Callback>
void NumberLabels(const JsonReader& fields, std::string_view key, Engine::GameObject& root) {
    if (!fields.Has(key)) return;
    for (const JsonReader& p : fields.Array(key)) {
        Engine::GameObject* o = Resolve(p, "", p.AsString(), root);
        if (!o->GetComponent<Engine::LocalizedText>()) p.FailHere("the path of a text with a term");
        auto* replace = o->AddComponent<CallBackReplace>();
        replace->callbackList.push_back({"{N}", std::make_shared<Callback>()});
    }
}

// The completion screen (content/ui/challenge_complete.json) on the challenge canvas,
// and the chain link that shows it. Everything is read and checked before the screen
// joins the scene; a bad file leaves nothing behind.
void BuildEndScreen(Engine::Scene& scene, Engine::Transform& canvas, const std::string& file) {
    const nlohmann::json document = Engine::Content::Load(file);
    const JsonReader r(document, "content/" + file);
    CheckKeys(r, {"curves", "stage1", "stage2", "stage3", "delay_before_2", "delay_before_3", "fields", "animations",
                  "layout"});
    AnimationContent::CurveSet curves;
    if (r.Has("curves")) {
        const std::string curveFile = r.String("curves");
        curves = AnimationContent::ReadCurves(JsonReader(Engine::Content::Load(curveFile), "content/" + curveFile));
    }
    Engine::GameObject* root = Engine::UiBuilder::Build(r.Child("layout"), scene, &canvas);
    try {
        // Hidden before any animator joins it: its ends are worked out from the resting
        // layout, the first time the screen shows.
        root->SetActive(false);
        std::map<std::string, ZentrovaAnimator*, std::less<>> byId;
        std::vector<std::pair<ZentrovaAnimator*, JsonReader>> chains;
        for (const JsonReader& a : r.Array("animations")) {
            CheckKeys(a, {"path", "id", "entry", "startAnimations", "finishAnimations"});
            Engine::GameObject* target = Resolve(a, "path", a.String("path"), *root);
            const std::string id = a.String("id");
            if (byId.count(id)) a.Fail("id", "an id not used before in this screen", "\"" + id + "\"");
            byId[id] = target->AddComponent<ZentrovaAnimator>(
                AnimationContent::ReadEntry(a.Child("entry"), curves, target), id);
            chains.emplace_back(byId[id], a);
        }
        auto lookup = [&](const JsonReader& where) {
            auto found = byId.find(where.AsString());
            if (found == byId.end()) where.FailHere("the id of an animation of this screen");
            return found->second;
        };
        for (auto& [animator, a] : chains) {
            if (a.Has("startAnimations"))
                for (const JsonReader& id : a.Array("startAnimations"))
                    animator->animationWrapper->StartAnimations.emplace_back(lookup(id));
            if (a.Has("finishAnimations"))
                for (const JsonReader& id : a.Array("finishAnimations"))
                    animator->animationWrapper->FinishAnimations.emplace_back(lookup(id));
        }

        auto* stages = root->AddComponent<ChallengeCompletedAnimationStages>();
        auto stage = [&](std::string_view key) -> ZentrovaAnimator* {
            if (!r.Has(key)) return nullptr;
            auto found = byId.find(r.String(key));
            if (found == byId.end()) r.Fail(key, "the id of an animation of this screen", "\"" + r.String(key) + "\"");
            return found->second;
        };
        stages->stage1 = stage("stage1");
        stages->stage2 = stage("stage2");
        stages->stage3 = stage("stage3");
        stages->delay_before_2 = std::max(0.0f, r.Float("delay_before_2", stages->delay_before_2));
        stages->delay_before_3 = std::max(0.0f, r.Float("delay_before_3", stages->delay_before_3));

        auto* texts = root->AddComponent<ChallengeCompletedText>();
        static const nlohmann::json kNone = nlohmann::json::object();
        const JsonReader fields = r.Has("fields") ? r.Child("fields") : JsonReader(kNone, r.file(), "/fields");
        CheckKeys(fields, {"completedChallengeText", "descriptionCompletedText", "newChallengeText",
                           "descriptionNewText", "textReward", "completedNumber", "newNumber"});
        if (fields.Has("completedChallengeText"))
            texts->completedChallengeText =
                ResolveComponent<Engine::LocalizedText>(fields, "completedChallengeText", *root, "a text with a term");
        if (fields.Has("newChallengeText"))
            texts->newChallengeText =
                ResolveComponent<Engine::LocalizedText>(fields, "newChallengeText", *root, "a text with a term");
        if (fields.Has("descriptionCompletedText"))
            texts->descriptionCompletedText =
                ResolveComponent<Engine::Text>(fields, "descriptionCompletedText", *root, "a text");
        if (fields.Has("descriptionNewText"))
            texts->descriptionNewText = ResolveComponent<Engine::Text>(fields, "descriptionNewText", *root, "a text");
        if (fields.Has("textReward"))
            texts->textReward = ResolveComponent<Engine::Text>(fields, "textReward", *root, "a text");
        NumberLabels<LocalizationCompletedChallenge>(fields, "completedNumber", *root);
        NumberLabels<LocalizationNewChallenge>(fields, "newNumber", *root);
    } catch (...) {
        scene.Destroy(root);
        throw;
    }
    Engine::GameObject* link = scene.CreateObject("ChallengeEndGameEventManager");
    link->AddComponent<ChallengeEndGameEventManager>()->endScreen = root;
}

}  // namespace

void BuildChallenges(Engine::Scene& scene) {
    nlohmann::json document;
    std::optional<JsonReader> r;
    try {
        document = Engine::Content::Load(kManagerFile);
        r.emplace(document, std::string("content/") + kManagerFile);
        CheckKeys(*r, {"settings", "localization", "useLocalization", "allowChallengeTesting", "challengeIndex",
                       "challengeIteration", "canvas", "endScreen"});
    } catch (const Engine::ContentError& e) {
        Engine::Log::Error(std::string("Challenges not built: ") + e.what());
        return;
    }
    std::shared_ptr<ChallengeSettings> settings;
    try {
        settings = ChallengeSettings::Load(r->String("settings", ChallengeSettings::kDefaultFile));
    } catch (const Engine::ContentError& e) {
        Engine::Log::Error(e.what());
    }
    if (r->Has("localization")) Engine::Localization::Main().LoadFile(r->String("localization"));

    Engine::GameObject* managerObject = scene.CreateObject("ChallengeManager");
    managerObject->AddComponent<ChallengeGameLink>();
    auto* manager = managerObject->AddComponent<ChallengeManager>(settings);
    try {
        manager->useLocalization = r->Bool("useLocalization", manager->useLocalization);
        manager->allowChallengeTesting = r->Bool("allowChallengeTesting", manager->allowChallengeTesting);
        manager->challengeIndex = r->Int("challengeIndex", manager->challengeIndex);
        manager->challengeIteration = r->Int("challengeIteration", manager->challengeIteration);
    } catch (const Engine::ContentError& e) {
        Engine::Log::Error(e.what());
    }

    if (!r->Has("endScreen")) return;
    try {
        if (!Framework::ZentrovaAnimationHandler::InstanceExists())
            scene.CreateObject("ZentrovaAnimationHandler")->AddComponent<Framework::ZentrovaAnimationHandler>();
        Engine::GameObject* canvas = r->Has("canvas") ? Engine::UiBuilder::Build(r->Child("canvas"), scene) : nullptr;
        if (!canvas) r->Fail("canvas", "the challenge canvas", "none");
        canvas->AddComponent<ChallengeCanvas>();
        BuildEndScreen(scene, canvas->transform(), r->String("endScreen"));
    } catch (const Engine::ContentError& e) {
        Engine::Log::Error(std::string("Challenge end screen not built: ") + e.what());
    }
}

}  // namespace Zentrova::Torvella
