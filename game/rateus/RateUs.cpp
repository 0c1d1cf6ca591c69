/*
 * Counts runs down to a rating question and keeps the count and the answer in the settings store.
 * Each OnRateRequest takes one off; at zero the translated question goes to the IRateQuestion
 * service, if there is one, and the answer comes back through a callback. Yes and No both end the
 * questions, Later keeps them on, and Yes also opens the store page.
 */
#include "game/rateus/RateUs.h"

#include "engine/core/Log.h"
#include "engine/core/SafeMath.h"
#include "engine/localization/Localization.h"
#include "engine/platform/Platform.h"
#include "engine/storage/Settings.h"
#include "engine/storage/Storage.h"

namespace Zentrova::Torvella::RateUs {

namespace {
Engine::Settings& Store() {
    return Engine::Storage::Current().Settings();
}
std::string Word(std::string_view term) {
    return Engine::Localization::Main().Translate(term);
}
}  // namespace

void RateUs::Awake() {
    Engine::Provide<RateUs>(*this, this);
    Engine::Provide<Gameplay::IRating>(*this, this);
    Engine::Provide<Zentrova::Framework::Menu::IStorePage>(*this, this);
}

void RateUs::Start() {
    Load();
}

// Called from Start and from each request, so a request that comes before Start still counts from
// the stored value; later calls do nothing.
void RateUs::Load() {
    if (loaded_) return;
    loaded_ = true;
    requestCount = Store().GetInt(RequestCountKey, MinimumRuns);
    requestEnabled = Store().GetInt(EnabledKey, 1) != 0;
}

void RateUs::OnRateRequest() {
    Load();
    // Once the questions are off, the count keeps falling below zero and is saved each time, hence
    // the SafeMath subtraction.
    requestCount = Engine::SafeMath::Sub(requestCount, 1);
    Store().SetInt(RequestCountKey, requestCount);
    if (requestCount > 0 || !requestEnabled) return;
    // The next question comes after the interval; the store keeps 0 until the next run,
    // so a restart now asks again after one more run.
    requestCount = IntervalRuns;
    PrepareQuestion();
}

void RateUs::PrepareQuestion() {
    ++prepared_;
    const std::string title = Word("Rate us");
    const std::string message = Word("Do you want to rate us");
    answerString = {Word("Yes"), Word("No"), Word("Later")};
    IRateQuestion* question = Engine::FindService<IRateQuestion>();
    if (!question) {
        Engine::Log::Info("RateUs: the rating question is ready; there is no dialog to ask it");
        return;
    }
    // The answer may come after this component is gone; the weak reference then drops it.
    Engine::Weak<RateUs> self(this);
    question->Ask(title, message, answerString, [self](const std::string& answer) {
        if (RateUs* r = self.Get()) r->OnRequestAnswer(answer);
    });
}

void RateUs::OnRequestAnswer(const std::string& answer) {
    // Compares with the words that were shown, so a change of language while the question is open
    // does not matter.
    const std::vector<std::string> answers =
        answerString.size() == 3 ? answerString : std::vector<std::string>{Word("Yes"), Word("No"), Word("Later")};
    const bool yes = answer == answers[0];
    if (yes || answer == answers[1]) {
        requestEnabled = false;
    } else if (answer == answers[2]) {
        requestEnabled = true;
    } else {
        // An unknown answer changes and stores nothing.
        return;
    }
    Store().SetInt(EnabledKey, requestEnabled ? 1 : 0);
    if (yes) OpenStorePage();
}

void RateUs::OpenStorePage() {
    if (storeUrl.empty()) {
        Engine::Log::Info("RateUs: no store page is configured for this game");
        return;
    }
    Engine::Platform* platform = Engine::FindService<Engine::Platform>();
    if (!platform || !platform->OpenUrl(storeUrl))
        Engine::Log::Warning("RateUs: the store page could not be opened: " + storeUrl);
}

}  // namespace Zentrova::Torvella::RateUs
