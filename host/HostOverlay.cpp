/*
 * Shows the desktop host's page requests one at a time and reports back how each was left. Update
 * takes a request from the host when no page is up, and Show builds the page tree on first use,
 * then reuses it. Button taps go to Close, and Choose reaches the same place after checking that
 * the choice fits the page. current_ is the state they share: it is set from Show until Close, and
 * keys are blocked for that same span.
 */
#include "host/HostOverlay.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"

namespace {

// The host's own pages: they stand in for the ad network and the publisher's web page,
// so they are drawn by the host and not authored with the game's screens.
const char* kLayout = R"({
  "name": "DesktopHostPages", "canvas": {"sortingOrder": 1000},
  "children": [
    {"name": "Backdrop", "rect": {"stretch": 0}, "image": {"color": "#0A0E18EE"}},
    {"name": "VideoPage", "rect": {"stretch": 0}, "active": false, "children": [
      {"name": "Panel", "rect": {"size": [920, 1260]},
       "image": {"color": "#161D2E", "radius": 56, "shadow": {"color": "#00000080", "offset": [0, -18], "blur": 48}},
       "children": [
         {"name": "Badge", "rect": {"preset": "TopCenter", "position": [0, -70], "size": [820, 64]},
          "text": {"text": "DESKTOP HOST  ·  REWARDED VIDEO", "size": 32, "color": "#8FA3C8", "wrap": false}},
         {"name": "Screen", "rect": {"position": [0, 180], "size": [820, 560]},
          "image": {"color": "#2B3B63", "radius": 28, "outline": {"width": 4, "color": "#3F5488"}},
          "children": [
            {"name": "Play", "rect": {"position": [0, 90], "size": [150, 150]},
             "image": {"color": "#FFFFFF33", "radius": 75}},
            {"name": "Title", "rect": {"position": [0, -60], "size": [760, 90]},
             "text": {"text": "Your video ad here", "size": 60, "color": "#FFFFFF", "wrap": false}},
            {"name": "Sub", "rect": {"position": [0, -140], "size": [760, 60]},
             "text": {"text": "Played by the desktop stand-in for the ads SDK", "size": 32, "color": "#A9B6D3"}},
            {"name": "Bar", "rect": {"preset": "BottomCenter", "position": [0, 40], "size": [740, 22]},
             "image": {"color": "#1B2540", "radius": 11},
             "children": [
               {"name": "Fill", "rect": {"stretch": 0},
                "image": {"color": "#3DDC97", "radius": 11, "raycastTarget": false,
                          "fill": {"method": "Horizontal", "amount": 0}}}]}]},
         {"name": "Seconds", "rect": {"position": [0, -170], "size": [820, 70]},
          "text": {"text": "", "size": 42, "color": "#C9D3EA", "wrap": false}},
         {"name": "Watched", "rect": {"preset": "BottomCenter", "position": [0, 250], "size": [660, 150]},
          "image": {"color": "#3DDC97", "radius": 75, "shadow": {"color": "#0E2A1E66", "offset": [0, -10], "blur": 22}},
          "button": {"interactable": false},
          "children": [{"name": "Label", "rect": {"stretch": 0},
                        "text": {"text": "Watched", "size": 62, "color": "#0E2A1E", "wrap": false}}]},
         {"name": "CloseEarly", "rect": {"preset": "BottomCenter", "position": [0, 80], "size": [660, 120]},
          "image": {"color": "#2A3550", "radius": 60}, "button": {},
          "children": [{"name": "Label", "rect": {"stretch": 0},
                        "text": {"text": "Close early", "size": 48, "color": "#C9D3EA", "wrap": false}}]}]}]},
    {"name": "InterstitialPage", "rect": {"stretch": 0}, "active": false, "children": [
      {"name": "Panel", "rect": {"size": [920, 1160]},
       "image": {"color": "#FFF6E8", "radius": 56, "shadow": {"color": "#00000080", "offset": [0, -18], "blur": 48}},
       "children": [
         {"name": "Badge", "rect": {"preset": "TopCenter", "position": [0, -70], "size": [820, 64]},
          "text": {"text": "DESKTOP HOST  ·  INTERSTITIAL", "size": 32, "color": "#B08A5A", "wrap": false}},
         {"name": "Art", "rect": {"position": [0, 120], "size": [820, 600]},
          "image": {"color": "#FFB86B", "radius": 36},
          "children": [
            {"name": "Title", "rect": {"position": [0, 40], "size": [760, 110]},
             "text": {"text": "Take a breather", "size": 76, "color": "#5A2E00", "wrap": false}},
            {"name": "Sub", "rect": {"position": [0, -60], "size": [760, 60]},
             "text": {"text": "An interstitial from the desktop host", "size": 34, "color": "#7A4A1A"}}]},
         {"name": "Close", "rect": {"preset": "BottomCenter", "position": [0, 80], "size": [560, 140]},
          "image": {"color": "#5A2E00", "radius": 70}, "button": {},
          "children": [{"name": "Label", "rect": {"stretch": 0},
                        "text": {"text": "Close", "size": 56, "color": "#FFF6E8", "wrap": false}}]}]}]},
    {"name": "PrivacyPage", "rect": {"stretch": 0}, "active": false, "children": [
      {"name": "Panel", "rect": {"size": [940, 1400]},
       "image": {"color": "#FFFFFF", "radius": 48, "shadow": {"color": "#00000080", "offset": [0, -18], "blur": 48}},
       "children": [
         {"name": "Title", "rect": {"preset": "TopCenter", "position": [0, -90], "size": [840, 100]},
          "text": {"text": "Privacy policy", "size": 68, "color": "#1E2A44", "wrap": false}},
         {"name": "Body", "rect": {"position": [0, 60], "size": [820, 900]},
          "text": {"text": "This page stands in for the publisher's privacy policy, which the phone's host opens in its own web view.\n\nOn the desktop nothing is collected and nothing leaves this machine: the host answers the game's ad commands itself.",
                   "size": 40, "color": "#4A5470", "align": "UpperLeft", "lineSpacing": 1.2}},
         {"name": "Close", "rect": {"preset": "BottomCenter", "position": [0, 80], "size": [560, 140]},
          "image": {"color": "#1E2A44", "radius": 70}, "button": {},
          "children": [{"name": "Label", "rect": {"stretch": 0},
                        "text": {"text": "Close", "size": 56, "color": "#FFFFFF", "wrap": false}}]}]}]}
  ]
})";

// Walks a slash-separated path one name at a time: "VideoPage/Panel" looks up "VideoPage", then
// "Panel" beneath it. The last name has no slash, so substr takes all that remains and rest
// becomes empty, which ends the loop. A name that is not found gives null, and so does a null
// start.
Engine::GameObject* Child(Engine::GameObject* from, const char* path) {
    if (!from) return nullptr;
    Engine::Transform* t = &from->transform();
    std::string rest = path;
    while (t && !rest.empty()) {
        const size_t slash = rest.find('/');
        t = t->Find(rest.substr(0, slash));
        rest = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
    }
    return t ? &t->gameObject() : nullptr;
}

// Null when either the object or the component on it is missing, so callers need a single check.
template <class C>
C* ChildComponent(Engine::GameObject* from, const char* path) {
    Engine::GameObject* o = Child(from, path);
    return o ? o->GetComponent<C>() : nullptr;
}

}  // namespace

void HostOverlay::Build() {
    // Set before any work, so Show builds at most once, even when the builder returns no root.
    built_ = true;
    // Text that is not JSON makes parse throw; mistakes in the layout's content are collected in
    // errors instead.
    const nlohmann::json layout = nlohmann::json::parse(kLayout);
    // The layout is part of the program: a mistake in it is a fault of the build, logged.
    Engine::ContentErrors errors;
    Engine::GameObject* root =
        Engine::UiBuilder::Build(Engine::JsonReader(layout, "host overlay"), scene(), nullptr, errors);
    for (const std::string& line : errors.lines()) Engine::Log::Error(line);
    if (!root) return;
    Engine::EventSystem::Of(scene());
    root->DontDestroyOnLoad();
    root_ = root;
    // These paths and those wired below must match the names in kLayout. A renamed object leaves
    // its handle empty, and the code that uses the handle then skips it.
    video_ = Child(root, "VideoPage");
    interstitial_ = Child(root, "InterstitialPage");
    privacy_ = Child(root, "PrivacyPage");
    watched_ = ChildComponent<Engine::Button>(root, "VideoPage/Panel/Watched");
    videoFill_ = ChildComponent<Engine::Image>(root, "VideoPage/Panel/Screen/Bar/Fill");
    videoSecondsText_ = ChildComponent<Engine::Text>(root, "VideoPage/Panel/Seconds");
    // The click handlers are stored in the buttons, not in this component. A weak handle turns a
    // tap that comes after the component is gone into nothing, where a plain this would dangle.
    Engine::Weak<HostOverlay> self(this);
    // Ties one button to the choice it reports. The choice is copied into the handler, since the
    // handler runs long after Build has returned.
    auto wire = [&](const char* path, DesktopHost::Choice choice) {
        if (auto* b = ChildComponent<Engine::Button>(root, path))
            b->onClick.Add([self, choice] {
                if (HostOverlay* o = self.Get()) o->Close(choice);
            });
    };
    wire("VideoPage/Panel/Watched", DesktopHost::Choice::Watched);
    wire("VideoPage/Panel/CloseEarly", DesktopHost::Choice::ClosedEarly);
    wire("InterstitialPage/Panel/Close", DesktopHost::Choice::Closed);
    wire("PrivacyPage/Panel/Close", DesktopHost::Choice::Closed);
    // The tree starts hidden, and Show activates it once the right page is selected.
    root->SetActive(false);
}

std::optional<DesktopHost::Page> HostOverlay::ShownPage() const {
    if (!current_) return std::nullopt;
    return current_->page;
}

// Does nothing in a scene without an Input system. Each block made by Show is lifted by Close or,
// if the page is still up, by OnDestroy.
void HostOverlay::BlockKeys(bool blocked) {
    if (auto* input = scene().GetSystem<Engine::Input>()) input->SetKeysBlocked(blocked);
}

// Update calls this only while current_ is empty, so a page on screen is never replaced before its
// choice has been reported.
void HostOverlay::Show(const DesktopHost::PageRequest& request) {
    if (!built_) Build();
    current_ = request;
    elapsed_ = 0;
    // All three pages are set each time, which also turns off the one left active by the previous
    // request; Close hides only the root.
    if (Engine::GameObject* v = video_.Get()) v->SetActive(request.page == DesktopHost::Page::Video);
    if (Engine::GameObject* i = interstitial_.Get()) i->SetActive(request.page == DesktopHost::Page::Interstitial);
    if (Engine::GameObject* p = privacy_.Get()) p->SetActive(request.page == DesktopHost::Page::Privacy);
    // The video page is reused, and Update only ever enables this button. Without the reset a
    // second video would offer its reward from the start.
    if (Engine::Button* w = watched_.Get()) w->SetInteractable(false);
    if (Engine::Image* fill = videoFill_.Get()) fill->SetFillAmount(0);
    if (Engine::GameObject* root = root_.Get()) root->SetActive(true);
    BlockKeys(true);
    Engine::Log::Info(std::string("Desktop host shows its ") + DesktopHost::PageName(request.page) + " page");
}

// Ends the current page and reports it once: a second tap finds current_ empty and returns.
void HostOverlay::Close(DesktopHost::Choice choice) {
    if (!current_) return;
    // Copied first, because the reset on the next line destroys the request that holds it.
    const uint64_t id = current_->id;
    current_.reset();
    if (Engine::GameObject* root = root_.Get()) root->SetActive(false);
    BlockKeys(false);
    // The host is told last, when the page is hidden, the keys are free and ShownPage already
    // answers that nothing is up.
    host_.PageClosed(id, choice);
}

// A video accepts Watched, once its button is enabled, and ClosedEarly; the other pages accept
// only Closed. A refused choice changes nothing and the page stays up.
bool HostOverlay::Choose(DesktopHost::Choice choice) {
    if (!current_) return false;
    const DesktopHost::Page page = current_->page;
    if (page == DesktopHost::Page::Video) {
        if (choice == DesktopHost::Choice::Closed) return false;
        if (choice == DesktopHost::Choice::Watched) {
            // A missing button counts as not ready, so the reward cannot be claimed without it.
            Engine::Button* w = watched_.Get();
            if (!w || !w->interactable()) return false;
        }
    } else if (choice != DesktopHost::Choice::Closed) {
        return false;
    }
    Close(choice);
    return true;
}

// Takes at most one request per frame, and only when no page is up, so later requests stay with
// the host until this one is closed. A newly shown video also counts this frame's time.
void HostOverlay::Update() {
    if (!current_) {
        std::optional<DesktopHost::PageRequest> next = host_.TakePage();
        if (!next) return;
        Show(*next);
    }
    // current_ is set here, either from an earlier frame or by Show just above. The other pages
    // have no timer and simply wait for their button.
    if (current_->page != DesktopHost::Page::Video) return;
    // Unscaled time keeps the video playing even when the game's own time is slowed or stopped.
    elapsed_ += time().unscaledDeltaTime();
    // The small floor keeps a videoSeconds of 0 or less from dividing by zero or running
    // backwards: a 0.016 s frame then gives 16, clamped to 1, and the reward is ready on the first
    // timed frame. With 2 s, half a second gives 0.25.
    const float progress = std::clamp(elapsed_ / std::max(videoSeconds, 1e-3f), 0.0f, 1.0f);
    if (Engine::Image* fill = videoFill_.Get()) fill->SetFillAmount(progress);
    const bool ready = progress >= 1.0f;
    // Enabled once, on the frame the video completes, rather than set again on every later frame.
    if (Engine::Button* w = watched_.Get(); w && ready && !w->interactable()) w->SetInteractable(true);
    if (Engine::Text* t = videoSecondsText_.Get()) {
        // Rounded up, so the count does not show 0 while time remains: 1.5 s left reads as 2 and
        // 0.1 s as 1. The max stops it going negative once the video is over.
        const int left = static_cast<int>(std::ceil(std::max(0.0f, videoSeconds - elapsed_)));
        t->SetText(ready ? std::string("Reward ready") : "Reward in " + std::to_string(left) + " s");
    }
}

// Lifts the key block if a page is still up, since Close can no longer do it. The host gets no
// choice for that page.
void HostOverlay::OnDestroy() {
    if (current_) BlockKeys(false);
}
