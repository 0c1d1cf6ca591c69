/*
 * Creates and destroys a scene's objects, keeps one component list per hook and drives each frame
 * in a fixed order. A hook reaches a component only while it is live and after its Start has run
 * from the pending list. Destroy only marks and queues; DestroyPending, called by Frame and by
 * teardown, does the removal. Lists that can change while they are walked get null slots instead
 * of erasures and are compacted later, and each object or component stores its own slot index,
 * which must be kept in step.
 */
#include "engine/core/Scene.h"

#include <algorithm>
#include <cassert>
#include <mutex>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"

namespace Engine {

namespace {
struct DestroyListeners {
    std::vector<std::pair<int, std::function<void(Component*)>>> list;
    int next = 1;
};
DestroyListeners& Listeners() {
    static DestroyListeners l;
    return l;
}
}  // namespace

int Scene::AddComponentDestroyListener(std::function<void(Component*)> listener) {
    auto& l = Listeners();
    // Ids count up from 1 and are not handed out again, so removing a stale id leaves later
    // listeners alone.
    l.list.emplace_back(l.next, std::move(listener));
    return l.next++;
}

void Scene::RemoveComponentDestroyListener(int id) {
    std::erase_if(Listeners().list, [id](const auto& p) { return p.first == id; });
}

namespace {
// Both are per thread: tCurrent is set by the innermost CurrentScope, and tLive lists the living
// scenes in creation order as the fallback.
thread_local Scene* tCurrent = nullptr;
thread_local std::vector<Scene*> tLive;
}  // namespace

Scene* Scene::Current() {
    if (tCurrent) return tCurrent;
    return tLive.empty() ? nullptr : tLive.back();
}

Scene::CurrentScope::CurrentScope(Scene& scene) : previous_(tCurrent) {
    tCurrent = &scene;
}

Scene::CurrentScope::~CurrentScope() {
    // Each scope puts back what it found, so nested scopes must end in reverse order.
    tCurrent = previous_;
}

Scene::Scene() : scheduler_(time_) {
    tLive.push_back(this);
}

Scene::~Scene() {
    {
        // OnDestroy handlers that resolve through Scene::Current() must reach this scene even when
        // a newer one is alive.
        CurrentScope current(*this);
        TearDown();
    }
    std::erase(tLive, this);
    // The scope above may have restored this same scene as current.
    if (tCurrent == this) tCurrent = nullptr;
}

void Scene::TearDown() {
    tearingDown_ = true;
    // OnDestroy handlers may create objects (a manager reached during teardown): repeat a few times.
    for (int round = 0; round < 4 && !objects_.empty(); ++round) {
        // Roots are enough, since DestroyNow takes the whole subtree. Destroy only queues, so
        // objects_ does not change during this loop.
        for (auto& o : objects_)
            if (o && !o->transform().parent()) Destroy(o.get());
        DestroyPending();
    }
    for (auto& s : systems_) s->OnSceneTeardown();
#ifndef NDEBUG
    // Every routine and delayed call has an owner: none may outlive the scene.
    assert(scheduler_.RoutineCount() == 0);
    assert(scheduler_.InvokeCount() == 0);
#endif
    // Systems go in reverse order of creation; objects are gone already.
    while (!systems_.empty()) systems_.pop_back();
    systemIndex_.clear();
}

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
    auto obj = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* raw = obj.get();
    // Lets DestroyNow clear the object's slot without a search.
    raw->sceneIndex_ = objects_.size();
    objects_.push_back(std::move(obj));
    if (parent) raw->transform().SetParent(parent, false);
    return raw;
}

void Scene::Destroy(GameObject* object) {
    if (!object || object->IsDestroyRequested()) return;
    object->MarkDestroyRequested();
    // Held weakly, because the object may be destroyed along with its parent before its own turn
    // comes.
    destroyObjects_.emplace_back(object);
}

void Scene::Destroy(Component* component) {
    if (!component || component->IsDestroyRequested()) return;
    component->MarkDestroyRequested();
    destroyComponents_.emplace_back(component);
}

// Lists a parent before its children, depth first: A with children B and D, where B has child C,
// gives A, B, C, D.
void Scene::CollectDestroy(GameObject* object, std::vector<GameObject*>& out) {
    out.push_back(object);
    for (Transform* child : object->transform().children()) CollectDestroy(&child->gameObject(), out);
}

void Scene::DestroyNow(GameObject* object) {
    std::vector<GameObject*> doomed;
    CollectDestroy(object, doomed);
    // Marking the whole subtree first turns a handler's Destroy on any of these objects into a
    // no-op and hides them from Find.
    for (GameObject* o : doomed) o->MarkDestroyRequested();
    // Disable everything first, then OnDestroy, children before parents' siblings
    // as they were collected: a handler sees the rest of the hierarchy still there.
    for (GameObject* o : doomed)
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (c->live_) c->DoDisable();
        }
    for (GameObject* o : doomed)
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            // Listeners see the component before its OnDestroy, and services are told last, so
            // OnDestroy can still look up what this component provides.
            for (auto& [id, fn] : Listeners().list) fn(c);
            c->DoDestroy();
            services_.OnComponentDestroyed(c);
        }
    // Detaches the root from a parent that survives, which must not keep a pointer to it.
    object->transform().SetParent(nullptr, false);
    // Unlink the whole subtree first so no transform points at freed memory.
    for (GameObject* o : doomed) {
        o->transform().children_.clear();
        o->transform().parent_ = nullptr;
    }
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        // The slot is emptied rather than erased, so every other sceneIndex_ stays right until
        // CompactObjects.
        objects_[(*it)->sceneIndex_].reset();
        objectsDirty_ = true;
    }
}

void Scene::DestroyPending() {
    // Handlers may destroy more: loop until nothing is left.
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        // Moved out first: a Destroy call from a handler then fills the member queue for the next
        // pass instead of growing the vector being walked.
        auto comps = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (auto& w : comps) {
            Component* c = w.Get();
            if (!c) continue;
            for (auto& [id, fn] : Listeners().list) fn(c);
            c->DoDestroy();
            services_.OnComponentDestroyed(c);
            auto& list = c->gameObject_->components_;
            // Searched only after DoDestroy, since a handler may have changed the component list.
            auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
            if (it != list.end()) list.erase(it);
        }
        // Taken after the component pass, so objects those handlers destroyed go in this same
        // round.
        auto objs = std::move(destroyObjects_);
        destroyObjects_.clear();
        for (auto& w : objs)
            if (GameObject* o = w.Get()) DestroyNow(o);
    }
    CompactObjects();
}

void Scene::CompactObjects() {
    if (!objectsDirty_) return;
    std::erase_if(objects_, [](const auto& o) { return !o; });
    // Slots A, null, B become A, B, and B's index drops from 2 to 1.
    for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->sceneIndex_ = i;
    objectsDirty_ = false;
}

GameObject* Scene::Find(std::string_view name) const {
    for (const auto& o : objects_)
        if (o && !o->IsDestroyRequested() && o->name() == name) return o.get();
    return nullptr;
}

std::vector<GameObject*> Scene::Roots() const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_)
        if (o && !o->transform().parent()) out.push_back(o.get());
    return out;
}

void Scene::RegisterTemplate(const std::string& name, TemplateFactory factory) {
    // Registering a name again replaces its factory.
    templates_[name] = std::move(factory);
}

bool Scene::HasTemplate(std::string_view name) const {
    return templates_.find(name) != templates_.end();
}

GameObject* Scene::Instantiate(std::string_view templateName, Transform* parent) {
    auto it = templates_.find(templateName);
    if (it == templates_.end()) {
        Log::Error("No template named \"" + std::string(templateName) + "\"");
        return nullptr;
    }
    return it->second(*this, parent);
}

// Joins every hook list regardless of what the component implements; RunHook drops it from a list
// once the matching unusedHooks_ bit is set.
void Scene::Register(Component* c) {
    for (int h = 0; h < HookCount; ++h) {
        c->hookSlot_[h] = static_cast<int>(hooks_[h].size());
        hooks_[h].push_back(c);
    }
}

void Scene::Unregister(Component* c) {
    for (int h = 0; h < HookCount; ++h) {
        if (c->hookSlot_[h] >= 0) {
            // RunHook may be walking this list by index, so the slot is nulled and the dirty flag
            // asks for compaction later. A slot of -1 means not listed.
            hooks_[h][static_cast<size_t>(c->hookSlot_[h])] = nullptr;
            hookDirty_[h] = true;
            c->hookSlot_[h] = -1;
        }
    }
    if (c->pendingStartSlot_ >= 0) {
        pendingStart_[static_cast<size_t>(c->pendingStartSlot_)] = nullptr;
        c->pendingStartSlot_ = -1;
    }
}

void Scene::NotePendingStart(Component* c) {
    // While a hold collects, a component that has not started is flagged once and remembered by
    // that hold. It still takes a pending slot below, so releasing it only has to clear the flag.
    if (collecting_ && !c->started_ && !c->startHeld_) {
        c->startHeld_ = true;
        collecting_->held_.emplace_back(c);
    }
    if (c->pendingStartSlot_ >= 0) return;
    c->pendingStartSlot_ = static_cast<int>(pendingStart_.size());
    pendingStart_.push_back(c);
}

void Scene::RunPendingStarts() {
    // Start may create components that need Start too: index loop until none are left.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        if (!c) continue;
        if (c->started_) {
            pendingStart_[i] = nullptr;
            c->pendingStartSlot_ = -1;
            continue;
        }
        if (!c->live_ || c->startHeld_) continue;  // disabled again, or held: keep waiting
        // Cleared before DoStart, so an Unregister made from inside Start finds no slot to touch.
        pendingStart_[i] = nullptr;
        c->pendingStartSlot_ = -1;
        c->DoStart();
    }
    // Closes the gaps in order, keeping disabled and held components waiting: null, A, null, B
    // becomes A, B with slots 0 and 1.
    size_t w = 0;
    for (size_t r = 0; r < pendingStart_.size(); ++r) {
        if (!pendingStart_[r]) continue;
        pendingStart_[r]->pendingStartSlot_ = static_cast<int>(w);
        pendingStart_[w++] = pendingStart_[r];
    }
    pendingStart_.resize(w);
}

void Scene::SetStartHeld(Component* c, bool held) {
    c->startHeld_ = held;
}

void Scene::StartHold::Collect(const std::function<void()>& build) {
    if (released_) {
        build();
        return;
    }
    // A nested Collect gathers into its own hold; Restore hands collecting back to the outer one
    // even when build throws.
    StartHold* outer = scene_.collecting_;
    scene_.collecting_ = this;
    struct Restore {
        Scene& scene;
        StartHold* outer;
        ~Restore() { scene.collecting_ = outer; }
    } restore{scene_, outer};
    build();
}

// Starts nothing itself: with the flag cleared, the next RunPendingStarts picks up those that are
// live.
void Scene::StartHold::Release() {
    if (released_) return;
    released_ = true;
    for (auto& weak : held_)
        if (Component* c = weak.Get()) SetStartHeld(c, false);
    held_.clear();
}

size_t Scene::StartHold::HeldCount() const {
    size_t n = 0;
    for (const auto& weak : held_) n += weak.Get() != nullptr;
    return n;
}

void Scene::RunHook(Hook hook) {
    auto& list = hooks_[hook];
    // HookLateUpdate is 2, so its bit is 4.
    const unsigned bit = 1u << hook;
    ++hookDepth_[hook];
    // The count is fixed here, so components registered during the walk wait for the next run of
    // this hook.
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (!c || !c->live_ || !c->started_) continue;
        switch (hook) {
            case HookUpdate:
                c->Update();
                break;
            case HookFixedUpdate:
                c->FixedUpdate();
                break;
            case HookLateUpdate:
                c->LateUpdate();
                break;
            case HookInputUpdate:
                c->InputUpdate();
                break;
            default:
                break;
        }
        // The hook may have destroyed or moved things: read the slot again.
        if (list[i] == c && (c->unusedHooks_ & bit)) {
            list[i] = nullptr;
            c->hookSlot_[hook] = -1;
            hookDirty_[hook] = true;
        }
    }
    --hookDepth_[hook];
    // Only the outermost run compacts, because moving slots would upset an outer walk of the same
    // list.
    if (hookDepth_[hook] == 0 && hookDirty_[hook]) {
        size_t w = 0;
        for (size_t r = 0; r < list.size(); ++r) {
            if (!list[r]) continue;
            list[r]->hookSlot_[hook] = static_cast<int>(w);
            list[w++] = list[r];
        }
        list.resize(w);
        hookDirty_[hook] = false;
    }
}

void Scene::Frame(double unscaledDt) {
    CurrentScope current(*this);
    inFrame_ = true;
    time_.BeginFrame(unscaledDt);
    for (auto& s : systems_) s->OnInput();

    // Repeated before the physics steps and before Update, so components created in between start
    // before those hooks reach them.
    RunPendingStarts();
    // Input acts before the steps: a tap of this frame moves things in its steps.
    RunHook(HookInputUpdate);
    RunPendingStarts();
    // Fixed steps; capped so a long stall cannot spiral.
    int steps = 0;
    const int maxSteps = 8;
    // The small tolerance keeps rounding from putting off a step that is due.
    while (time_.accumulator() + 1e-9 >= time_.fixedDeltaTime() && steps < maxSteps) {
        time_.BeginPhysicsStep();
        scheduler_.ResumeBeforePhysicsStep();
        RunHook(HookFixedUpdate);
        for (auto& s : systems_) s->OnPhysicsStep(time_.fixedDeltaTime());
        time_.EndPhysicsStep();
        scheduler_.ResumePhysicsStep();
        ++steps;
    }
    // After eight steps, a backlog of a full step or more is dropped rather than carried into the
    // next frame.
    if (steps == maxSteps && time_.accumulator() >= time_.fixedDeltaTime()) time_.accumulator() = 0;

    RunPendingStarts();
    RunHook(HookUpdate);
    scheduler_.ResumeFrame();
    scheduler_.RunInvokes();
    RunHook(HookLateUpdate);
    for (auto& s : systems_) s->OnTweens(time_.deltaTime(), time_.unscaledDeltaTime());
    for (auto& s : systems_) s->OnRender();
    scheduler_.ResumeEndOfFrame();
    // Comes after rendering and the end-of-frame routines, so objects marked this frame exist
    // until then.
    DestroyPending();
    // Work run here that calls Destroy only queues it; the removal waits for the next
    // DestroyPending.
    MainThreadQueue::Main().Drain();
    inFrame_ = false;
}

}  // namespace Engine
