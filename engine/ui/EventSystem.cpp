/*
 * Turns a frame's mouse and touch input into callbacks on PointerHandler components. OnInput
 * drives it: it compares the input with the stored Pointer slots and calls Press, Move, Release
 * and, for the mouse, Hover. Press raycasts once and remembers which objects were pressed, may be
 * clicked and may be dragged; Move and Release then work from those remembered objects, so a drag
 * keeps its target wherever the pointer goes.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"

namespace Engine {

namespace {

constexpr unsigned kDragEvents = kPointerInitializeDrag | kPointerBeginDrag | kPointerDrag | kPointerEndDrag;

// Gives null unless the component is active and enabled, is a PointerHandler and wants at least
// one of `flags`; a combined mask therefore means "any of these".
PointerHandler* Handler(Component* c, unsigned flags) {
    if (!c || !c->isActiveAndEnabled()) return nullptr;
    auto* h = dynamic_cast<PointerHandler*>(c);
    return h && (h->pointerEvents() & flags) ? h : nullptr;
}

// The nearest object from `from` upwards with a live handler for any of `flags`.
GameObject* FindHandler(GameObject* from, unsigned flags) {
    for (Transform* t = from ? &from->transform() : nullptr; t; t = t->parent()) {
        GameObject& o = t->gameObject();
        for (const auto& c : o.components())
            if (Handler(c.get(), flags)) return &o;
    }
    return nullptr;
}

void Send(GameObject* object, unsigned flag, const PointerEvent& e, void (PointerHandler::*fn)(const PointerEvent&)) {
    if (!object) return;
    // By index: a handler may add components to its own object.
    const auto& list = object->components();
    // Each component is checked right before its own call, so one that was disabled by an earlier
    // handler in this loop is skipped. Every matching component on the object gets the event, not
    // just the first.
    for (size_t i = 0; i < list.size(); ++i)
        if (PointerHandler* h = Handler(list[i].get(), flag)) (h->*fn)(e);
}

}  // namespace

EventSystem::EventSystem(Scene& scene) : scene_(scene) {
    pointers_[0].id = -1;  // the mouse keeps the first slot
}

EventSystem& EventSystem::Of(Scene& scene) {
    if (EventSystem* e = scene.GetSystem<EventSystem>()) return *e;
    return *scene.AddSystem<EventSystem>(scene);
}

Graphic* EventSystem::Raycast(glm::vec2 windowPixels, RaycastRule rule) {
    UiSystem* ui = scene_.GetSystem<UiSystem>();
    if (!ui) return nullptr;
    ui->Refresh(false);
    const auto& canvases = ui->canvases();
    // Walks the list backwards and stops at the first hit, so canvases later in the list win.
    // Nested canvases are skipped here; only roots are asked.
    for (size_t i = canvases.size(); i-- > 0;) {
        Canvas* c = canvases[i];
        if (!c->isRootCanvas()) continue;
        if (Graphic* g = c->Raycast(c->ScreenToCanvas(windowPixels), rule)) return g;
    }
    return nullptr;
}

bool EventSystem::IsPointerOverUI(glm::vec2 windowPixels) {
    return Raycast(windowPixels, RaycastRule::PointerOverUi) != nullptr;
}

bool EventSystem::IsPointerOverUI() {
    const Input* in = scene_.GetSystem<Input>();
    if (!in) return false;
    for (const auto& t : in->touches())
        if (IsPointerOverUI(t.position)) return true;
    return IsPointerOverUI(in->mousePosition());
}

// Looks for the finger's existing slot before claiming a free one. A single pass would go wrong
// when finger 5 holds slot 2 and slot 1 has just been freed: it would claim slot 1 and lose the
// press. A newly claimed slot has `down` false until Press runs.
EventSystem::Pointer* EventSystem::Slot(int id) {
    if (id < 0) return &pointers_[0];
    for (int i = 1; i < 9; ++i)
        if (pointers_[i].id == id) return &pointers_[i];
    for (int i = 1; i < 9; ++i)
        if (pointers_[i].id == -2) {
            pointers_[i] = Pointer{};
            pointers_[i].id = id;
            return &pointers_[i];
        }
    return nullptr;  // more fingers than slots: the extra ones are ignored
}

PointerEvent EventSystem::Event(const Pointer& p, glm::vec2 delta) const {
    PointerEvent e;
    e.pointerId = p.id;
    e.position = p.position;
    e.pressPosition = p.pressPosition;
    e.delta = delta;
    e.dragging = p.dragging;
    return e;
}

void EventSystem::Press(Pointer& p, glm::vec2 position) {
    p.position = p.pressPosition = position;
    p.down = true;
    p.dragging = false;
    Graphic* hit = Raycast(position);
    GameObject* under = hit ? &hit->gameObject() : nullptr;
    const PointerEvent e = Event(p);
    if (p.id >= 0) {
        // A finger hovers only while it touches.
        GameObject* enter = FindHandler(under, kPointerEnter | kPointerExit);
        p.hover = enter;
        Send(enter, kPointerEnter, e, &PointerHandler::OnPointerEnter);
    }
    // Down, click and drag are searched separately from the same hit, so they can land on
    // different objects: a button may take the press and click while the scroll view around it
    // takes the drag.
    GameObject* down = FindHandler(under, kPointerDown);
    p.pressObject = down;
    p.clickObject = FindHandler(under, kPointerClick);
    GameObject* drag = FindHandler(under, kDragEvents);
    p.dragObject = drag;
    Send(down, kPointerDown, e, &PointerHandler::OnPointerDown);
    Send(drag, kPointerInitializeDrag, e, &PointerHandler::OnInitializeDrag);
}

void EventSystem::Move(Pointer& p, glm::vec2 position) {
    // The delta has to be taken before the position is overwritten. The position is stored even
    // with nothing pressed, because OnInput compares against it to detect movement.
    glm::vec2 delta = position - p.position;
    p.position = position;
    if (!p.down) return;
    GameObject* drag = p.dragObject.Get();
    if (!drag) return;
    // Distance is measured straight from the press point, not along the path: with a threshold of
    // 10, a press at (100, 100) becomes a drag at (106, 108). Once begun, moving back does not end
    // it.
    if (!p.dragging && glm::length(position - p.pressPosition) >= dragThreshold) {
        p.dragging = true;
        Send(drag, kPointerBeginDrag, Event(p, delta), &PointerHandler::OnBeginDrag);
        // What was pressed is let go without a click once something else is dragged.
        if (GameObject* press = p.pressObject.Get(); press && press != drag) {
            Send(press, kPointerUp, Event(p), &PointerHandler::OnPointerUp);
            p.pressObject.Reset();
        }
        p.clickObject.Reset();
    }
    // The move that crosses the threshold sends both the begin event and a first drag event, with
    // the same delta.
    if (p.dragging) Send(drag, kPointerDrag, Event(p, delta), &PointerHandler::OnDrag);
}

void EventSystem::Release(Pointer& p, glm::vec2 position, bool canceled) {
    // The last step goes through Move first, so a release that jumps past the threshold still
    // becomes a drag and gives no click.
    if (position != p.position) Move(p, position);
    if (!p.down) return;
    // The event is built before the flags are cleared, so the up and end-drag handlers still see
    // `dragging` as it was. The slot itself is reset before any handler runs.
    const PointerEvent e = Event(p);
    GameObject* press = p.pressObject.Get();
    GameObject* click = p.clickObject.Get();
    GameObject* drag = p.dragging ? p.dragObject.Get() : nullptr;
    bool wasDragging = p.dragging;
    p.down = p.dragging = false;
    p.pressObject.Reset();
    p.clickObject.Reset();
    p.dragObject.Reset();
    Send(press, kPointerUp, e, &PointerHandler::OnPointerUp);
    if (!wasDragging && click && !canceled) {
        // A click needs the release over what was pressed.
        Graphic* hit = Raycast(position);
        // The search climbs from whatever is under the release point, so letting go over a
        // button's label still counts as the button if the label has no click handler of its own.
        if (FindHandler(hit ? &hit->gameObject() : nullptr, kPointerClick) == click)
            Send(click, kPointerClick, e, &PointerHandler::OnPointerClick);
    }
    if (drag) Send(drag, kPointerEndDrag, e, &PointerHandler::OnEndDrag);
    if (p.id >= 0) {
        Send(p.hover.Get(), kPointerExit, e, &PointerHandler::OnPointerExit);
        p.hover.Reset();
        p.id = -2;  // the finger's slot is free again
    }
}

// Compares handler objects, not graphics, so moving between two children of the same handler sends
// nothing. The old object gets its exit before the new one gets its enter.
void EventSystem::Hover(Pointer& p) {
    Graphic* hit = Raycast(p.position);
    GameObject* now = FindHandler(hit ? &hit->gameObject() : nullptr, kPointerEnter | kPointerExit);
    GameObject* before = p.hover.Get();
    if (now == before) return;
    const PointerEvent e = Event(p);
    p.hover = now;
    Send(before, kPointerExit, e, &PointerHandler::OnPointerExit);
    Send(now, kPointerEnter, e, &PointerHandler::OnPointerEnter);
}

void EventSystem::OnInput() {
    const Input* in = scene_.GetSystem<Input>();
    UiSystem* ui = scene_.GetSystem<UiSystem>();
    if (!in || !ui) return;

    Pointer& mouse = pointers_[0];
    const glm::vec2 pos = in->mousePosition();
    const bool down = in->GetMouseButtonDown(0), up = in->GetMouseButtonUp(0);
    const bool moved = pos != mouse.position;
    if (down && up) {
        // Both in one frame: the order follows whether the button is held now.
        if (in->GetMouseButton(0)) {
            Release(mouse, pos, false);
            Press(mouse, pos);
        } else {
            Press(mouse, pos);
            Release(mouse, pos, false);
        }
    } else if (down) {
        Press(mouse, pos);
    } else if (up) {
        Release(mouse, pos, false);
    } else if (moved) {
        Move(mouse, pos);
    }
    // Comes last because Hover raycasts at the stored position, which the calls above have just
    // updated.
    if (down || up || moved) Hover(mouse);

    for (const Input::Touch& t : in->touches()) {
        Pointer* p = Slot(t.id);
        if (!p) continue;
        switch (t.phase) {
            case Input::Touch::Phase::Began:
                // A new touch reusing an id that is still down ends the old one as canceled,
                // without a click. Release frees the slot, so it must be claimed again below.
                if (p->down) Release(*p, t.position, true);
                p = Slot(t.id);
                if (p) Press(*p, t.position);
                break;
            case Input::Touch::Phase::Moved:
            case Input::Touch::Phase::Stationary:
                if (p->down)
                    Move(*p, t.position);
                else
                    p->id = -2;  // a finger we never saw go down
                break;
            case Input::Touch::Phase::Ended:
            case Input::Touch::Phase::Canceled:
                if (p->down)
                    Release(*p, t.position, t.phase == Input::Touch::Phase::Canceled);
                else
                    p->id = -2;
                break;
        }
    }
}

// Forgets all pointers without sending up or exit events. A default Pointer has id -2, so the
// mouse slot needs its -1 put back.
void EventSystem::OnSceneTeardown() {
    for (Pointer& p : pointers_) p = Pointer{};
    pointers_[0].id = -1;
}

}  // namespace Engine
