/*
 * Creates interface objects in two ways: by direct calls that assemble common controls with a
 * fixed look, and from JSON descriptions. For a description, Build calls BuildNode, which reads an
 * element's fields into an ElementPart, creates the object, adds the components its parts ask for,
 * recurses into the children and then attaches the controls. The part structs pair default values
 * with a field table that names the JSON keys and their limits. Faults gather in a ContentErrors,
 * and Build removes the half-made tree when any were added, so its caller gets a whole element or
 * null.
 */
#include "engine/ui/UiBuilder.h"

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/Fields.h"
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
    // Created without a parent, so the canvas sits at the top level of the scene.
    GameObject* o = scene.CreateObject(std::move(name));
    o->AddComponent<RectTransform>();
    auto* c = o->AddComponent<Canvas>();
    c->SetSortingOrder(sortingOrder);
    return c;
}

// The other Create functions except CreateCanvas build on this one. The new object goes into the
// parent's own scene, so no scene has to be passed in.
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

// The button component shares the object of its background image, and the label is a child
// stretched over it. With an empty label no child is made, which leaves room for a caller to put
// an icon there instead.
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

// Builds a box with the Toggle on it and a checkmark as its child. The toggle is returned, so
// callers reach the box through its object and the mark through checkmark().
Toggle* UiBuilder::CreateToggle(Transform& parent, std::string name, bool isOn) {
    Image* box = CreateImage(parent, std::move(name), {1.0f, 1.0f, 1.0f, 1.0f}, 20.0f);
    box->rectTransform()->SetSizeDelta({96.0f, 96.0f});
    box->SetOutline(6.0f, {0.2f, 0.22f, 0.3f, 1.0f});
    Image* mark = CreateImage(box->transform(), "Checkmark", {0.2f, 0.75f, 0.45f, 1.0f}, 12.0f);
    // An inset of 18 on each side leaves the mark 60 by 60 units inside the 96-unit box.
    mark->rectTransform()->Stretch({18, 18, 18, 18});
    // The mark lies over the box, so it must not take the taps meant for the toggle beneath it.
    mark->SetRaycastTarget(false);
    auto* toggle = box->gameObject().AddComponent<Toggle>();
    // SetCheckmark also hides the mark, because a new toggle is off. That matters when isOn is
    // false: the next call then finds the value unchanged and returns without touching the mark.
    toggle->SetCheckmark(mark);
    toggle->SetIsOnWithoutNotify(isOn);
    return toggle;
}

// Builds a track holding a fill and, for an interactive slider, a handle. Fill and handle each sit
// in a stretched area of their own, so their anchors are fractions of the track's size. A slider
// that is not interactive works as a progress bar.
Slider* UiBuilder::CreateSlider(Transform& parent, std::string name, float min, float max, float value,
                                bool interactable) {
    Image* track = CreateImage(parent, std::move(name), {0.86f, 0.88f, 0.93f, 1.0f}, 24.0f);
    track->rectTransform()->SetSizeDelta({640.0f, 48.0f});
    RectTransform* area = CreateElement(track->transform(), "Fill Area");
    area->Stretch();
    Image* fill = CreateImage(area->transform(), "Fill", {1.0f, 0.62f, 0.25f, 1.0f}, 24.0f);
    // Both anchors lie on the left edge and span the full height, so with a zero size delta the
    // fill starts with no width. The pivot on the left edge keeps that side in place if the width
    // changes.
    fill->rectTransform()->SetAnchors({0, 0}, {0, 1}).SetSizeDelta({0, 0}).SetPivot({0, 0.5f});
    fill->SetRaycastTarget(false);
    auto* slider = track->gameObject().AddComponent<Slider>();
    slider->SetFillRect(fill->rectTransform());
    if (interactable) {
        RectTransform* handleArea = CreateElement(track->transform(), "Handle Area");
        handleArea->Stretch();
        Image* handle = CreateImage(handleArea->transform(), "Handle", {1, 1, 1, 1}, 40.0f);
        // The anchors meet in one point at half height, so the handle keeps its 80 by 80 size
        // whatever the size of the track.
        handle->rectTransform()->SetAnchors({0, 0.5f}, {0, 0.5f}).SetSizeDelta({80, 80});
        handle->SetOutline(4.0f, {0.2f, 0.22f, 0.3f, 0.4f});
        slider->SetHandleRect(handle->rectTransform());
    } else {
        // No handle is made here, and the track stops taking taps, so a bar laid over other
        // controls does not block them.
        slider->SetInteractable(false);
        track->SetRaycastTarget(false);
    }
    // The range goes in before the value, so the caller's limits are in place when the value
    // arrives. Setting the value without notifying keeps construction from looking like a change
    // by the user.
    slider->SetRange(min, max);
    slider->SetValueWithoutNotify(value);
    return slider;
}

// Builds a clipping view with a "Content" child that grows with its own children. Callers add
// their items below the content, not below the view; the layout group there spaces them 16 units
// apart.
ScrollRect* UiBuilder::CreateScrollView(Transform& parent, std::string name, bool vertical) {
    // Alpha 0 makes the view invisible while it still has a graphic covering its whole area.
    Image* view = CreateImage(parent, std::move(name), {1.0f, 1.0f, 1.0f, 0.0f});
    view->rectTransform()->SetSizeDelta({800.0f, 1000.0f});
    view->gameObject().AddComponent<RectMask>();
    RectTransform* content = CreateElement(view->transform(), "Content");
    auto* fitter = content->gameObject().AddComponent<ContentSizeFitter>();
    if (vertical) {
        // Pinned along the top edge with the pivot there, so the content takes the view's width
        // and grows downwards as items are added. The fitter sets the height alone, since the
        // anchors already give the width.
        content->SetAnchors({0, 1}, {1, 1}).SetPivot({0.5f, 1}).SetSizeDelta({0, 0});
        content->gameObject().AddComponent<VerticalLayoutGroup>()->SetSpacing(16.0f);
        fitter->SetFit(ContentSizeFitter::Fit::Unconstrained, ContentSizeFitter::Fit::PreferredSize);
    } else {
        // The same arrangement turned on its side: pinned along the left edge, as high as the
        // view, growing to the right with the width set by the fitter.
        content->SetAnchors({0, 0}, {0, 1}).SetPivot({0, 0.5f}).SetSizeDelta({0, 0});
        content->gameObject().AddComponent<HorizontalLayoutGroup>()->SetSpacing(16.0f);
        fitter->SetFit(ContentSizeFitter::Fit::PreferredSize, ContentSizeFitter::Fit::Unconstrained);
    }
    auto* scroll = view->gameObject().AddComponent<ScrollRect>();
    // Exactly one direction is enabled, the one in which the content grows.
    scroll->SetContent(content).SetDirections(!vertical, vertical);
    return scroll;
}

// ---- descriptions ----

// The element descriptions' own enum names (ADL finds them in Engine; static keeps
// them to this file).
static EnumNames<Alignment> FieldEnumNames(Alignment) {
    // The parameter is there to select the overload and its value is not used. The table is
    // static, so what is returned may go on referring to it after the call. The strings are the
    // spellings a description uses, so changing one breaks existing descriptions.
    static constexpr std::pair<std::string_view, Alignment> names[] = {
        {"UpperLeft", Alignment::UpperLeft},       {"UpperCenter", Alignment::UpperCenter},
        {"UpperRight", Alignment::UpperRight},     {"MiddleLeft", Alignment::MiddleLeft},
        {"MiddleCenter", Alignment::MiddleCenter}, {"MiddleRight", Alignment::MiddleRight},
        {"LowerLeft", Alignment::LowerLeft},       {"LowerCenter", Alignment::LowerCenter},
        {"LowerRight", Alignment::LowerRight}};
    return {names};
}
static EnumNames<AnchorPreset> FieldEnumNames(AnchorPreset) {
    using A = AnchorPreset;
    // The middle preset is spelled "Center" here, while the alignment table above calls its middle
    // entry "MiddleCenter". The two sets of names are not interchangeable.
    static constexpr std::pair<std::string_view, A> names[] = {{"TopLeft", A::TopLeft},
                                                               {"TopCenter", A::TopCenter},
                                                               {"TopRight", A::TopRight},
                                                               {"MiddleLeft", A::MiddleLeft},
                                                               {"Center", A::Center},
                                                               {"MiddleRight", A::MiddleRight},
                                                               {"BottomLeft", A::BottomLeft},
                                                               {"BottomCenter", A::BottomCenter},
                                                               {"BottomRight", A::BottomRight},
                                                               {"TopStretch", A::TopStretch},
                                                               {"MiddleStretch", A::MiddleStretch},
                                                               {"BottomStretch", A::BottomStretch},
                                                               {"StretchLeft", A::StretchLeft},
                                                               {"StretchCenter", A::StretchCenter},
                                                               {"StretchRight", A::StretchRight},
                                                               {"StretchAll", A::StretchAll}};
    return {names};
}
static EnumNames<FillMethod> FieldEnumNames(FillMethod) {
    static constexpr std::pair<std::string_view, FillMethod> names[] = {{"None", FillMethod::None},
                                                                        {"Horizontal", FillMethod::Horizontal},
                                                                        {"Vertical", FillMethod::Vertical},
                                                                        {"Radial360", FillMethod::Radial360}};
    return {names};
}
static EnumNames<GridLayoutGroup::Constraint> FieldEnumNames(GridLayoutGroup::Constraint) {
    using C = GridLayoutGroup::Constraint;
    static constexpr std::pair<std::string_view, C> names[] = {
        {"Flexible", C::Flexible}, {"FixedColumnCount", C::FixedColumnCount}, {"FixedRowCount", C::FixedRowCount}};
    return {names};
}
static EnumNames<GridLayoutGroup::Corner> FieldEnumNames(GridLayoutGroup::Corner) {
    using C = GridLayoutGroup::Corner;
    static constexpr std::pair<std::string_view, C> names[] = {{"UpperLeft", C::UpperLeft},
                                                               {"UpperRight", C::UpperRight},
                                                               {"LowerLeft", C::LowerLeft},
                                                               {"LowerRight", C::LowerRight}};
    return {names};
}
static EnumNames<ContentSizeFitter::Fit> FieldEnumNames(ContentSizeFitter::Fit) {
    using F = ContentSizeFitter::Fit;
    // Two spellings are shorter than the enumerators: "Min" stands for MinSize and "Preferred" for
    // PreferredSize. A new enumerator needs an entry here before a description can name it.
    static constexpr std::pair<std::string_view, F> names[] = {
        {"Unconstrained", F::Unconstrained}, {"Min", F::MinSize}, {"Preferred", F::PreferredSize}};
    return {names};
}
static EnumNames<Slider::Direction> FieldEnumNames(Slider::Direction) {
    using D = Slider::Direction;
    static constexpr std::pair<std::string_view, D> names[] = {{"LeftToRight", D::LeftToRight},
                                                               {"RightToLeft", D::RightToLeft},
                                                               {"BottomToTop", D::BottomToTop},
                                                               {"TopToBottom", D::TopToBottom}};
    return {names};
}
static EnumNames<ScrollRect::Movement> FieldEnumNames(ScrollRect::Movement) {
    using M = ScrollRect::Movement;
    static constexpr std::pair<std::string_view, M> names[] = {
        {"Elastic", M::Elastic}, {"Clamped", M::Clamped}, {"Unrestricted", M::Unrestricted}};
    return {names};
}

namespace {

using Section = std::optional<JsonReader>;

// A number for all four sides, or [left, right, top, bottom].
Padding ReadPadding(const JsonReader& v) {
    // A number such as 12 gives 12 on all four sides, while [10, 20, 5, 8] gives left 10, right
    // 20, top 5 and bottom 8. The length is checked before the elements are read because the
    // indexing below relies on exactly four of them.
    if (v.json().is_number()) {
        const float f = v.AsFloat();
        return {f, f, f, f};
    }
    if (!v.json().is_array() || v.json().size() != 4) v.FailHere("a number or [left, right, top, bottom]");
    const std::vector<JsonReader> e = v.Elements();
    return {e[0].AsFloat(), e[1].AsFloat(), e[2].AsFloat(), e[3].AsFloat()};
}

// What each part of an element description sets, with the builder's defaults:
// the look of a freshly built element (dark text that taps pass through, ...).
struct CanvasPart {
    // Sorting order and match are applied whether or not they are written. The reference
    // resolution is optional, so leaving it out keeps the one the canvas starts with.
    int sortingOrder = 0;
    std::optional<glm::vec2> reference;
    float match = 0.5f;
    static const Fields<CanvasPart>& AuthoredFields() {
        static const Fields<CanvasPart> fields = Fields<CanvasPart>()
                                                     .Add("sortingOrder", &CanvasPart::sortingOrder)
                                                     .Add("reference", &CanvasPart::reference)
                                                     .Add("match", &CanvasPart::match, Range(0, 1));
        return fields;
    }
};

// All fields are optional because a missing one must leave the RectTransform as it is. A default
// value could not be told apart from a value the description really gives.
struct RectPart {
    std::optional<AnchorPreset> preset;
    std::optional<glm::vec2> anchorMin, anchorMax, pivot, position, size;
    std::optional<Padding> stretch;
    static const Fields<RectPart>& AuthoredFields() {
        using R = RectPart;
        static const Fields<R> fields =
            Fields<R>()
                .Add("preset", &R::preset)
                .Add("anchorMin", &R::anchorMin)
                .Add("anchorMax", &R::anchorMax)
                .Add("pivot", &R::pivot)
                .Add("position", &R::position)
                .Add("size", &R::size)
                .Custom("stretch", [](const JsonReader& v, R& r, const FieldContext&) { r.stretch = ReadPadding(v); });
        return fields;
    }
    // Goes from the general to the particular, so a later setting wins where two touch the same
    // value. A preset can be the starting point and a written pivot, size or position then adjusts
    // it; another order would let the preset overwrite them.
    void ApplyTo(RectTransform& rt) const {
        if (preset) rt.SetAnchorPreset(*preset);
        // One anchor may be given alone. The other is read back from the transform after the
        // preset was applied, so a preset with just anchorMin keeps the preset's anchorMax.
        if (anchorMin || anchorMax)
            rt.SetAnchors(anchorMin.value_or(rt.anchorMin()), anchorMax.value_or(rt.anchorMax()));
        if (pivot) rt.SetPivot(*pivot);
        if (stretch) rt.Stretch(*stretch);
        if (size) rt.SetSizeDelta(*size);
        if (position) rt.SetAnchoredPosition(*position);
    }
};

// These defaults describe a group that changes nothing: fully opaque, interactive, blocking
// raycasts and still subject to its parent groups. An empty "group" object therefore adds the
// component with no visible effect.
struct GroupPart {
    float alpha = 1.0f;
    bool interactable = true, blocksRaycasts = true, ignoreParentGroups = false;
    static const Fields<GroupPart>& AuthoredFields() {
        using G = GroupPart;
        static const Fields<G> fields = Fields<G>()
                                            .Add("alpha", &G::alpha, Range(0, 1))
                                            .Add("interactable", &G::interactable)
                                            .Add("blocksRaycasts", &G::blocksRaycasts)
                                            .Add("ignoreParentGroups", &G::ignoreParentGroups);
        return fields;
    }
};

// An outline of `Width` canvas units by default.
template <int Width>
struct OutlinePart {
    float width = static_cast<float>(Width);
    glm::vec4 color{0.0f, 0.0f, 0.0f, 1.0f};
    static const Fields<OutlinePart>& AuthoredFields() {
        static const Fields<OutlinePart> fields =
            Fields<OutlinePart>().Add("width", &OutlinePart::width, AtLeast(0)).Add("color", &OutlinePart::color);
        return fields;
    }
};

// Reads straight into an Image::Shadow, so keys that are left out keep that struct's own defaults.
// The fields go through getter and setter pairs because a pointer to member cannot reach a member
// nested inside another one.
struct ShadowPart {
    Image::Shadow shadow;
    static const Fields<ShadowPart>& AuthoredFields() {
        static const Fields<ShadowPart> fields = Fields<ShadowPart>()
                                                     .Property(
                                                         "color", [](const ShadowPart& s) { return s.shadow.color; },
                                                         [](ShadowPart& s, glm::vec4 c) { s.shadow.color = c; })
                                                     .Property(
                                                         "offset", [](const ShadowPart& s) { return s.shadow.offset; },
                                                         [](ShadowPart& s, glm::vec2 o) { s.shadow.offset = o; })
                                                     .Property(
                                                         "blur", [](const ShadowPart& s) { return s.shadow.blur; },
                                                         [](ShadowPart& s, float b) { s.shadow.blur = b; }, AtLeast(0))
                                                     .Property(
                                                         "spread", [](const ShadowPart& s) { return s.shadow.spread; },
                                                         [](ShadowPart& s, float v) { s.shadow.spread = v; });
        return fields;
    }
};

// Present as a whole or not at all: an empty "fill" object still switches the image to a
// horizontal fill at the full amount. The amount is a fraction from 0 to 1 and the origin an index
// from 0 to 3.
struct FillPart {
    FillMethod method = FillMethod::Horizontal;
    float amount = 1.0f;
    int origin = 0;
    bool clockwise = true;
    static const Fields<FillPart>& AuthoredFields() {
        using F = FillPart;
        static const Fields<F> fields = Fields<F>()
                                            .Add("method", &F::method)
                                            .Add("amount", &F::amount, Range(0, 1))
                                            .Add("origin", &F::origin, Range(0, 3))
                                            .Add("clockwise", &F::clockwise);
        return fields;
    }
};

// Here color is optional while radius and raycastTarget are plain values. A missing color leaves
// the one the Image starts with, but a missing radius or raycastTarget still sets the default
// written here.
struct ImagePart {
    std::optional<glm::vec4> color;
    float radius = 0.0f;
    bool raycastTarget = true;
    std::optional<OutlinePart<4>> outline;
    std::optional<ShadowPart> shadow;
    std::optional<FillPart> fill;
    static const Fields<ImagePart>& AuthoredFields() {
        using I = ImagePart;
        static const Fields<I> fields = Fields<I>()
                                            .Add("color", &I::color)
                                            .Add("radius", &I::radius, AtLeast(0))
                                            .Add("raycastTarget", &I::raycastTarget)
                                            .Add("outline", &I::outline)
                                            .Add("shadow", &I::shadow)
                                            .Add("fill", &I::fill);
        return fields;
    }
    void ApplyTo(Image& img) const {
        if (color) img.SetColor(*color);
        img.SetCornerRadius(radius);
        img.SetRaycastTarget(raycastTarget);
        if (outline) img.SetOutline(outline->width, outline->color);
        if (shadow) img.SetShadow(shadow->shadow);
        // The four fill settings are set together, so when the section is present none of them is
        // left at the image's own default.
        if (fill) {
            img.SetFillMethod(fill->method);
            img.SetFillAmount(fill->amount);
            img.SetFillOrigin(fill->origin);
            img.SetFillClockwise(fill->clockwise);
        }
    }
};

// Starts from opaque white. The table has no key for the picture itself, so code has to supply the
// texture after the build.
struct RawImagePart {
    glm::vec4 color{1.0f};
    bool raycastTarget = true;
    static const Fields<RawImagePart>& AuthoredFields() {
        static const Fields<RawImagePart> fields = Fields<RawImagePart>()
                                                       .Add("color", &RawImagePart::color)
                                                       .Add("raycastTarget", &RawImagePart::raycastTarget);
        return fields;
    }
};

struct TextShadowPart {
    glm::vec2 offset{3.0f, -3.0f};
    glm::vec4 color{0.0f, 0.0f, 0.0f, 0.35f};
    static const Fields<TextShadowPart>& AuthoredFields() {
        static const Fields<TextShadowPart> fields =
            Fields<TextShadowPart>().Add("offset", &TextShadowPart::offset).Add("color", &TextShadowPart::color);
        return fields;
    }
};

// Describes a text and, when term is given, its localization. Two fields depend on others: minSize
// is used with bestFit, and parameters with term. Written without their partner they are read and
// checked but have no effect.
struct TextPart {
    std::string text;
    std::optional<std::string> term;
    std::vector<std::string> parameters;
    float size = 48.0f;
    glm::vec4 color{0.13f, 0.14f, 0.2f, 1.0f};
    Alignment align = Alignment::MiddleCenter;
    bool wrap = true;
    bool bestFit = false;
    float minSize = 10.0f;
    std::string font;
    float lineSpacing = 1.0f;
    std::optional<OutlinePart<3>> outline;
    std::optional<TextShadowPart> shadow;
    // A label lets taps through to what is under it unless told otherwise.
    bool raycastTarget = false;
    static const Fields<TextPart>& AuthoredFields() {
        using T = TextPart;
        static const Fields<T> fields = Fields<T>()
                                            .Add("text", &T::text)
                                            .Add("term", &T::term)
                                            .Add("parameters", &T::parameters)
                                            .Add("size", &T::size, Above(0))
                                            .Add("color", &T::color)
                                            .Add("align", &T::align)
                                            .Add("wrap", &T::wrap)
                                            .Add("bestFit", &T::bestFit)
                                            .Add("minSize", &T::minSize, Above(0))
                                            .Add("font", &T::font)
                                            .Add("lineSpacing", &T::lineSpacing, Above(0))
                                            .Add("outline", &T::outline)
                                            .Add("shadow", &T::shadow)
                                            .Add("raycastTarget", &T::raycastTarget);
        return fields;
    }
    // Adds the Text and, for a term, a LocalizedText on the same object. Unlike the ApplyTo
    // functions of other parts it creates the component itself, because the string and size are
    // passed to the constructor.
    void AddTo(GameObject& o) const {
        auto* t = o.AddComponent<Text>(text, size);
        t->SetColor(color);
        t->SetAlignment(align);
        t->SetWrap(wrap);
        t->SetFont(font);
        t->SetLineSpacing(lineSpacing);
        t->SetRaycastTarget(raycastTarget);
        // minSize is passed on here alone, so without bestFit the text keeps the size it was
        // constructed with.
        if (bestFit) t->SetBestFit(true, minSize);
        if (outline) t->SetOutline(outline->width, outline->color);
        if (shadow) t->SetShadow(shadow->offset, shadow->color);
        if (term) {
            auto* lt = o.AddComponent<LocalizedText>();
            // The parameters go in before the term, so they are already there when the term is
            // set.
            lt->SetParameters(parameters);
            lt->SetTerm(*term);
        }
    }
};

enum class LayoutType { Horizontal, Vertical, Grid };
// The enum lives in the unnamed namespace, so argument-dependent lookup searches there and finds
// this overload. It needs no static, since the namespace already keeps it local.
EnumNames<LayoutType> FieldEnumNames(LayoutType) {
    static constexpr std::pair<std::string_view, LayoutType> names[] = {
        {"Horizontal", LayoutType::Horizontal}, {"Vertical", LayoutType::Vertical}, {"Grid", LayoutType::Grid}};
    return {names};
}

// Covers three kinds of layout group with one set of fields. cellSize, constraint, count and
// corner are used for a grid; the control and expand flags are used for a row or column. Fields of
// the other kind are accepted and then ignored.
struct LayoutPart {
    LayoutType type = LayoutType::Vertical;
    Padding padding;
    glm::vec2 spacing{0.0f};
    Alignment align = Alignment::UpperLeft;
    bool controlWidth = false, controlHeight = false, expandWidth = false, expandHeight = false;
    std::optional<glm::vec2> cellSize;
    GridLayoutGroup::Constraint constraint = GridLayoutGroup::Constraint::Flexible;
    int count = 1;
    GridLayoutGroup::Corner corner = GridLayoutGroup::Corner::UpperLeft;
    static const Fields<LayoutPart>& AuthoredFields() {
        using L = LayoutPart;
        static const Fields<L> fields =
            Fields<L>()
                .Add("type", &L::type, Required())
                .Custom("padding", [](const JsonReader& v, L& l, const FieldContext&) { l.padding = ReadPadding(v); })
                // One number, or [x, y] for a grid.
                .Custom("spacing",
                        [](const JsonReader& v, L& l, const FieldContext&) {
                            // Looks at l.type, so type must already have been read; keep it ahead
                            // of spacing in the table. A number such as 8 becomes (8, 8) for any
                            // type. An array is read as a vector for a grid alone, while a row or
                            // column asks for a number and so does not accept [8, 12].
                            l.spacing = v.json().is_number() || l.type != LayoutType::Grid ? glm::vec2(v.AsFloat())
                                                                                           : v.AsVec2();
                        })
                .Add("align", &L::align)
                .Add("controlWidth", &L::controlWidth)
                .Add("controlHeight", &L::controlHeight)
                .Add("expandWidth", &L::expandWidth)
                .Add("expandHeight", &L::expandHeight)
                .Add("cellSize", &L::cellSize)
                .Add("constraint", &L::constraint)
                .Add("count", &L::count, AtLeast(1))
                .Add("corner", &L::corner);
        return fields;
    }
    // Adds the group that matches the type, then sets padding and alignment through the shared
    // base pointer, so those two calls need not be repeated per type.
    void AddTo(GameObject& o) const {
        LayoutGroup* g = nullptr;
        if (type == LayoutType::Grid) {
            auto* grid = o.AddComponent<GridLayoutGroup>();
            if (cellSize) grid->SetCellSize(*cellSize);
            grid->SetSpacing(spacing);
            // The count is passed along with the constraint, and its lower limit of 1 in the table
            // keeps a fixed row or column count from being zero.
            grid->SetConstraint(constraint, count);
            grid->SetStartCorner(corner);
            g = grid;
        } else {
            // The cast on the first branch gives the conditional expression a common type;
            // pointers to the two sibling classes would not convert to each other.
            LinearLayoutGroup* lin = type == LayoutType::Horizontal
                                         ? static_cast<LinearLayoutGroup*>(o.AddComponent<HorizontalLayoutGroup>())
                                         : o.AddComponent<VerticalLayoutGroup>();
            // A row or column has one spacing. It was read as a single number into both
            // components, so x holds the right value for a column too.
            lin->SetSpacing(spacing.x);
            lin->SetControlChildSize(controlWidth, controlHeight);
            lin->SetChildForceExpand(expandWidth, expandHeight);
            g = lin;
        }
        g->SetPadding(padding);
        g->SetChildAlignment(align);
    }
};

// The six sizes start at -1 and have no limit in the table, so a description may also write -1
// itself to get the same result as leaving the key out.
struct LayoutElementPart {
    float minWidth = -1, minHeight = -1, preferredWidth = -1, preferredHeight = -1, flexibleWidth = -1,
          flexibleHeight = -1;
    bool ignore = false;
    static const Fields<LayoutElementPart>& AuthoredFields() {
        using E = LayoutElementPart;
        static const Fields<E> fields = Fields<E>()
                                            .Add("minWidth", &E::minWidth)
                                            .Add("minHeight", &E::minHeight)
                                            .Add("preferredWidth", &E::preferredWidth)
                                            .Add("preferredHeight", &E::preferredHeight)
                                            .Add("flexibleWidth", &E::flexibleWidth)
                                            .Add("flexibleHeight", &E::flexibleHeight)
                                            .Add("ignore", &E::ignore);
        return fields;
    }
};

// Both axes start Unconstrained, so an empty "fit" object adds a fitter that constrains neither.
// Usually one axis is named, as in the scroll view above, where the anchors take care of the
// other.
struct FitPart {
    ContentSizeFitter::Fit horizontal = ContentSizeFitter::Fit::Unconstrained;
    ContentSizeFitter::Fit vertical = ContentSizeFitter::Fit::Unconstrained;
    static const Fields<FitPart>& AuthoredFields() {
        static const Fields<FitPart> fields =
            Fields<FitPart>().Add("horizontal", &FitPart::horizontal).Add("vertical", &FitPart::vertical);
        return fields;
    }
};

// The controls are read after the children: the paths they name are below the element.
struct ButtonPart {
    bool interactable = true;
    static const Fields<ButtonPart>& AuthoredFields() {
        static const Fields<ButtonPart> fields = Fields<ButtonPart>().Add("interactable", &ButtonPart::interactable);
        return fields;
    }
};

// The checkmark is written as a path and held as a weak reference once read. It may be left out,
// and the toggle then works without a graphic to show its state.
struct TogglePart {
    bool isOn = false;
    Weak<Graphic> checkmark;
    bool interactable = true;
    static const Fields<TogglePart>& AuthoredFields() {
        static const Fields<TogglePart> fields = Fields<TogglePart>()
                                                     .Add("isOn", &TogglePart::isOn)
                                                     .Add("checkmark", &TogglePart::checkmark)
                                                     .Add("interactable", &TogglePart::interactable);
        return fields;
    }
};

// The fill and the handle are paths to elements below the slider and both may be left out. A
// slider without a handle can still show its value through the fill.
struct SliderPart {
    float min = 0.0f, max = 1.0f, value = 0.0f;
    bool wholeNumbers = false, interactable = true;
    Slider::Direction direction = Slider::Direction::LeftToRight;
    Weak<RectTransform> fill, handle;
    static const Fields<SliderPart>& AuthoredFields() {
        using S = SliderPart;
        static const Fields<S> fields = Fields<S>()
                                            .Add("min", &S::min)
                                            .Add("max", &S::max)
                                            .Add("value", &S::value)
                                            .Add("wholeNumbers", &S::wholeNumbers)
                                            .Add("interactable", &S::interactable)
                                            .Add("direction", &S::direction)
                                            .Add("fill", &S::fill)
                                            .Add("handle", &S::handle)
                                            .Rule("max", [](const S& s) -> std::optional<std::string> {
                                                // The limits are compared after reading, with
                                                // defaults filled in for missing keys. A description
                                                // that gives only a min of 5 therefore fails,
                                                // because max is still 1. Equal limits fail as well,
                                                // so the range is never empty.
                                                if (s.max > s.min) return std::nullopt;
                                                return "a number above min (" + FieldDetail::Number(s.min) + ")";
                                            });
        return fields;
    }
};

// Content is required, since a scroll area has nothing to move without it, while a missing
// viewport leaves the ScrollRect's own choice in place. By default it scrolls vertically; a
// horizontal list has to set horizontal to true and vertical to false, because the two flags are
// independent.
struct ScrollPart {
    Weak<RectTransform> content, viewport;
    bool horizontal = false, vertical = true;
    ScrollRect::Movement movement = ScrollRect::Movement::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float deceleration = 0.135f;
    static const Fields<ScrollPart>& AuthoredFields() {
        using S = ScrollPart;
        static const Fields<S> fields = Fields<S>()
                                            .Add("content", &S::content, Required())
                                            .Add("viewport", &S::viewport)
                                            .Add("horizontal", &S::horizontal)
                                            .Add("vertical", &S::vertical)
                                            .Add("movement", &S::movement)
                                            .Add("elasticity", &S::elasticity, AtLeast(0))
                                            .Add("inertia", &S::inertia)
                                            .Add("deceleration", &S::deceleration, Range(0, 1));
        return fields;
    }
};

// One element: its object, its parts, its children, its controls.
struct ElementPart {
    std::string name = "Element";
    bool active = true;
    std::optional<CanvasPart> canvas;
    std::optional<RectPart> rect;
    std::optional<GroupPart> group;
    std::optional<ImagePart> image;
    std::optional<RawImagePart> rawImage;
    std::optional<TextPart> text;
    std::optional<LayoutPart> layout;
    std::optional<LayoutElementPart> layoutElement;
    std::optional<FitPart> fit;
    bool mask = false;
    bool safeArea = false;
    std::vector<Section> children;
    Section button, toggle, slider, scroll;
    static const Fields<ElementPart>& AuthoredFields() {
        using E = ElementPart;
        static const Fields<E> fields =
            Fields<E>()
                .Add("name", &E::name, NonEmpty())
                .Add("active", &E::active)
                .Add("canvas", &E::canvas)
                .Add("rect", &E::rect)
                .Add("group", &E::group)
                .Add("image", &E::image)
                .Add("rawImage", &E::rawImage)
                .Add("text", &E::text)
                .Add("layout", &E::layout)
                .Add("layoutElement", &E::layoutElement)
                .Add("fit", &E::fit)
                .Add("mask", &E::mask)
                .Add("safeArea", &E::safeArea)
                .Add("children", &E::children)
                .Add("button", &E::button)
                .Add("toggle", &E::toggle)
                .Add("slider", &E::slider)
                .Add("scroll", &E::scroll)
                .Rule("text", [](const E& e) -> std::optional<std::string> {
                    // Adds up the sections present as 0 or 1 each, so an element with both an
                    // image and a text gives 2 and is refused. A caption on a picture belongs in a
                    // child element, which is how CreateButton places its label.
                    if (int(e.image.has_value()) + int(e.text.has_value()) + int(e.rawImage.has_value()) <= 1)
                        return std::nullopt;
                    return "at most one of \"image\", \"rawImage\" and \"text\" on one element";
                });
        return fields;
    }
};

// Attaches the controls to an object whose parts and children are complete. Each section is read
// on its own, so a fault in one does not stop the next from being read and reported. A control
// whose fields fail is not added. Paths are looked up through the context, which carries the
// element's own object.
void BuildControls(const ElementPart& e, GameObject& o, const FieldContext& below) {
    if (e.button) {
        ButtonPart b;
        if (ButtonPart::AuthoredFields().Apply(*e.button, b, below))
            o.AddComponent<Button>()->SetInteractable(b.interactable);
    }
    if (e.toggle) {
        TogglePart t;
        if (TogglePart::AuthoredFields().Apply(*e.toggle, t, below)) {
            auto* toggle = o.AddComponent<Toggle>();
            // The checkmark comes before the state, for the same reason as in CreateToggle:
            // setting it hides the mark of a toggle that is off. Calling
            // SetIsOnWithoutNotify(false) on a new toggle changes nothing and would leave the mark
            // showing.
            if (Graphic* mark = t.checkmark.Get()) toggle->SetCheckmark(mark);
            toggle->SetIsOnWithoutNotify(t.isOn);
            toggle->SetInteractable(t.interactable);
        }
    }
    if (e.slider) {
        SliderPart s;
        if (SliderPart::AuthoredFields().Apply(*e.slider, s, below)) {
            auto* slider = o.AddComponent<Slider>();
            // The direction and the rectangles go in first, then whole numbers and range, and the
            // value last. By then everything that decides how the value is shown or limited is
            // known.
            slider->SetDirection(s.direction);
            if (RectTransform* fill = s.fill.Get()) slider->SetFillRect(fill);
            if (RectTransform* handle = s.handle.Get()) slider->SetHandleRect(handle);
            slider->SetWholeNumbers(s.wholeNumbers);
            slider->SetRange(s.min, s.max);
            slider->SetValueWithoutNotify(s.value);
            slider->SetInteractable(s.interactable);
        }
    }
    if (e.scroll) {
        ScrollPart s;
        if (ScrollPart::AuthoredFields().Apply(*e.scroll, s, below)) {
            auto* scroll = o.AddComponent<ScrollRect>();
            // Needs no null test like the viewport below, because content is a required field and
            // Apply fails without it.
            scroll->SetContent(s.content.Get());
            if (RectTransform* viewport = s.viewport.Get()) scroll->SetViewport(viewport);
            scroll->SetDirections(s.horizontal, s.vertical);
            scroll->SetMovementType(s.movement);
            scroll->SetElasticity(s.elasticity);
            scroll->SetInertia(s.inertia);
            scroll->SetDecelerationRate(s.deceleration);
        }
    }
}

// Builds what it can; the caller takes it all away again when `errors` grew.
GameObject* BuildNode(const JsonReader& r, Scene& scene, Transform* parent, GameObject** top, ContentErrors& errors) {
    ElementPart e;
    if (!ElementPart::AuthoredFields().Apply(r, e, errors)) return nullptr;
    GameObject* o = scene.CreateObject(e.name, parent);
    // Records the first object created, which is the root because a parent is made before its
    // children. It goes out through a pointer as well as the return value, so Build still knows
    // what to remove when the return value never arrives.
    if (!*top) *top = o;
    // Built switched off so nothing lays out or draws half-made; switched on at the end.
    o->SetActive(false);
    // Added to every element, even without a "rect" section, since the other interface components
    // take their place and size from it.
    auto* rt = o->AddComponent<RectTransform>();
    if (e.canvas) {
        // The reference is set only when given, while the other two settings always are, with the
        // defaults from CanvasPart.
        auto* canvas = o->AddComponent<Canvas>();
        canvas->SetSortingOrder(e.canvas->sortingOrder);
        if (e.canvas->reference) canvas->SetReferenceResolution(*e.canvas->reference);
        canvas->SetMatchWidthOrHeight(e.canvas->match);
    }
    // Applied before the image, text and layout components are added, so these find the rectangle
    // with its described anchors and size.
    if (e.rect) e.rect->ApplyTo(*rt);
    if (e.group)
        o->AddComponent<CanvasGroup>()
            ->SetAlpha(e.group->alpha)
            .SetInteractable(e.group->interactable)
            .SetBlocksRaycasts(e.group->blocksRaycasts)
            .SetIgnoreParentGroups(e.group->ignoreParentGroups);
    if (e.image) e.image->ApplyTo(*o->AddComponent<Image>());
    if (e.rawImage) {
        auto* raw = o->AddComponent<RawImage>();
        raw->SetColor(e.rawImage->color);
        raw->SetRaycastTarget(e.rawImage->raycastTarget);
    }
    // At most one of image, rawImage and text gets this far, as the rule in ElementPart has
    // refused combinations.
    if (e.text) e.text->AddTo(*o);
    if (e.layout) e.layout->AddTo(*o);
    if (e.layoutElement) {
        const LayoutElementPart& l = *e.layoutElement;
        o->AddComponent<LayoutElement>()
            ->SetMinSize(l.minWidth, l.minHeight)
            .SetPreferredSize(l.preferredWidth, l.preferredHeight)
            .SetFlexibleSize(l.flexibleWidth, l.flexibleHeight)
            .SetIgnoreLayout(l.ignore);
    }
    if (e.fit) o->AddComponent<ContentSizeFitter>()->SetFit(e.fit->horizontal, e.fit->vertical);
    if (e.mask) o->AddComponent<RectMask>();
    if (e.safeArea) o->AddComponent<SafeAreaFitter>();
    // The result is ignored on purpose: a failed child has left its faults in errors, and Build
    // judges the whole tree by those. The same top pointer is passed down, but it is already set,
    // so children leave it alone.
    for (const Section& child : e.children) BuildNode(*child, scene, &o->transform(), top, errors);
    // Has to follow the loop above. A slider that names its fill by path could not find it before
    // the children exist.
    BuildControls(e, *o, FieldContext{errors, nullptr, o});
    // Children reach this line before their parent does, but stay inactive in effect while an
    // ancestor is off. The tree therefore comes alive when the root is switched on, with all parts
    // and controls in place. An element described as inactive simply stays off.
    o->SetActive(e.active);
    return o;
}

}  // namespace

// Builds the whole description or nothing. The parent may be null, which puts the element at the
// top level of the scene. On failure the return value is null and the reasons are in errors.
GameObject* UiBuilder::Build(const JsonReader& description, Scene& scene, Transform* parent, ContentErrors& errors) {
    GameObject* made = nullptr;
    // The count is compared with its starting value and not with zero, so a collector that already
    // holds faults from other content does not make a good description fail.
    const size_t before = errors.size();
    GameObject* root = nullptr;
    // The guard covers the whole recursion, so a fault raised deep in a child is recorded against
    // this description. root then stays null, while made may already point to a partly built tree.
    errors.Guard(description, [&] { root = BuildNode(description, scene, parent, &made, errors); });
    if (errors.size() == before) return root;
    // Take away whatever was made before the fault (children go with it).
    if (made) {
        scene.Destroy(made);
        // Outside a frame the pending destruction is carried out at once, so the failed tree is
        // gone when this returns. During a frame it is left pending, because objects may be in use
        // by the update that called this.
        if (!scene.inFrame()) scene.DestroyPending();
    }
    return nullptr;
}

// A file that cannot be loaded gives null here, with its faults added to errors by the loader. The
// content name is handed to the reader so that faults found while building can say which file they
// are in.
GameObject* UiBuilder::BuildFile(const std::string& relative, Scene& scene, Transform* parent, ContentErrors& errors) {
    std::optional<nlohmann::json> j = Content::LoadChecked(relative, errors);
    return j ? Build(JsonReader(*j, Content::Name(relative)), scene, parent, errors) : nullptr;
}

// Stores a description under a name so the scene can build copies of it later. Nothing is checked
// here: a fault in the description shows up when the template is first used, and again on each
// later use.
void UiBuilder::RegisterTemplate(Scene& scene, const std::string& name, nlohmann::json description,
                                 const std::string& file) {
    // Copies of the callable share this one document, so a large description is not duplicated
    // with them. It is const because every build reads the same data. The callable also holds its
    // own copy of the file name, since the reference passed in may be gone by then.
    auto shared = std::make_shared<const nlohmann::json>(std::move(description));
    scene.RegisterTemplate(name, [shared, file](Scene& s, Transform* parent) -> GameObject* {
        // A fresh collector for each use, so faults from one build are not logged again by the
        // next. The callable has no way to hand faults to its caller, so they go to the log and
        // the caller sees null.
        ContentErrors errors;
        GameObject* made = Build(JsonReader(*shared, file), s, parent, errors);
        for (const std::string& line : errors.lines()) Log::Error("UiBuilder: " + line);
        return made;
    });
}

}  // namespace Engine
