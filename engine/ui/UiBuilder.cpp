#include "engine/ui/UiBuilder.h"

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/localization/LocalizedText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeAreaFitter.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace Engine {

// ---- code ----

Canvas* UiBuilder::CreateCanvas(Scene& scene, std::string name, int sortingOrder) {
    GameObject* o = scene.CreateObject(std::move(name));
    o->AddComponent<RectTransform>();
    auto* c = o->AddComponent<Canvas>();
    c->SetSortingOrder(sortingOrder);
    return c;
}

RectTransform* UiBuilder::CreateElement(Transform& parent, std::string name) {
    GameObject* o = parent.gameObject().scene().CreateObject(std::move(name), &parent);
    return o->AddComponent<RectTransform>();
}

Image* UiBuilder::CreateImage(Transform& parent, std::string name, const glm::vec4& color, float cornerRadius) {
    RectTransform* rt = CreateElement(parent, std::move(name));
    auto* img = rt->gameObject().AddComponent<Image>(color);
    img->SetCornerRadius(cornerRadius);
    return img;
}

Text* UiBuilder::CreateText(Transform& parent, std::string name, std::string text, float fontSize) {
    RectTransform* rt = CreateElement(parent, std::move(name));
    return rt->gameObject().AddComponent<Text>(std::move(text), fontSize);
}

Button* UiBuilder::CreateButton(Transform& parent, std::string name, std::string label, std::function<void()> onClick,
                                const glm::vec4& color, float cornerRadius) {
    Image* bg = CreateImage(parent, std::move(name), color, cornerRadius);
    bg->rectTransform()->SetSizeDelta({520.0f, 140.0f});
    auto* button = bg->gameObject().AddComponent<Button>();
    button->onClick.Add(std::move(onClick));
    if (!label.empty()) {
        Text* t = CreateText(bg->transform(), "Label", std::move(label), 60.0f);
        t->rectTransform()->Stretch();
        t->SetColor({1.0f, 1.0f, 1.0f, 1.0f});
    }
    return button;
}

Toggle* UiBuilder::CreateToggle(Transform& parent, std::string name, bool isOn) {
    Image* box = CreateImage(parent, std::move(name), {1.0f, 1.0f, 1.0f, 1.0f}, 20.0f);
    box->rectTransform()->SetSizeDelta({96.0f, 96.0f});
    box->SetOutline(6.0f, {0.2f, 0.22f, 0.3f, 1.0f});
    Image* mark = CreateImage(box->transform(), "Checkmark", {0.2f, 0.75f, 0.45f, 1.0f}, 12.0f);
    mark->rectTransform()->Stretch({18, 18, 18, 18});
    mark->SetRaycastTarget(false);
    auto* toggle = box->gameObject().AddComponent<Toggle>();
    toggle->SetCheckmark(mark);
    toggle->SetIsOnWithoutNotify(isOn);
    return toggle;
}

Slider* UiBuilder::CreateSlider(Transform& parent, std::string name, float min, float max, float value,
                                bool interactable) {
    Image* track = CreateImage(parent, std::move(name), {0.86f, 0.88f, 0.93f, 1.0f}, 24.0f);
    track->rectTransform()->SetSizeDelta({640.0f, 48.0f});
    RectTransform* area = CreateElement(track->transform(), "Fill Area");
    area->Stretch();
    Image* fill = CreateImage(area->transform(), "Fill", {1.0f, 0.62f, 0.25f, 1.0f}, 24.0f);
    fill->rectTransform()->SetAnchors({0, 0}, {0, 1}).SetSizeDelta({0, 0}).SetPivot({0, 0.5f});
    fill->SetRaycastTarget(false);
    auto* slider = track->gameObject().AddComponent<Slider>();
    slider->SetFillRect(fill->rectTransform());
    if (interactable) {
        RectTransform* handleArea = CreateElement(track->transform(), "Handle Area");
        handleArea->Stretch();
        Image* handle = CreateImage(handleArea->transform(), "Handle", {1, 1, 1, 1}, 40.0f);
        handle->rectTransform()->SetAnchors({0, 0.5f}, {0, 0.5f}).SetSizeDelta({80, 80});
        handle->SetOutline(4.0f, {0.2f, 0.22f, 0.3f, 0.4f});
        slider->SetHandleRect(handle->rectTransform());
    } else {
        slider->SetInteractable(false);
        track->SetRaycastTarget(false);
    }
    slider->SetRange(min, max);
    slider->SetValueWithoutNotify(value);
    return slider;
}

ScrollRect* UiBuilder::CreateScrollView(Transform& parent, std::string name, bool vertical) {
    Image* view = CreateImage(parent, std::move(name), {1.0f, 1.0f, 1.0f, 0.0f});
    view->rectTransform()->SetSizeDelta({800.0f, 1000.0f});
    view->gameObject().AddComponent<RectMask>();
    RectTransform* content = CreateElement(view->transform(), "Content");
    auto* fitter = content->gameObject().AddComponent<ContentSizeFitter>();
    if (vertical) {
        content->SetAnchors({0, 1}, {1, 1}).SetPivot({0.5f, 1}).SetSizeDelta({0, 0});
        content->gameObject().AddComponent<VerticalLayoutGroup>()->SetSpacing(16.0f);
        fitter->SetFit(ContentSizeFitter::Fit::Unconstrained, ContentSizeFitter::Fit::PreferredSize);
    } else {
        content->SetAnchors({0, 0}, {0, 1}).SetPivot({0, 0.5f}).SetSizeDelta({0, 0});
        content->gameObject().AddComponent<HorizontalLayoutGroup>()->SetSpacing(16.0f);
        fitter->SetFit(ContentSizeFitter::Fit::PreferredSize, ContentSizeFitter::Fit::Unconstrained);
    }
    auto* scroll = view->gameObject().AddComponent<ScrollRect>();
    scroll->SetContent(content).SetDirections(!vertical, vertical);
    return scroll;
}

// ---- descriptions ----

namespace {

void CheckKeys(const JsonReader& r, std::initializer_list<std::string_view> known) {
    if (!r.json().is_object()) r.FailHere("an object");
    for (const auto& [key, value] : r.json().items()) {
        bool ok = false;
        for (std::string_view k : known) ok = ok || k == key;
        if (!ok) r.Fail(key, "a known key", "an unknown key");
    }
}

template <class E>
E Enum(const JsonReader& r, std::string_view key, std::initializer_list<std::pair<std::string_view, E>> names, E def) {
    if (!r.Has(key)) return def;
    std::string s = r.String(key);
    for (const auto& [n, v] : names)
        if (n == s) return v;
    std::string list;
    for (const auto& [n, v] : names) list += (list.empty() ? "" : ", ") + std::string(n);
    r.Fail(key, "one of " + list, "\"" + s + "\"");
}

Alignment Align(const JsonReader& r, std::string_view key, Alignment def) {
    return Enum<Alignment>(r, key,
                           {{"UpperLeft", Alignment::UpperLeft},
                            {"UpperCenter", Alignment::UpperCenter},
                            {"UpperRight", Alignment::UpperRight},
                            {"MiddleLeft", Alignment::MiddleLeft},
                            {"MiddleCenter", Alignment::MiddleCenter},
                            {"MiddleRight", Alignment::MiddleRight},
                            {"LowerLeft", Alignment::LowerLeft},
                            {"LowerCenter", Alignment::LowerCenter},
                            {"LowerRight", Alignment::LowerRight}},
                           def);
}

// A number for all four sides, or [left, right, top, bottom].
Padding Pad(const JsonReader& r, std::string_view key) {
    if (!r.Has(key)) return {};
    const nlohmann::json& v = r.json().at(std::string(key));
    if (v.is_number()) {
        float f = r.Float(key);
        return {f, f, f, f};
    }
    auto e = r.Array(key);
    if (e.size() != 4) r.Fail(key, "a number or [left, right, top, bottom]", JsonReader::Describe(v));
    return {e[0].AsFloat(), e[1].AsFloat(), e[2].AsFloat(), e[3].AsFloat()};
}

glm::vec2 NumberOrVec2(const JsonReader& r, std::string_view key, glm::vec2 def) {
    if (r.Has(key) && r.json().at(std::string(key)).is_number()) return glm::vec2(r.Float(key));
    return r.Vec2(key, def);
}

GameObject* Resolve(const JsonReader& r, std::string_view key, GameObject& from) {
    std::string path = r.String(key);
    Transform* t = &from.transform();
    size_t start = 0;
    while (t && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view part =
            std::string_view(path).substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        t = t->Find(part);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    if (!t) r.Fail(key, "the path of a descendant", "\"" + path + "\", which is not there");
    return &t->gameObject();
}

void ReadRect(const JsonReader& r, RectTransform& rt) {
    CheckKeys(r, {"preset", "anchorMin", "anchorMax", "pivot", "position", "size", "stretch"});
    if (r.Has("preset"))
        rt.SetAnchorPreset(Enum<AnchorPreset>(r, "preset",
                                              {{"TopLeft", AnchorPreset::TopLeft},
                                               {"TopCenter", AnchorPreset::TopCenter},
                                               {"TopRight", AnchorPreset::TopRight},
                                               {"MiddleLeft", AnchorPreset::MiddleLeft},
                                               {"Center", AnchorPreset::Center},
                                               {"MiddleRight", AnchorPreset::MiddleRight},
                                               {"BottomLeft", AnchorPreset::BottomLeft},
                                               {"BottomCenter", AnchorPreset::BottomCenter},
                                               {"BottomRight", AnchorPreset::BottomRight},
                                               {"TopStretch", AnchorPreset::TopStretch},
                                               {"MiddleStretch", AnchorPreset::MiddleStretch},
                                               {"BottomStretch", AnchorPreset::BottomStretch},
                                               {"StretchLeft", AnchorPreset::StretchLeft},
                                               {"StretchCenter", AnchorPreset::StretchCenter},
                                               {"StretchRight", AnchorPreset::StretchRight},
                                               {"StretchAll", AnchorPreset::StretchAll}},
                                              AnchorPreset::Center));
    if (r.Has("anchorMin") || r.Has("anchorMax"))
        rt.SetAnchors(r.Vec2("anchorMin", rt.anchorMin()), r.Vec2("anchorMax", rt.anchorMax()));
    if (r.Has("pivot")) rt.SetPivot(r.Vec2("pivot", rt.pivot()));
    if (r.Has("stretch")) rt.Stretch(Pad(r, "stretch"));
    if (r.Has("size")) rt.SetSizeDelta(r.Vec2("size", rt.sizeDelta()));
    if (r.Has("position")) rt.SetAnchoredPosition(r.Vec2("position", rt.anchoredPosition()));
}

void ReadImage(const JsonReader& r, Image& img) {
    CheckKeys(r, {"color", "radius", "outline", "shadow", "fill", "raycastTarget"});
    img.SetColor(r.Color("color", img.color()));
    img.SetCornerRadius(r.Float("radius", 0.0f));
    img.SetRaycastTarget(r.Bool("raycastTarget", true));
    if (auto o = r.OptionalChild("outline")) {
        CheckKeys(*o, {"width", "color"});
        img.SetOutline(o->Float("width", 4.0f), o->Color("color", {0, 0, 0, 1}));
    }
    if (auto s = r.OptionalChild("shadow")) {
        CheckKeys(*s, {"color", "offset", "blur", "spread"});
        Image::Shadow sh;
        sh.color = s->Color("color", sh.color);
        sh.offset = s->Vec2("offset", sh.offset);
        sh.blur = s->Float("blur", sh.blur);
        sh.spread = s->Float("spread", sh.spread);
        img.SetShadow(sh);
    }
    if (auto f = r.OptionalChild("fill")) {
        CheckKeys(*f, {"method", "amount", "origin", "clockwise"});
        img.SetFillMethod(Enum<FillMethod>(*f, "method",
                                           {{"None", FillMethod::None},
                                            {"Horizontal", FillMethod::Horizontal},
                                            {"Vertical", FillMethod::Vertical},
                                            {"Radial360", FillMethod::Radial360}},
                                           FillMethod::Horizontal));
        img.SetFillAmount(f->Float("amount", 1.0f));
        img.SetFillOrigin(f->Int("origin", 0));
        img.SetFillClockwise(f->Bool("clockwise", true));
    }
}

void ReadText(const JsonReader& r, GameObject& o) {
    CheckKeys(r, {"text", "term", "parameters", "size", "color", "align", "wrap", "bestFit", "minSize", "font",
                  "lineSpacing", "outline", "shadow", "raycastTarget"});
    auto* t = o.AddComponent<Text>(r.String("text", ""), r.Float("size", 48.0f));
    t->SetColor(r.Color("color", {0.13f, 0.14f, 0.2f, 1.0f}));
    t->SetAlignment(Align(r, "align", Alignment::MiddleCenter));
    t->SetWrap(r.Bool("wrap", true));
    t->SetFont(r.String("font", ""));
    t->SetLineSpacing(r.Float("lineSpacing", 1.0f));
    t->SetRaycastTarget(r.Bool("raycastTarget", false));
    if (r.Bool("bestFit", false)) t->SetBestFit(true, r.Float("minSize", 10.0f));
    if (auto ol = r.OptionalChild("outline")) {
        CheckKeys(*ol, {"width", "color"});
        t->SetOutline(ol->Float("width", 3.0f), ol->Color("color", {0, 0, 0, 1}));
    }
    if (auto sh = r.OptionalChild("shadow")) {
        CheckKeys(*sh, {"offset", "color"});
        t->SetShadow(sh->Vec2("offset", {3.0f, -3.0f}), sh->Color("color", {0, 0, 0, 0.35f}));
    }
    if (r.Has("term")) {
        auto* lt = o.AddComponent<LocalizedText>();
        std::vector<std::string> params;
        if (r.Has("parameters"))
            for (const JsonReader& p : r.Array("parameters")) params.push_back(p.AsString());
        lt->SetParameters(std::move(params));
        lt->SetTerm(r.String("term"));
    }
}

void ReadLayout(const JsonReader& r, GameObject& o) {
    CheckKeys(r, {"type", "padding", "spacing", "align", "controlWidth", "controlHeight", "expandWidth", "expandHeight",
                  "cellSize", "constraint", "count", "corner"});
    std::string type = r.String("type");
    LayoutGroup* g = nullptr;
    if (type == "Horizontal" || type == "Vertical") {
        LinearLayoutGroup* lin = type == "Horizontal"
                                     ? static_cast<LinearLayoutGroup*>(o.AddComponent<HorizontalLayoutGroup>())
                                     : o.AddComponent<VerticalLayoutGroup>();
        lin->SetSpacing(r.Float("spacing", 0.0f));
        lin->SetControlChildSize(r.Bool("controlWidth", false), r.Bool("controlHeight", false));
        lin->SetChildForceExpand(r.Bool("expandWidth", false), r.Bool("expandHeight", false));
        g = lin;
    } else if (type == "Grid") {
        auto* grid = o.AddComponent<GridLayoutGroup>();
        grid->SetCellSize(r.Vec2("cellSize", grid->cellSize()));
        grid->SetSpacing(NumberOrVec2(r, "spacing", glm::vec2(0.0f)));
        grid->SetConstraint(
            Enum<GridLayoutGroup::Constraint>(r, "constraint",
                                              {{"Flexible", GridLayoutGroup::Constraint::Flexible},
                                               {"FixedColumnCount", GridLayoutGroup::Constraint::FixedColumnCount},
                                               {"FixedRowCount", GridLayoutGroup::Constraint::FixedRowCount}},
                                              GridLayoutGroup::Constraint::Flexible),
            r.Int("count", 1));
        grid->SetStartCorner(Enum<GridLayoutGroup::Corner>(r, "corner",
                                                           {{"UpperLeft", GridLayoutGroup::Corner::UpperLeft},
                                                            {"UpperRight", GridLayoutGroup::Corner::UpperRight},
                                                            {"LowerLeft", GridLayoutGroup::Corner::LowerLeft},
                                                            {"LowerRight", GridLayoutGroup::Corner::LowerRight}},
                                                           GridLayoutGroup::Corner::UpperLeft));
        g = grid;
    } else {
        r.Fail("type", "\"Horizontal\", \"Vertical\" or \"Grid\"", "\"" + type + "\"");
    }
    g->SetPadding(Pad(r, "padding"));
    g->SetChildAlignment(Align(r, "align", Alignment::UpperLeft));
}

ContentSizeFitter::Fit FitMode(const JsonReader& r, std::string_view key) {
    return Enum<ContentSizeFitter::Fit>(r, key,
                                        {{"Unconstrained", ContentSizeFitter::Fit::Unconstrained},
                                         {"Min", ContentSizeFitter::Fit::MinSize},
                                         {"Preferred", ContentSizeFitter::Fit::PreferredSize}},
                                        ContentSizeFitter::Fit::Unconstrained);
}

// Controls come after the children so their paths can be found.
void ReadControls(const JsonReader& r, GameObject& o) {
    if (auto b = r.OptionalChild("button")) {
        CheckKeys(*b, {"interactable"});
        o.AddComponent<Button>()->SetInteractable(b->Bool("interactable", true));
    }
    if (auto t = r.OptionalChild("toggle")) {
        CheckKeys(*t, {"isOn", "checkmark", "interactable"});
        auto* toggle = o.AddComponent<Toggle>();
        if (t->Has("checkmark")) toggle->SetCheckmark(Resolve(*t, "checkmark", o)->GetComponent<Graphic>());
        toggle->SetIsOnWithoutNotify(t->Bool("isOn", false));
        toggle->SetInteractable(t->Bool("interactable", true));
    }
    if (auto s = r.OptionalChild("slider")) {
        CheckKeys(*s, {"min", "max", "value", "wholeNumbers", "interactable", "direction", "fill", "handle"});
        auto* slider = o.AddComponent<Slider>();
        slider->SetDirection(Enum<Slider::Direction>(*s, "direction",
                                                     {{"LeftToRight", Slider::Direction::LeftToRight},
                                                      {"RightToLeft", Slider::Direction::RightToLeft},
                                                      {"BottomToTop", Slider::Direction::BottomToTop},
                                                      {"TopToBottom", Slider::Direction::TopToBottom}},
                                                     Slider::Direction::LeftToRight));
        if (s->Has("fill")) slider->SetFillRect(Resolve(*s, "fill", o)->GetComponent<RectTransform>());
        if (s->Has("handle")) slider->SetHandleRect(Resolve(*s, "handle", o)->GetComponent<RectTransform>());
        slider->SetWholeNumbers(s->Bool("wholeNumbers", false));
        slider->SetRange(s->Float("min", 0.0f), s->Float("max", 1.0f));
        slider->SetValueWithoutNotify(s->Float("value", 0.0f));
        slider->SetInteractable(s->Bool("interactable", true));
    }
    if (auto s = r.OptionalChild("scroll")) {
        CheckKeys(
            *s, {"content", "viewport", "horizontal", "vertical", "movement", "elasticity", "inertia", "deceleration"});
        auto* scroll = o.AddComponent<ScrollRect>();
        scroll->SetContent(Resolve(*s, "content", o)->GetComponent<RectTransform>());
        if (s->Has("viewport")) scroll->SetViewport(Resolve(*s, "viewport", o)->GetComponent<RectTransform>());
        scroll->SetDirections(s->Bool("horizontal", false), s->Bool("vertical", true));
        scroll->SetMovementType(Enum<ScrollRect::Movement>(*s, "movement",
                                                           {{"Elastic", ScrollRect::Movement::Elastic},
                                                            {"Clamped", ScrollRect::Movement::Clamped},
                                                            {"Unrestricted", ScrollRect::Movement::Unrestricted}},
                                                           ScrollRect::Movement::Elastic));
        scroll->SetElasticity(s->Float("elasticity", 0.1f));
        scroll->SetInertia(s->Bool("inertia", true));
        scroll->SetDecelerationRate(s->Float("deceleration", 0.135f));
    }
}

GameObject* BuildNode(const JsonReader& r, Scene& scene, Transform* parent, GameObject** top) {
    CheckKeys(r, {"name", "active", "rect", "canvas", "group", "image", "rawImage", "text", "button", "toggle",
                  "slider", "scroll", "layout", "layoutElement", "fit", "mask", "safeArea", "children"});
    if ((r.Has("image") + r.Has("text") + r.Has("rawImage")) > 1)
        r.FailHere("at most one of \"image\", \"rawImage\" and \"text\" on one element");
    GameObject* o = scene.CreateObject(r.String("name", "Element"), parent);
    if (!*top) *top = o;
    // Built switched off so nothing lays out or draws half-made; switched on at the end.
    o->SetActive(false);
    auto* rt = o->AddComponent<RectTransform>();
    if (auto c = r.OptionalChild("canvas")) {
        CheckKeys(*c, {"sortingOrder", "reference", "match"});
        auto* canvas = o->AddComponent<Canvas>();
        canvas->SetSortingOrder(c->Int("sortingOrder", 0));
        canvas->SetReferenceResolution(c->Vec2("reference", canvas->referenceResolution()));
        canvas->SetMatchWidthOrHeight(c->Float("match", 0.5f));
    }
    if (auto rr = r.OptionalChild("rect")) ReadRect(*rr, *rt);
    if (auto g = r.OptionalChild("group")) {
        CheckKeys(*g, {"alpha", "interactable", "blocksRaycasts", "ignoreParentGroups"});
        auto* group = o->AddComponent<CanvasGroup>();
        group->SetAlpha(g->Float("alpha", 1.0f))
            .SetInteractable(g->Bool("interactable", true))
            .SetBlocksRaycasts(g->Bool("blocksRaycasts", true))
            .SetIgnoreParentGroups(g->Bool("ignoreParentGroups", false));
    }
    if (auto i = r.OptionalChild("image")) ReadImage(*i, *o->AddComponent<Image>());
    if (auto i = r.OptionalChild("rawImage")) {
        CheckKeys(*i, {"color", "raycastTarget"});
        auto* raw = o->AddComponent<RawImage>();
        raw->SetColor(i->Color("color", {1, 1, 1, 1}));
        raw->SetRaycastTarget(i->Bool("raycastTarget", true));
    }
    if (auto t = r.OptionalChild("text")) ReadText(*t, *o);
    if (auto l = r.OptionalChild("layout")) ReadLayout(*l, *o);
    if (auto e = r.OptionalChild("layoutElement")) {
        CheckKeys(*e, {"minWidth", "minHeight", "preferredWidth", "preferredHeight", "flexibleWidth", "flexibleHeight",
                       "ignore"});
        auto* le = o->AddComponent<LayoutElement>();
        le->SetMinSize(e->Float("minWidth", -1), e->Float("minHeight", -1));
        le->SetPreferredSize(e->Float("preferredWidth", -1), e->Float("preferredHeight", -1));
        le->SetFlexibleSize(e->Float("flexibleWidth", -1), e->Float("flexibleHeight", -1));
        le->SetIgnoreLayout(e->Bool("ignore", false));
    }
    if (auto f = r.OptionalChild("fit")) {
        CheckKeys(*f, {"horizontal", "vertical"});
        o->AddComponent<ContentSizeFitter>()->SetFit(FitMode(*f, "horizontal"), FitMode(*f, "vertical"));
    }
    if (r.Bool("mask", false)) o->AddComponent<RectMask>();
    if (r.Bool("safeArea", false)) o->AddComponent<SafeAreaFitter>();
    if (r.Has("children"))
        for (const JsonReader& child : r.Array("children")) BuildNode(child, scene, &o->transform(), top);
    ReadControls(r, *o);
    o->SetActive(r.Bool("active", true));
    return o;
}

}  // namespace

GameObject* UiBuilder::Build(const JsonReader& description, Scene& scene, Transform* parent) {
    GameObject* made = nullptr;
    try {
        return BuildNode(description, scene, parent, &made);
    } catch (...) {
        // Take away whatever was made before the fault (children go with it).
        if (made) {
            scene.Destroy(made);
            if (!scene.inFrame()) scene.DestroyPending();
        }
        throw;
    }
}

GameObject* UiBuilder::BuildFile(const std::string& relative, Scene& scene, Transform* parent) {
    try {
        nlohmann::json j = Content::Load(relative);
        return Build(JsonReader(j, "content/" + relative), scene, parent);
    } catch (const ContentError& e) {
        Log::Error(std::string("UiBuilder: ") + e.what());
        return nullptr;
    }
}

void UiBuilder::RegisterTemplate(Scene& scene, const std::string& name, nlohmann::json description,
                                 const std::string& file) {
    auto shared = std::make_shared<const nlohmann::json>(std::move(description));
    scene.RegisterTemplate(name, [shared, file](Scene& s, Transform* parent) -> GameObject* {
        try {
            return Build(JsonReader(*shared, file), s, parent);
        } catch (const ContentError& e) {
            Log::Error(std::string("UiBuilder: ") + e.what());
            return nullptr;
        }
    });
}

}  // namespace Engine
