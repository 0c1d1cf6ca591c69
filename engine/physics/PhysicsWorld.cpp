/*
 * Runs a scene's rigid bodies and colliders on Bullet and tells components about new contacts. New
 * colliders, shape changes and moved transforms are queued; Flush turns them into entries, each
 * owning one Bullet object, and SyncPoses carries the poses over. Step runs both, lets Bullet
 * advance once, writes dynamic poses back to the transforms, then derives the enter events and
 * delivers them last. Watches on transforms and their ancestors tell which entries a move affects,
 * so a step need not look at every transform. Raycast flushes and syncs too, so it sees changes
 * made since the last step.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorldImpl.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

namespace Engine {

using Impl = PhysicsWorld::Impl;
using Entry = Impl::Entry;
using Kind = Impl::Kind;

namespace {

btVector3 ToBt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
glm::vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
// The component order differs: Bullet's constructor takes x, y, z, w while glm's takes w first, so
// the two conversions are not mirror images.
btQuaternion ToBt(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
glm::quat ToGlm(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}
bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool Finite(const glm::quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Friction of every collider: the usual engines' default material.
constexpr float kFriction = 0.6f;
// Smallest dimension a shape is built with; smaller or invalid sizes are raised to it.
constexpr float kMinDimension = 1e-4f;
// A pair starts touching at zero distance and stays touching until its surfaces
// part by more than this, so a body resting without weight (the figure with
// gravity off) does not report landing again on every rounding wobble.
constexpr float kKeepTouching = 0.01f;
// A kinematic body whose transform jumps farther than this in one step was put
// somewhere, not swung there: teleport it instead of sweeping at a wild speed.
constexpr float kMaxSweepDistance = 4.0f;
// About 57 degrees; a larger turn in one step is treated as a teleport.
constexpr float kMaxSweepAngle = 1.0f;  // radians

// Used only as a weight for sharing mass between the pieces of a body, so it takes the sizes
// already scaled and corrected by MakeShape. A capsule is its cylinder plus one whole sphere for
// the two caps: radius 0.5 and cylinder 1 give about 0.785 + 0.524 = 1.309.
float Volume(const ColliderShape& s, const glm::vec3& half, float radius, float cylinder) {
    constexpr float pi = 3.14159265f;
    switch (s.kind) {
        case ColliderShape::Kind::Box:
            return 8.0f * half.x * half.y * half.z;
        case ColliderShape::Kind::Sphere:
            return 4.0f / 3.0f * pi * radius * radius * radius;
        case ColliderShape::Kind::Capsule:
            return pi * radius * radius * cylinder + 4.0f / 3.0f * pi * radius * radius * radius;
    }
    return 0.0f;
}

// Removes the first match only and keeps the order of the rest. Lists such as an entry's watched
// transforms may hold a value twice, once per registration, and each removal must take out just
// one.
template <class T>
void EraseOne(std::vector<T>& v, const T& value) {
    auto it = std::find(v.begin(), v.end(), value);
    if (it != v.end()) v.erase(it);
}

}  // namespace

// Compares floats exactly, so RebuildShape skips its work only when nothing at all changed. A NaN
// never equals itself, so a piece containing one counts as changed.
bool Impl::ChildDesc::operator==(const ChildDesc& o) const {
    return shape.kind == o.shape.kind && shape.size == o.shape.size && shape.radius == o.shape.radius &&
           shape.height == o.shape.height && shape.direction == o.shape.direction && position == o.position &&
           rotation == o.rotation && scale == o.scale;
}

// An entry without a body is a static collider, which has no switch of its own and so takes part
// in collisions.
bool Entry::detect() const {
    return body ? body->detectCollisions() : true;
}

// ---------------------------------------------------------------------------
// Bullet pieces that keep a step's cost to what moves.

// Island building over dynamic bodies only. Bullet's own manager walks every
// collision object twice a step, which for a tall resting tower is most of the
// step; static and kinematic objects never join islands, so nothing is lost.
class Impl::Islands final : public btSimulationIslandManager {
public:
    explicit Islands(Impl& impl) : impl_(impl) {}

    // Gives the dynamic bodies the dense tags 0 to n - 1 that the union-find uses as indices, then
    // joins the ones that touch. The order of dynamics_ must not change between here and
    // storeIslandActivationState, which maps the same indices back to the bodies.
    void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override {
        int index = 0;
        for (Entry* e : impl_.dynamics_.items) {
            btCollisionObject* o = e->object.get();
            o->setIslandTag(index++);
            o->setCompanionId(-1);
            o->setHitFraction(btScalar(1));
        }
        initUnionFind(index);
        findUnions(dispatcher, world);
    }

    void storeIslandActivationState(btCollisionWorld*) override {
        int index = 0;
        for (Entry* e : impl_.dynamics_.items) {
            btCollisionObject* o = e->object.get();
            // The body's tag becomes the root of its set, so bodies that touch directly or through
            // others end the pass with one shared tag.
            o->setIslandTag(getUnionFind().find(index));
            // Island processing reads bodies back by their index in the world's array.
            getUnionFind().getElement(index).m_sz = o->getWorldArrayIndex();
            o->setCompanionId(-1);
            ++index;
        }
    }

private:
    Impl& impl_;
};

// The dynamics world with its whole-world loops narrowed to the bodies that move:
// kinematic sweeps and bounding-box refreshes follow our moving list, and
// kinematic bodies are kept out of the per-body loops (they need none of them).
class Impl::World final : public btDiscreteDynamicsWorld {
public:
    World(Impl& impl, btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s, btCollisionConfiguration* c)
        : btDiscreteDynamicsWorld(d, b, s, c), impl_(impl) {
        // The base constructor has already made Bullet's own manager. It is swapped for ours with
        // Bullet's aligned allocator, because the base destructor destroys and frees the manager
        // the same way once m_ownsIslandManager is set.
        m_islandManager->~btSimulationIslandManager();
        btAlignedFree(m_islandManager);
        void* mem = btAlignedAlloc(sizeof(Islands), 16);
        m_islandManager = new (mem) Islands(impl);
        m_ownsIslandManager = true;
        setForceUpdateAllAabbs(false);
    }

    // Must run after addRigidBody, which puts a kinematic body in this array because it does not
    // count as static.
    void DropFromPerBodyLoops(btRigidBody* body) { m_nonStaticRigidBodies.remove(body); }

    // Covers only what can move during a step. Statics, triggers and sleeping bodies get their
    // boxes refreshed at the moment PlaceObject or MoveTriggers moves them.
    void updateAabbs() override {
        for (Entry* e : impl_.moving_.items) updateSingleAabb(e->object.get());
        for (Entry* e : impl_.dynamics_.items)
            if (e->object->isActive()) updateSingleAabb(e->object.get());
    }

protected:
    // For each moving kinematic body Bullet reads the target from the motion state and derives a
    // velocity from the distance to the last pose, which is what lets the body push others.
    void saveKinematicState(btScalar dt) override {
        for (Entry* e : impl_.moving_.items) e->rigid()->saveKinematicState(dt);
    }

private:
    Impl& impl_;
};

// Decides whether two objects may ever form a pair. A solid pair needs at least one dynamic side;
// a pair with a trigger needs only one side that is not static, so a kinematic body sets off a
// static trigger although it would pass through a static wall unnoticed. Bullet asks this when
// proxies begin to overlap, so a change to any input here must be followed by a proxy refresh, as
// BodyDetectChanged and BodyKindChanged do.
bool Impl::Filter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
    if (!o0 || !o1) return false;
    auto* a = static_cast<Entry*>(o0->getUserPointer());
    auto* b = static_cast<Entry*>(o1->getUserPointer());
    if (!a || !b) return false;
    if (!a->detect() || !b->detect()) return false;
    if (a->bodyEntry && a->bodyEntry == b->bodyEntry) return false;  // parts of one body
    if (a->trigger || b->trigger) return a->kind != Kind::Static || b->kind != Kind::Static;
    return a->kind == Kind::Dynamic || b->kind == Kind::Dynamic;
}

// ---------------------------------------------------------------------------

Impl::Impl(PhysicsWorld& o) : owner(o) {
    configuration = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    // Re-balancing the resting part of the tree a percent per step costs in
    // proportion to the tower; one pass a step keeps it tidy enough.
    broadphase->m_fupdates = 0;
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    // The world keeps plain pointers to the four objects made above, so they have to exist before
    // it and outlive it.
    world = std::make_unique<World>(*this, dispatcher.get(), broadphase.get(), solver.get(), configuration.get());
    world->setGravity(ToBt(gravity));
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&filter);
}

Impl::~Impl() {
    // The scene disables every component before freeing it, so anything still
    // registered here is alive (objects an OnDestroy created during teardown):
    // let go of it cleanly rather than leave it pointing at a dead world.
    for (auto& e : entries_) {
        if (e->bodyEntry == e.get() && e->body) {
            e->body->entry_ = nullptr;
            e->body->world_ = nullptr;
        }
        for (Collider* c : e->colliders) {
            c->entry_ = nullptr;
            c->world_ = nullptr;
        }
        // Taken out of the world before entries_ is cleared, since clearing frees the Bullet
        // object the world still points to.
        if (e->inWorld) world->removeCollisionObject(e->object.get());
    }
    entries_.clear();
    for (Collider* c : pending_) {
        c->pendingSlot_ = -1;
        c->world_ = nullptr;
    }
    pending_.clear();
    for (Watch* w : watches_) {
        // The transform outlives the watch, so it has to forget the observer before the watch is
        // deleted.
        w->transform->SetChangeObserver(nullptr);
        delete w;
    }
    watches_.clear();
    // The world goes first because its destructor still uses the broadphase, dispatcher and
    // solver.
    world.reset();
}

// ---------------------------------------------------------------------------
// Watching transforms.

Impl::Watch* Impl::WatchOf(Transform& t, bool create) {
    // A transform holds a single observer. If it is one of ours it is reused, whatever create
    // says; if it is another's, the result is null and callers go on without following that
    // transform. With create false, null can also simply mean that nothing is registered here or
    // below.
    Transform::ChangeObserver* o = t.changeObserver();
    if (o) {
        auto* w = dynamic_cast<Watch*>(o);
        if (w && w->impl == this) return w;
        static bool reported = false;
        if (!reported) {
            reported = true;
            Log::Error("PhysicsWorld: transform of '" + t.gameObject().name() +
                       "' is already observed by something else; its physics will not follow it");
        }
        return nullptr;
    }
    if (!create) return nullptr;
    auto* w = new Watch();
    w->impl = this;
    w->transform = &t;
    w->parent = t.parent();
    w->slot = static_cast<int>(watches_.size());
    watches_.push_back(w);
    t.SetChangeObserver(w);
    return w;
}

// A watch is needed while entries are registered on its transform or anywhere beneath it. The last
// watch moves into the freed slot, which keeps removal constant in time, so its slot number has to
// be updated along with it. The pointer is dead after this call when both counts were zero.
void Impl::ReleaseIfUnused(Watch* w) {
    if (!w || !w->direct.empty() || w->below > 0) return;
    w->transform->SetChangeObserver(nullptr);
    Watch* last = watches_.back();
    watches_[static_cast<size_t>(w->slot)] = last;
    last->slot = w->slot;
    watches_.pop_back();
    delete w;
}

// Registers the entry on one transform and counts it on every ancestor, so a move higher up knows
// there is something below to visit. With objects A / B / C, registering on C puts the entry in
// C's direct list and raises below on B and A by one. Each call needs one matching
// UnregisterDirect, even for the same entry and transform.
void Impl::RegisterDirect(Entry* e, Transform* t) {
    Watch* w = WatchOf(*t, true);
    if (!w) return;
    w->direct.push_back(e);
    for (Transform* a = t->parent(); a; a = a->parent())
        if (Watch* aw = WatchOf(*a, true)) ++aw->below;
    e->watched.push_back(t);
}

void Impl::UnregisterDirect(Entry* e, Transform* t) {
    auto it = std::find(e->watched.begin(), e->watched.end(), t);
    // Also reached when registration failed because another observer holds the transform; no count
    // was raised then, so none may be lowered.
    if (it == e->watched.end()) return;
    e->watched.erase(it);
    Watch* w = WatchOf(*t, false);
    if (!w) return;
    EraseOne(w->direct, e);
    // Walks the current parents, which are the ones counted because OnWatchChanged moves the
    // counts whenever a watched transform gets a new parent.
    for (Transform* a = t->parent(); a;) {
        Transform* next = a->parent();
        if (Watch* aw = WatchOf(*a, false)) {
            --aw->below;
            ReleaseIfUnused(aw);
        }
        a = next;
    }
    ReleaseIfUnused(w);
}

void Impl::QueuePose(Entry* e) {
    poseDirty_.Add(e);
}

void Impl::QueueShape(Entry* e) {
    shapeDirty_.Add(e);
}

// Called when a watched transform changes. It first repairs the ancestor counts after a change of
// parent, then queues the entries affected on this transform and below it, and finally re-homes
// colliders whose nearest body is now a different one. It only queues poses and shapes; Flush and
// SyncPoses do the work later, so several moves in a frame cost one update.
void Impl::OnWatchChanged(Watch& w) {
    Transform* t = w.transform;
    // The watch remembers the parent it was counted under, which is the only way to find the old
    // ancestors once the transform has moved.
    const bool reparented = t->parent() != w.parent;
    // Everything registered on this transform or beneath it moves as one block: two direct entries
    // and three below shift the ancestors' counts by five.
    if (reparented) {
        // Move this subtree's registrations from the old ancestors to the new ones.
        const int k = static_cast<int>(w.direct.size()) + w.below;
        for (Transform* a = w.parent; a;) {
            Transform* next = a->parent();
            if (Watch* aw = WatchOf(*a, false)) {
                aw->below -= k;
                ReleaseIfUnused(aw);
            }
            a = next;
        }
        for (Transform* a = t->parent(); a; a = a->parent())
            if (Watch* aw = WatchOf(*a, true)) aw->below += k;
        w.parent = t->parent();
    }
    for (Entry* e : w.direct) {
        // Skips the body whose pose Step is writing back, and its triggers, which MoveTriggers
        // places. Otherwise each simulated body would queue itself again every step.
        if (e == writing_ || (writing_ && e->bodyEntry == writing_)) continue;
        if (e->poseSource == t)
            QueuePose(e);
        else
            QueueShape(e);  // a collider moved within its body
    }
    if (w.below > 0) {
        // Only watched branches hold registrations: descend into those alone.
        std::vector<Transform*> stack(t->children().begin(), t->children().end());
        while (!stack.empty()) {
            Transform* d = stack.back();
            stack.pop_back();
            Watch* dw = WatchOf(*d, false);
            // No watch means no registrations on this transform or under it, so the whole branch
            // can be left out.
            if (!dw) continue;
            // An entry placed by this descendant has moved in the world and needs a new pose. For
            // a collider belonging to a body higher up, the shape changes only when the moved
            // transform lies between the body and the collider; if the body itself or something
            // above it moved, the collider kept its place within the body.
            for (Entry* e : dw->direct) {
                if (e->poseSource == d)
                    QueuePose(e);
                else if (t != e->poseSource && t->IsChildOf(e->poseSource))
                    QueueShape(e);
            }
            if (dw->below > 0) stack.insert(stack.end(), d->children().begin(), d->children().end());
        }
    }
    if (reparented) {
        // Colliders below may now belong to another body, or to none. Last: this
        // can free the watch we were called on.
        for (Collider* c : t->gameObject().GetComponentsInChildren<Collider>(true)) {
            // Colliders still waiting in the queue have no entry and will look for their body when
            // they are attached.
            if (c->world_ != &owner || !c->entry_) continue;
            auto* e = static_cast<Entry*>(c->entry_);
            if (FindBody(*c) != e->body) {
                DetachCollider(*c);
                QueueCollider(*c);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Entries.

Entry* Impl::NewEntry() {
    auto e = std::make_unique<Entry>();
    e->slot = static_cast<int>(entries_.size());
    e->shape = std::make_unique<btCompoundShape>();
    Entry* raw = e.get();
    entries_.push_back(std::move(e));
    unplaced_.Add(raw);
    return raw;
}

// Undoes everything that refers to the entry before freeing it: the Bullet world, the watches,
// each work list, its body's trigger list, the counters and the colliders' back pointers. Any new
// list that holds entries has to be added here. The pointer is dead afterwards.
void Impl::DestroyEntry(Entry* e) {
    RemoveFromWorld(e);
    while (!e->watched.empty()) UnregisterDirect(e, e->watched.back());
    poseDirty_.Remove(e);
    shapeDirty_.Remove(e);
    awake_.Remove(e);
    unplaced_.Remove(e);
    moving_.Remove(e);
    dynamics_.Remove(e);
    // A trigger on a body is also listed by that body's entry; the body's own entry has itself as
    // bodyEntry and is in no such list.
    if (e->bodyEntry && e->bodyEntry != e) EraseOne(e->bodyEntry->triggers, e);
    if (e->bodyEntry == e) --bodyCount_;
    if (e->kind == Kind::Static) --staticCount_;
    if (e->trigger) --triggerCount_;
    for (Collider* c : e->colliders)
        if (c->entry_ == e) {
            c->entry_ = nullptr;
            c->childIndex_ = -1;
        }
    // Swaps the entry to the end and pops it, so removal does not shift the others. The entry that
    // fills the gap gets the new slot first; when the destroyed entry is itself the last one, this
    // changes nothing before the pop.
    const int slot = e->slot;
    std::unique_ptr<Entry>& last = entries_.back();
    last->slot = slot;
    std::swap(entries_[static_cast<size_t>(slot)], last);
    entries_.pop_back();
}

// Starts at the collider's own object and climbs, so the nearest body wins. Only bodies registered
// with this world count, which is why a disabled body lets its colliders pass to one farther up.
RigidBody* Impl::FindBody(const Collider& c) const {
    for (Transform* t = &c.transform(); t; t = t->parent())
        for (const auto& comp : t->gameObject().components())
            if (auto* rb = dynamic_cast<RigidBody*>(comp.get()))
                if (rb->world_ == &owner && rb->entry_) return rb;
    return nullptr;
}

void Impl::QueueCollider(Collider& c) {
    // A slot of zero or more means the collider is already waiting, so it can never be in the
    // queue twice.
    if (c.pendingSlot_ >= 0) return;
    c.pendingSlot_ = static_cast<int>(pending_.size());
    pending_.push_back(&c);
}

void Impl::UnqueueCollider(Collider& c) {
    if (c.pendingSlot_ < 0) return;
    Collider* last = pending_.back();
    // The last collider fills the gap. The slot is reset to -1 only after that, so it comes out
    // right when the collider removed is the last one.
    pending_[static_cast<size_t>(c.pendingSlot_)] = last;
    last->pendingSlot_ = c.pendingSlot_;
    pending_.pop_back();
    c.pendingSlot_ = -1;
}

// Gives a collider its place, in one of three ways. A solid collider under a body joins that
// body's entry as one more piece; a trigger under a body gets an entry of its own that follows the
// body; with no body above, it gets a static entry. Called only for colliders without an entry,
// after they have left the queue.
void Impl::AttachCollider(Collider& c) {
    RigidBody* b = FindBody(c);
    if (b) {
        auto* be = static_cast<Entry*>(b->entry_);
        if (c.isTrigger()) {
            // A separate entry, because a Bullet object either responds to contacts or does not: a
            // trigger inside the body's compound would push like the solid pieces.
            Entry* te = NewEntry();
            te->kind = be->kind;
            te->trigger = true;
            te->body = b;
            te->bodyEntry = be;
            te->poseSource = be->poseSource;
            te->colliders = {&c};
            be->triggers.push_back(te);
            RegisterDirect(te, te->poseSource);
            // Watched as well as the body's transform: moving the body changes the trigger's pose,
            // while moving the trigger's own object changes its offset and so its shape.
            if (&c.transform() != te->poseSource) RegisterDirect(te, &c.transform());
            ++triggerCount_;
            c.entry_ = te;
            c.childIndex_ = 0;
        } else {
            be->colliders.push_back(&c);
            c.entry_ = be;
            // This index must equal the collider's position in the list, because RebuildShape adds
            // the pieces in that order and ChildCollider maps Bullet's child number back through
            // it.
            c.childIndex_ = static_cast<int>(be->colliders.size()) - 1;
            if (&c.transform() != be->poseSource) RegisterDirect(be, &c.transform());
            QueueShape(be);
        }
        return;
    }
    Entry* se = NewEntry();
    se->kind = Kind::Static;
    se->trigger = c.isTrigger();
    se->poseSource = &c.transform();
    se->colliders = {&c};
    RegisterDirect(se, se->poseSource);
    ++staticCount_;
    // A static trigger is counted both here and among the statics; DestroyEntry lowers both in the
    // same way.
    if (se->trigger) ++triggerCount_;
    c.entry_ = se;
    c.childIndex_ = 0;
}

void Impl::DetachCollider(Collider& c) {
    auto* e = static_cast<Entry*>(c.entry_);
    if (!e) return;
    // Static and trigger entries hold exactly one collider, so the entry goes with it. A body's
    // entry stays, even with no colliders left.
    if (e->kind == Kind::Static || e->trigger) {
        DestroyEntry(e);
    } else {
        EraseOne(e->colliders, &c);
        // Pieces after the removed one move down by one, and their indices must follow.
        for (size_t i = 0; i < e->colliders.size(); ++i) e->colliders[i]->childIndex_ = static_cast<int>(i);
        if (&c.transform() != e->poseSource) UnregisterDirect(e, &c.transform());
        QueueShape(e);
    }
    c.entry_ = nullptr;
    c.childIndex_ = -1;
}

// Reads the position and rotation of the transform that places the entry, without its scale, which
// is built into the shape instead. On a non-finite pose or a quaternion of nearly zero length it
// returns false and leaves frame untouched, so callers must not use it then.
bool Impl::FramePose(const Entry* e, btTransform& frame) const {
    glm::vec3 p = e->poseSource->position();
    glm::quat q = e->poseSource->rotation();
    if (!Finite(p) || !Finite(q) || glm::length(q) < 1e-6f) {
        auto* me = const_cast<Entry*>(e);
        if (!me->warnedBadPose) {
            me->warnedBadPose = true;
            Log::Warning("PhysicsWorld: '" + e->poseSource->gameObject().name() +
                         "' has a non-finite pose; its physics keeps the last good one");
        }
        return false;
    }
    frame.setOrigin(ToBt(p));
    frame.setRotation(ToBt(glm::normalize(q)));
    return true;
}

// Goes from the transform's frame to Bullet's, whose origin is the centre of mass. With a single
// collider centred at (0, 1, 0) on an unrotated object at (5, 0, 0), the Bullet object sits at (5,
// 1, 0). Step applies the inverse when it writes poses back.
btTransform Impl::BodyTransform(const Entry* e, const btTransform& frame) const {
    return frame * btTransform(ToBt(e->offsetRotation), ToBt(e->com));
}

namespace {

// Builds the Bullet shape for one collider with the scale applied, and hands back the corrected
// sizes so that volume and inertia are worked out from what was really built. Only the outputs
// belonging to the shape's kind are set. Bad sizes are raised to the minimum with a single warning
// per build, however many were wrong.
std::unique_ptr<btCollisionShape> MakeShape(const Impl::ChildDesc& d, const Collider& c, glm::vec3& half, float& radius,
                                            float& cylinder) {
    const ColliderShape& s = d.shape;
    bool bad = false;
    auto dim = [&bad](float v) {
        if (!std::isfinite(v) || v < kMinDimension) {
            bad = true;
            return kMinDimension;
        }
        return v;
    };
    std::unique_ptr<btCollisionShape> out;
    switch (s.kind) {
        case ColliderShape::Kind::Box: {
            // Bullet wants half sizes: a size of 1 under a scale of 2 gives a half size of 1.
            half = glm::vec3(dim(s.size.x * d.scale.x * 0.5f), dim(s.size.y * d.scale.y * 0.5f),
                             dim(s.size.z * d.scale.z * 0.5f));
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            // The margin lies inside the box; keep it well under the smallest half size.
            box->setMargin(std::min(0.04f, 0.25f * std::min({half.x, half.y, half.z})));
            out = std::move(box);
            break;
        }
        case ColliderShape::Kind::Sphere: {
            // A sphere cannot become an ellipsoid, so uneven scale uses the largest axis: radius
            // 0.5 under scale (1, 3, 2) becomes 1.5.
            radius = dim(s.radius * std::max({d.scale.x, d.scale.y, d.scale.z}));
            out = std::make_unique<btSphereShape>(radius);
            break;
        }
        case ColliderShape::Kind::Capsule: {
            int axis = s.direction;
            if (axis < 0 || axis > 2) {
                Log::Warning("CapsuleCollider on '" + c.gameObject().name() + "': direction " + std::to_string(axis) +
                             " is not 0, 1 or 2; using 1 (Y)");
                axis = 1;
            }
            // The two axes across the capsule; for Y these are Z and X. The larger of their scales
            // widens the radius, while the scale along the axis stretches only the height.
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            radius = dim(s.radius * std::max(d.scale[u], d.scale[v]));
            float height = s.height * d.scale[axis];
            if (!std::isfinite(height)) {
                bad = true;
                height = 0.0f;
            }
            // Bullet's capsule height leaves out the caps: height 2 with radius 0.5 gives a
            // cylinder of 1. A height below the diameter gives 0, which is a sphere.
            cylinder = std::max(0.0f, height - 2.0f * radius);
            if (axis == 0)
                out = std::make_unique<btCapsuleShapeX>(radius, cylinder);
            else if (axis == 2)
                out = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
            else
                out = std::make_unique<btCapsuleShape>(radius, cylinder);
            break;
        }
    }
    if (bad)
        Log::Warning("Collider on '" + c.gameObject().name() +
                     "' has a zero, negative or non-finite size; using a tiny positive one");
    return out;
}

// Principal moments per unit mass of one child, about its own centre, in its own axes.
glm::vec3 ChildInertia(const ColliderShape& s, int axis, const glm::vec3& half, float radius, float cylinder) {
    switch (s.kind) {
        case ColliderShape::Kind::Box:
            // For a unit cube each half size is 0.5, which gives (0.25 + 0.25) / 3 = 1/6 on every
            // axis. That is also the value used when there is no volume to work from.
            return glm::vec3(half.y * half.y + half.z * half.z, half.x * half.x + half.z * half.z,
                             half.x * half.x + half.y * half.y) /
                   3.0f;
        case ColliderShape::Kind::Sphere:
            return glm::vec3(0.4f * radius * radius);
        case ColliderShape::Kind::Capsule: {
            // Solid cylinder of the full length: close enough for tumbling.
            const float length = cylinder + 2.0f * radius;
            // Radius 0.5 and cylinder 1 make a length of 2: (0.75 + 4) / 12 is about 0.396 across
            // the axis, against 0.125 along it.
            const float across = (3.0f * radius * radius + length * length) / 12.0f;
            glm::vec3 m(across);
            m[axis < 0 || axis > 2 ? 1 : axis] = 0.5f * radius * radius;
            return m;
        }
    }
    return glm::vec3(1.0f / 6.0f);
}

}  // namespace

// Rebuilds the entry's Bullet shape, centre of mass and inertia from its colliders as they are
// now. Without force it stops early when the pieces equal those last built. An entry already in
// the world is also given its body settings again, placed anew and woken; for one outside the
// world AddToWorld does that.
void Impl::RebuildShape(Entry* e, bool force) {
    shapeDirty_.Remove(e);
    Transform* ps = e->poseSource;
    // Pieces are described relative to the placing transform with its rotation undone but its
    // scale kept, so positions here are in world units and do not depend on where the object
    // stands.
    const glm::quat inv = glm::inverse(glm::normalize(ps->rotation()));
    const glm::vec3 origin = ps->position();
    std::vector<ChildDesc> descs;
    descs.reserve(e->colliders.size());
    for (Collider* c : e->colliders) {
        Transform& ct = c->transform();
        ChildDesc d;
        d.shape = c->shape();
        d.scale = glm::abs(ct.lossyScale());
        d.position = inv * (ct.TransformPoint(c->center()) - origin);
        d.rotation = glm::normalize(inv * ct.rotation());
        descs.push_back(d);
    }
    // Recorded even when nothing is rebuilt, otherwise SyncPoses would take the same scale for a
    // new one each time.
    e->builtScale = ps->lossyScale();
    if (!force && descs == e->built && e->childShapes.size() == descs.size()) return;

    btCollisionObject* o = e->object.get();
    if (e->inWorld && o->getBroadphaseHandle())
        // Cached contacts and algorithms belong to the old shape: let Bullet start afresh.
        broadphase->getOverlappingPairCache()->cleanProxyFromPairs(o->getBroadphaseHandle(), dispatcher.get());
    while (e->shape->getNumChildShapes() > 0) e->shape->removeChildShapeByIndex(e->shape->getNumChildShapes() - 1);
    // Until setCollisionShape below, the Bullet object may still point at a shape freed here, so
    // nothing between the two may step or query the world.
    e->childShapes.clear();

    struct Part {
        std::unique_ptr<btCollisionShape> shape;
        glm::vec3 half{0.0f};
        float radius = 0.0f, cylinder = 0.0f, volume = 0.0f;
    };
    std::vector<Part> parts(descs.size());
    float totalVolume = 0.0f;
    glm::vec3 weighted(0.0f);
    for (size_t i = 0; i < descs.size(); ++i) {
        Part& p = parts[i];
        p.shape = MakeShape(descs[i], *e->colliders[i], p.half, p.radius, p.cylinder);
        p.volume = Volume(descs[i].shape, p.half, p.radius, p.cylinder);
        totalVolume += p.volume;
        // Sums position times volume, so dividing by the total volume gives the common centre of
        // mass at even density.
        weighted += descs[i].position * p.volume;
    }

    if (descs.size() == 1) {
        // One collider: the object is the shape itself, in the collider's frame.
        const ChildDesc& d = descs[0];
        e->com = d.position;
        e->offsetRotation = d.rotation;
        e->inertiaPerMass =
            glm::max(ChildInertia(d.shape, d.shape.direction, parts[0].half, parts[0].radius, parts[0].cylinder),
                     glm::vec3(1e-6f));
        e->childShapes.push_back(std::move(parts[0].shape));
        o->setCollisionShape(e->childShapes[0].get());
    } else {
        // With no colliders the total is zero, and the centre falls back to the transform's own
        // origin.
        e->com = totalVolume > 0.0f ? weighted / totalVolume : glm::vec3(0.0f);
        e->offsetRotation = glm::quat(1, 0, 0, 0);
        glm::vec3 inertia(0.0f);
        for (size_t i = 0; i < descs.size(); ++i) {
            const ChildDesc& d = descs[i];
            Part& p = parts[i];
            // Bullet turns a body about the origin of its shape, so the pieces are shifted to put
            // the centre of mass there. Two unit cubes at x = -1 and x = 3 have their centre at x
            // = 1 and become pieces at -2 and 2.
            const glm::vec3 offset = d.position - e->com;
            if (totalVolume > 0.0f) {
                const float share = p.volume / totalVolume;
                const glm::vec3 local = ChildInertia(d.shape, d.shape.direction, p.half, p.radius, p.cylinder);
                const glm::mat3 r = glm::mat3_cast(d.rotation);
                // Turns the piece's moments into the body's axes and keeps only the diagonal, as
                // Bullet takes three moments and no cross terms. The two cubes at -2 and 2 give
                // 1/6 about X, and 1/6 + 4 about Y and Z once the offset term is added.
                for (int row = 0; row < 3; ++row) {
                    float sum = 0.0f;
                    for (int k = 0; k < 3; ++k) sum += r[k][row] * r[k][row] * local[k];
                    inertia[row] += share * sum;
                }
                // Parallel axes: the child's mass sits away from the common centre.
                inertia += share * glm::vec3(offset.y * offset.y + offset.z * offset.z,
                                             offset.x * offset.x + offset.z * offset.z,
                                             offset.x * offset.x + offset.y * offset.y);
            }
            e->shape->addChildShape(btTransform(ToBt(d.rotation), ToBt(offset)), p.shape.get());
            e->childShapes.push_back(std::move(p.shape));
        }
        e->inertiaPerMass = totalVolume > 0.0f ? glm::max(inertia, glm::vec3(1e-6f)) : glm::vec3(1.0f / 6.0f);
        o->setCollisionShape(e->shape.get());
    }
    e->built = std::move(descs);

    // The centre of mass and inertia may have changed, so the settings and the pose in the world
    // are both out of date. Placing as a teleport keeps a shifted centre from being read as
    // movement.
    if (e->inWorld) {
        if (e->rigid()) ApplyBodySettings(e);
        PlaceObject(e, true);
        if (e->kind == Kind::Dynamic) o->activate(true);
    }
}

// Copies mass, constraints, gravity and the fixed material values to Bullet. It can be called
// again at any time, but the mass has to come first, since Bullet turns the gravity acceleration
// into a force using it.
void Impl::ApplyBodySettings(Entry* e) {
    btRigidBody* rb = e->rigid();
    if (!rb) return;
    RigidBody& b = *e->body;
    if (e->kind == Kind::Kinematic) {
        rb->setMassProps(0, btVector3(0, 0, 0));
    } else {
        // Inertia is stored per unit of mass, so a change of mass needs no new shape.
        rb->setMassProps(b.mass(), ToBt(e->inertiaPerMass * b.mass()));
    }
    // setMassProps marks a massless body static: put the kind back afterwards.
    int flags =
        rb->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (e->kind == Kind::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb->setCollisionFlags(flags);
    // Keeps the world's gravity off the body, so that the setGravity call below can give each body
    // its own.
    rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb->updateInertiaTensor();
    const RigidbodyConstraints c = b.constraints();
    // Bullet multiplies motion along an axis by this factor, so 0 freezes the axis and 1 leaves it
    // free.
    auto freeAxis = [c](RigidbodyConstraints f) { return HasAll(c, f) ? 0.0f : 1.0f; };
    if (e->kind == Kind::Dynamic) {
        rb->setLinearFactor(btVector3(freeAxis(RigidbodyConstraints::FreezePositionX),
                                      freeAxis(RigidbodyConstraints::FreezePositionY),
                                      freeAxis(RigidbodyConstraints::FreezePositionZ)));
        rb->setAngularFactor(btVector3(freeAxis(RigidbodyConstraints::FreezeRotationX),
                                       freeAxis(RigidbodyConstraints::FreezeRotationY),
                                       freeAxis(RigidbodyConstraints::FreezeRotationZ)));
        rb->setGravity(b.useGravity() ? ToBt(gravity) : btVector3(0, 0, 0));
    } else {
        rb->setLinearFactor(btVector3(1, 1, 1));
        rb->setAngularFactor(btVector3(1, 1, 1));
        rb->setGravity(btVector3(0, 0, 0));
    }
    rb->setDamping(0, 0);  // drag is applied by the world, the usual engines' way
    rb->setFriction(kFriction);
    rb->setRestitution(0);
}

// Puts the Bullet object where its transform is. A kinematic body is swept there by the next step
// unless the move is a teleport; everything else is set down at once, and a dynamic body keeps its
// velocity. With a bad pose nothing moves.
void Impl::PlaceObject(Entry* e, bool teleport) {
    btTransform frame;
    if (!FramePose(e, frame)) return;
    const btTransform t = BodyTransform(e, frame);
    btCollisionObject* o = e->object.get();
    if (e->kind == Kind::Kinematic && e->rigid()) {
        // The pose the last sweep ended at. A move of 0.5 from it is swept and pushes what it
        // meets; a move of 5 is over the limit and becomes a teleport with no speed.
        const btTransform& from = o->getInterpolationWorldTransform();
        if ((t.getOrigin() - from.getOrigin()).length() > kMaxSweepDistance ||
            t.getRotation().angleShortestPath(from.getRotation()) > kMaxSweepAngle)
            teleport = true;
        e->motion->pose = t;
        // Bullet reads the motion state at the next step and sweeps from the last
        // pose with the matching velocity; a teleport moves both ends.
        o->setWorldTransform(t);
        if (teleport) o->setInterpolationWorldTransform(t);
        // Two steps, because the first sweeps to the new pose and the second finds no further
        // movement, which brings the derived velocity back to zero before the body is put to
        // sleep.
        AddMoving(e, 2);
    } else {
        o->setWorldTransform(t);
        o->setInterpolationWorldTransform(t);
        if (e->motion) e->motion->pose = t;
        if (e->kind == Kind::Dynamic && !e->trigger) {
            o->activate(true);
        } else {
            WakeOnce(e);
        }
    }
    // Done at once rather than at the next step, so that a ray cast before then finds the object
    // in its new place.
    if (e->inWorld && o->getBroadphaseHandle()) world->updateSingleAabb(o);
}

void Impl::AddToWorld(Entry* e) {
    if (e->inWorld) return;
    if (!e->object) {
        // Body solids get their btRigidBody when registered; this is for the rest.
        e->object = std::make_unique<btCollisionObject>();
        e->object->setCollisionShape(e->shape.get());
        e->object->setUserPointer(e);
    }
    // Forced, since the shape may be fresh or may have gone stale while the entry was outside the
    // world. The entry is not yet marked as inside, so this builds without placing.
    RebuildShape(e, true);
    btCollisionObject* o = e->object.get();
    if (btRigidBody* rb = e->rigid()) {
        ApplyBodySettings(e);
        world->addRigidBody(rb, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        // Set before PlaceObject, because AddMoving ignores entries outside the world and a
        // kinematic body would not join the moving list.
        e->inWorld = true;
        if (e->kind == Kind::Kinematic) {
            world->DropFromPerBodyLoops(rb);
            rb->setLinearVelocity(btVector3(0, 0, 0));
            rb->setAngularVelocity(btVector3(0, 0, 0));
            PlaceObject(e, true);
        } else {
            AddDynamic(e);
            // Bullet copies the world's gravity on adding: set the body's own after.
            rb->setGravity(e->body->useGravity() ? ToBt(gravity) : btVector3(0, 0, 0));
            PlaceObject(e, true);
            // Takes up the velocity held by the component, which is where RemoveBody saved it, so
            // disabling and enabling a body keeps its motion.
            rb->setLinearVelocity(ToBt(e->body->velocity_));
            rb->setAngularVelocity(ToBt(e->body->angularVelocity_));
            rb->forceActivationState(ACTIVE_TAG);
            rb->setDeactivationTime(0);
        }
    } else {
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        // Contacts are still found, which the events need, but the solver pushes nothing. Triggers
        // that follow a body come this way too: to Bullet they are static objects that get moved.
        if (e->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        o->setCollisionFlags(flags);
        o->setFriction(kFriction);
        btTransform frame;
        // A static entry with no usable pose still has to go somewhere, so it starts at the
        // world's origin.
        if (!FramePose(e, frame)) frame.setIdentity();
        o->setWorldTransform(BodyTransform(e, frame));
        o->setInterpolationWorldTransform(BodyTransform(e, frame));
        world->addCollisionObject(o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        e->inWorld = true;
        WakeOnce(e);
    }
    unplaced_.Remove(e);
}

// Takes the object out of Bullet but keeps the entry, its shape and its watches, so AddToWorld can
// put it back. It also leaves the lists that Step walks, because those loops expect entries that
// are in the world.
void Impl::RemoveFromWorld(Entry* e) {
    if (!e->inWorld) return;
    if (btRigidBody* rb = e->rigid())
        world->removeRigidBody(rb);
    else
        world->removeCollisionObject(e->object.get());
    e->object->setIslandTag(-1);
    e->object->setCompanionId(-1);
    e->inWorld = false;
    RemoveMoving(e);
    dynamics_.Remove(e);
    awake_.Remove(e);
}

// Carries a body's triggers along after Step has written the body's pose, since that write is
// skipped by the watches. Takes the transform's frame, not Bullet's centre of mass, because each
// trigger has its own offset from it.
void Impl::MoveTriggers(Entry* be, const btTransform& frame) {
    for (Entry* te : be->triggers) {
        if (!te->inWorld) continue;
        const btTransform t = BodyTransform(te, frame);
        te->object->setWorldTransform(t);
        te->object->setInterpolationWorldTransform(t);
        world->updateSingleAabb(te->object.get());
        WakeOnce(te);
    }
}

void Impl::AddMoving(Entry* e, int steps) {
    // Takes the larger count, so a new request never cuts short a sweep still under way.
    e->movingSteps = std::max(e->movingSteps, steps);
    if (!e->inWorld) return;
    moving_.Add(e);
    e->object->forceActivationState(ACTIVE_TAG);
}

void Impl::RemoveMoving(Entry* e) {
    moving_.Remove(e);
    e->movingSteps = 0;
}

void Impl::AddDynamic(Entry* e) {
    dynamics_.Add(e);
}

void Impl::RemoveDynamic(Entry* e) {
    dynamics_.Remove(e);
}

// Bullet skips a pair when both sides are inactive, so a static or trigger that was just added or
// moved would miss a sleeping body. It is kept active for one step, after which Step puts it back
// to sleep.
void Impl::WakeOnce(Entry* e) {
    if (!e->inWorld) return;
    e->object->forceActivationState(ACTIVE_TAG);
    awake_.Add(e);
}

// ---------------------------------------------------------------------------
// Registration.

void Impl::AddBody(RigidBody& b) {
    if (b.entry_) return;
    Entry* be = NewEntry();
    be->kind = b.isKinematic() ? Kind::Kinematic : Kind::Dynamic;
    be->body = &b;
    be->bodyEntry = be;
    be->poseSource = &b.transform();
    be->motion = std::make_unique<MotionState>();
    btRigidBody::btRigidBodyConstructionInfo info(0, be->motion.get(), be->shape.get());
    info.m_friction = kFriction;
    auto rb = std::make_unique<btRigidBody>(info);
    rb->setUserPointer(be);
    be->object = std::move(rb);
    ++bodyCount_;
    // Set before the search below, since FindBody only accepts a body that already has its entry
    // and world.
    b.entry_ = be;
    b.world_ = &owner;
    RegisterDirect(be, be->poseSource);
    // Colliders below that were static, or on a farther body, now belong here.
    for (Collider* c : b.gameObject().GetComponentsInChildren<Collider>(true))
        if (c->world_ == &owner && c->entry_ && FindBody(*c) == &b) {
            DetachCollider(*c);
            QueueCollider(*c);
        }
}

void Impl::RemoveBody(RigidBody& b) {
    auto* be = static_cast<Entry*>(b.entry_);
    if (!be) return;
    if (btRigidBody* rb = be->rigid(); rb && be->kind == Kind::Dynamic) {
        // Bullet's object is about to be freed, so the velocity is saved in the component for a
        // later AddBody. Kinematic velocity is only sweep speed and is not kept.
        b.velocity_ = ToGlm(rb->getLinearVelocity());
        b.angularVelocity_ = ToGlm(rb->getAngularVelocity());
    }
    // Its colliders fall back to static or to a body farther up, at the next step.
    for (Collider* c : be->colliders) {
        c->entry_ = nullptr;
        c->childIndex_ = -1;
        QueueCollider(*c);
    }
    // Emptied so that DestroyEntry does not touch colliders that are already back in the queue.
    be->colliders.clear();
    while (!be->triggers.empty()) {
        Entry* te = be->triggers.back();
        // The collider has to be read before its entry is destroyed.
        Collider* c = te->colliders.front();
        DestroyEntry(te);
        QueueCollider(*c);
    }
    DestroyEntry(be);
    b.entry_ = nullptr;
    b.world_ = nullptr;
}

void Impl::AddCollider(Collider& c) {
    c.world_ = &owner;
    QueueCollider(c);
}

// The collider may be waiting in the queue or may have an entry; both calls do nothing when their
// case does not apply.
void Impl::RemoveCollider(Collider& c) {
    UnqueueCollider(c);
    DetachCollider(c);
    c.world_ = nullptr;
}

// A collider still in the queue needs nothing here, because its shape is read when it is attached
// and built.
void Impl::ColliderShapeChanged(Collider& c) {
    if (auto* e = static_cast<Entry*>(c.entry_)) QueueShape(e);
}

void Impl::ColliderKindChanged(Collider& c) {
    // Becoming a trigger or a solid calls for a different sort of entry, so the collider is
    // detached and placed again. One still in the queue will read the flag when it is attached.
    if (!c.entry_) return;
    DetachCollider(c);
    QueueCollider(c);
}

void Impl::BodyKindChanged(RigidBody& b) {
    auto* be = static_cast<Entry*>(b.entry_);
    if (!be) return;
    const bool was = be->inWorld;
    // Taken out and added again because the kind decides Bullet's flags, the per-body loops and
    // the list the entry belongs to. The kind may only change while the entry is outside.
    RemoveFromWorld(be);
    be->kind = b.isKinematic() ? Kind::Kinematic : Kind::Dynamic;
    if (btRigidBody* rb = be->rigid()) {
        // A released body starts from rest; it does not inherit its sweep speed.
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
        rb->clearForces();
    }
    b.velocity_ = glm::vec3(0.0f);
    b.angularVelocity_ = glm::vec3(0.0f);
    // An entry that was still waiting is left for Flush to add.
    if (was) AddToWorld(be);
    for (Entry* te : be->triggers) {
        te->kind = be->kind;
        // The pair filter looks at the trigger's kind, which follows its body, so its pairs are
        // decided again.
        if (te->inWorld) world->refreshBroadphaseProxy(te->object.get());
    }
}

void Impl::BodyPropertiesChanged(RigidBody& b) {
    auto* be = static_cast<Entry*>(b.entry_);
    if (!be) return;
    ApplyBodySettings(be);
    if (be->inWorld && be->kind == Kind::Dynamic) be->object->forceActivationState(ACTIVE_TAG);
}

void Impl::BodyDetectChanged(RigidBody& b) {
    auto* be = static_cast<Entry*>(b.entry_);
    if (!be) return;
    // Pairs are decided when proxies meet: rebuild them under the new rule.
    if (be->inWorld) world->refreshBroadphaseProxy(be->object.get());
    for (Entry* te : be->triggers)
        if (te->inWorld) world->refreshBroadphaseProxy(te->object.get());
    if (be->inWorld && be->kind == Kind::Dynamic) be->object->activate(true);
}

void Impl::Teleport(RigidBody& b) {
    auto* be = static_cast<Entry*>(b.entry_);
    if (!be) return;
    // Remembered until a usable pose has been applied, so the jump is not swept even when the
    // transform is read later. Queued by hand because the pose must be looked at even if no watch
    // reports a change.
    be->teleport = true;
    QueuePose(be);
    for (Entry* te : be->triggers) QueuePose(te);
}

void Impl::SetGravity(const glm::vec3& g) {
    gravity = g;
    world->setGravity(ToBt(g));
    for (Entry* e : dynamics_.items) {
        // Bodies that ignore gravity keep their zero. The others are woken, or a sleeping body
        // would hang where it is after the direction changes.
        if (!e->body->useGravity()) continue;
        e->rigid()->setGravity(ToBt(g));
        e->object->activate(true);
    }
}

// ---------------------------------------------------------------------------
// The step.

void Impl::Flush() {
    while (!pending_.empty()) {
        Collider* c = pending_.back();
        // Taken off the queue before it is attached, so the slot is free should the collider need
        // queueing again.
        pending_.pop_back();
        c->pendingSlot_ = -1;
        AttachCollider(*c);
    }
    std::vector<Entry*>& list = scratchEntries_;
    shapeDirty_.TakeAll(list);
    for (Entry* e : list)
        if (e->inWorld) RebuildShape(e, false);  // new entries are built as they are added
    unplaced_.TakeAll(list);
    for (Entry* e : list) AddToWorld(e);
}

// Moves the Bullet objects whose transforms changed since the last sync. Runs after Flush, so the
// entries it places already have their current shapes.
void Impl::SyncPoses() {
    std::vector<Entry*>& dirty = scratchEntries_;
    poseDirty_.TakeAll(dirty);
    for (Entry* e : dirty) {
        if (!e->inWorld) continue;
        // Scale is part of the built shape, so a new scale means a rebuild and not just a move.
        if (e->poseSource->lossyScale() != e->builtScale) {
            RebuildShape(e, false);  // places it too
            // RebuildShape returns without placing when the pieces come out equal, for instance
            // when a scale of 1 becomes -1 on a centred box, so the pose is applied here in any
            // case.
            PlaceObject(e, e->teleport);
            e->teleport = false;
            NoteSynced(e);
            continue;
        }
        btTransform frame;
        if (!FramePose(e, frame)) continue;
        // Setting a transform to what it already was (gameplay often does, every
        // frame) must neither cost a sweep nor wake a sleeping body.
        const btTransform t = BodyTransform(e, frame);
        // A kinematic body is compared with the target it was last given, any other object with
        // where Bullet has it now. That also lets a dynamic body's own written pose pass as
        // unchanged.
        const btTransform& now =
            e->kind == Kind::Kinematic && e->rigid() ? e->motion->pose : e->object->getWorldTransform();
        if (!e->teleport && t == now) continue;
        NoteSynced(e);
        PlaceObject(e, e->teleport);
        e->teleport = false;
    }
}

// One physics step: take in changes, advance, write back, report. Callbacks run at the very end,
// when poses are settled and no list is being walked, so they may add, move or remove bodies and
// colliders.
void Impl::Step(float dt) {
    ++stepIndex_;
    syncedLastStep_ = 0;
    Flush();
    SyncPoses();
    // Written as a negation so that NaN is refused too. Queued changes have been applied by now
    // even when no time passes.
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;

    for (Entry* e : dynamics_.items) {
        btRigidBody* rb = e->rigid();
        e->activeThisStep = rb->isActive();
        if (!e->activeThisStep) continue;
        const RigidBody& b = *e->body;
        // Drag the usual engines' way: v /= 1 + drag * dt each step.
        if (b.drag() > 0.0f) rb->setLinearVelocity(rb->getLinearVelocity() / (1.0f + b.drag() * dt));
        if (b.angularDrag() > 0.0f) rb->setAngularVelocity(rb->getAngularVelocity() / (1.0f + b.angularDrag() * dt));
        // Kept from before the solver runs, because a contact's relative velocity must show the
        // approach and not the state after the hit.
        e->preVelocity = ToGlm(rb->getLinearVelocity());
        e->preAngular = ToGlm(rb->getAngularVelocity());
        e->preTransform = rb->getWorldTransform();
    }

    for (Entry* e : moving_.items) NoteSynced(e);  // Bullet sweeps these
    // Zero substeps makes Bullet take exactly one step of dt, with no time carried over and no
    // interpolation.
    world->stepSimulation(dt, 0, dt);

    awake_.TakeAll(scratchEntries_);
    for (Entry* e : scratchEntries_) e->object->forceActivationState(ISLAND_SLEEPING);
    // Walked from the back, because RemoveMoving takes entries out of the list. An entry given two
    // steps drops to 1 here the first time, and leaves at 0 the second time.
    for (size_t i = moving_.size(); i-- > 0;) {
        Entry* e = moving_.items[i];
        if (--e->movingSteps > 0) continue;
        RemoveMoving(e);
        e->object->forceActivationState(ISLAND_SLEEPING);
    }

    // Dynamic bodies write their poses back.
    for (Entry* e : dynamics_.items) {
        // Sleeping bodies did not record their earlier pose this step, so there is nothing valid
        // to compare with.
        if (!e->activeThisStep) continue;
        btRigidBody* rb = e->rigid();
        btTransform t = rb->getWorldTransform();
        const btTransform& pre = e->preTransform;
        const RigidbodyConstraints c = e->body->constraints();
        if (c != RigidbodyConstraints::None) {
            // The solver honours the factors up to rounding: hold frozen axes exactly.
            btVector3 o = t.getOrigin();
            if (HasAll(c, RigidbodyConstraints::FreezePositionX)) o.setX(pre.getOrigin().x());
            if (HasAll(c, RigidbodyConstraints::FreezePositionY)) o.setY(pre.getOrigin().y());
            if (HasAll(c, RigidbodyConstraints::FreezePositionZ)) o.setZ(pre.getOrigin().z());
            t.setOrigin(o);
            // Only when all three turning axes are frozen can the old orientation simply be put
            // back; single frozen axes rely on the angular factor.
            if (HasAll(c, RigidbodyConstraints::FreezeRotation)) t.setBasis(pre.getBasis());
            rb->setWorldTransform(t);
            rb->setInterpolationWorldTransform(t);
        }
        // Undoes BodyTransform, leading from the centre of mass back to the object's own origin: a
        // Bullet object at (5, 1, 0) with offset (0, 1, 0) gives (5, 0, 0).
        const btTransform frame = t * btTransform(ToBt(e->offsetRotation), ToBt(e->com)).inverse();
        Transform& tr = *e->poseSource;
        // While this is set, OnWatchChanged ignores the body and its triggers. Other entries under
        // the same transform, such as a child body, are still queued.
        writing_ = e;
        // Only what the step changed: an unturned body keeps its transform's
        // rotation (and Euler angles) exactly as gameplay set them.
        if (t.getOrigin() != pre.getOrigin() || t.getBasis() != pre.getBasis())
            tr.SetPosition(ToGlm(frame.getOrigin()));
        // The position is written for a pure turn as well, because turning about an offset centre
        // of mass moves the object's origin.
        if (t.getBasis() != pre.getBasis()) tr.SetRotation(ToGlm(frame.getRotation()));
        writing_ = nullptr;
        MoveTriggers(e, frame);
        NoteSynced(e);
    }

    // All events are collected before the first is delivered, since a callback can change the
    // contacts being read.
    std::vector<Event> events;
    DeriveEvents(events);
    Dispatch(events);
}

namespace {

// Maps Bullet's child number to a collider. A single collider is used without a compound, so
// Bullet reports no valid child and the only collider is the answer; with several colliders an
// invalid number gives null and the contact is skipped.
Collider* ChildCollider(const Entry* e, int index) {
    if (index >= 0 && index < static_cast<int>(e->colliders.size())) return e->colliders[static_cast<size_t>(index)];
    if (e->colliders.size() == 1) return e->colliders.front();
    return nullptr;
}

// Velocity of a point on the object: that of the centre plus the turning part. Turning at (0, 0,
// 2) adds (0, 1, 0) at a point 0.5 along X from the centre. Dynamic bodies use the velocity saved
// before the solver, kinematic ones the sweep's, and statics have none.
glm::vec3 VelocityAt(const Entry* e, const glm::vec3& p) {
    const btRigidBody* rb = e->rigid();
    if (!rb) {
        // A body's trigger moves with its body.
        if (e->bodyEntry && e->bodyEntry != e) return VelocityAt(e->bodyEntry, p);
        return glm::vec3(0.0f);
    }
    const glm::vec3 com = ToGlm(rb->getCenterOfMassPosition());
    if (e->kind == Kind::Dynamic) return e->preVelocity + glm::cross(e->preAngular, p - com);
    return ToGlm(rb->getLinearVelocity()) + glm::cross(ToGlm(rb->getAngularVelocity()), p - com);
}

}  // namespace

// Compares the pairs touching now with those of the last step and creates one event for each new
// pair, gathering all its contact points. A pair that parts simply drops out of the set, so that
// touching again later makes a new event.
void Impl::DeriveEvents(std::vector<Event>& out) {
    std::vector<Key>& now = scratchKeys_;
    now.clear();
    std::map<Key, size_t> fresh;
    const int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        auto* e0 = static_cast<Entry*>(m->getBody0()->getUserPointer());
        auto* e1 = static_cast<Entry*>(m->getBody1()->getUserPointer());
        if (!e0 || !e1) continue;
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            Collider* c0 = ChildCollider(e0, p.m_index0);
            Collider* c1 = ChildCollider(e1, p.m_index1);
            if (!c0 || !c1) continue;
            // The smaller id goes first, so a pair has the same key whichever order Bullet lists
            // the bodies in.
            const Key key = c0->id() < c1->id() ? Key{c0->id(), c1->id()} : Key{c1->id(), c0->id()};
            // At a gap of 0.005 a pair already touching goes on touching, while a new one has not
            // begun; at 0.02 both are apart. The search relies on touching_ being sorted.
            const bool was = std::binary_search(touching_.begin(), touching_.end(), key);
            // Manifolds keep points that are near but apart: only touching counts.
            if (p.getDistance() > (was ? kKeepTouching : 0.0f)) continue;
            // Pushed once per point, so a pair may appear several times until the duplicates are
            // removed below.
            now.push_back(key);
            if (was) continue;
            // Several manifolds can belong to one pair, so the map finds the event started by an
            // earlier point and adds to it.
            auto [it, inserted] = fresh.try_emplace(key, out.size());
            const glm::vec3 point = (ToGlm(p.m_positionWorldOnA) + ToGlm(p.m_positionWorldOnB)) * 0.5f;
            if (inserted) {
                Event ev;
                ev.key = key;
                ev.trigger = e0->trigger || e1->trigger;
                ev.colliderA = c0;
                ev.colliderB = c1;
                ev.bodyA = e0->body;
                ev.bodyB = e1->body;
                // Seen from A: the other side's velocity minus its own, at the first contact
                // point. MakeCollision flips it for B.
                ev.relativeVelocityA = VelocityAt(e1, point) - VelocityAt(e0, point);
                out.push_back(std::move(ev));
            }
            Event& ev = out[it->second];
            // The normal on B points from B toward A: A's view when A is body 0.
            const bool aIsBody0 = ev.colliderA.Get() == c0;
            const glm::vec3 normal = ToGlm(p.m_normalWorldOnB) * (aIsBody0 ? 1.0f : -1.0f);
            ContactPoint cp;
            cp.point = point;
            cp.normal = normal;
            cp.separation = p.getDistance();
            cp.thisCollider = aIsBody0 ? c0 : c1;
            cp.otherCollider = aIsBody0 ? c1 : c0;
            ev.pointsA.push_back(cp);
            // Bullet keeps only the push along the normal in this value, so friction is not part
            // of the sum.
            ev.impulseA += normal * p.getAppliedImpulse();
        }
    }
    // Sorted and without duplicates, as the next step's binary search and the count of touching
    // pairs need. The swap leaves the old list in the scratch vector, whose memory is used again.
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    touching_.swap(now);
}

namespace {

// Every component of the collider's object, and of its body's object when that
// is another one; each checked for life right before its call.
template <class Fn>
void Deliver(const Weak<Collider>& self, const Weak<RigidBody>& body, Fn&& call) {
    Collider* c = self.Get();
    if (!c) return;
    // Collected as weak references before any call, so a callback that adds or destroys components
    // cannot upset the loop.
    std::vector<Weak<Component>> targets;
    auto collect = [&targets](GameObject& o) {
        if (o.IsDestroyRequested()) return;
        for (const auto& comp : o.components()) targets.emplace_back(comp.get());
    };
    collect(c->gameObject());
    if (RigidBody* b = body.Get(); b && &b->gameObject() != &c->gameObject()) collect(b->gameObject());
    for (const Weak<Component>& w : targets) {
        Component* comp = w.Get();
        if (!comp || comp->IsDestroyRequested() || comp->gameObject().IsDestroyRequested()) continue;
        call(*comp);
    }
}

// Builds one side's view of an event stored from A's side. For B the colliders trade places and
// the normals, impulse and relative velocity change sign, so a normal of (0, 1, 0) for A is (0,
// -1, 0) for B.
Collision MakeCollision(const Impl::Event& ev, bool forA) {
    Collision col;
    Collider* other = (forA ? ev.colliderB : ev.colliderA).Get();
    RigidBody* otherBody = (forA ? ev.bodyB : ev.bodyA).Get();
    col.collider = other;
    col.rigidbody = otherBody;
    // The body's object comes first: touching a collider on a child object reports the parent that
    // carries the body.
    col.gameObject = otherBody ? &otherBody->gameObject() : (other ? &other->gameObject() : nullptr);
    col.contacts = ev.pointsA;
    if (!forA)
        for (ContactPoint& cp : col.contacts) {
            cp.normal = -cp.normal;
            std::swap(cp.thisCollider, cp.otherCollider);
        }
    col.impulse = forA ? ev.impulseA : -ev.impulseA;
    col.relativeVelocity = forA ? ev.relativeVelocityA : -ev.relativeVelocityA;
    return col;
}

}  // namespace

// Delivers events in the order they were found, A's side before B's. Handlers may destroy either
// side, so the colliders are checked again before every call, and the rest of an event is dropped
// once one of them is gone.
void Impl::Dispatch(const std::vector<Event>& events) {
    for (const Event& ev : events) {
        if (!ev.colliderA || !ev.colliderB) continue;
        if (ev.trigger) {
            Deliver(ev.colliderA, ev.bodyA, [&ev](Component& c) {
                if (Collider* other = ev.colliderB.Get()) c.DispatchTriggerEnter(*other);
            });
            Deliver(ev.colliderB, ev.bodyB, [&ev](Component& c) {
                if (Collider* other = ev.colliderA.Get()) c.DispatchTriggerEnter(*other);
            });
            continue;
        }
        Deliver(ev.colliderA, ev.bodyA, [&ev](Component& c) {
            if (!ev.colliderB) return;
            c.DispatchCollisionEnter(MakeCollision(ev, true));
        });
        Deliver(ev.colliderB, ev.bodyB, [&ev](Component& c) {
            if (!ev.colliderA) return;
            c.DispatchCollisionEnter(MakeCollision(ev, false));
        });
    }
}

namespace {

struct RayCallback final : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, bool triggers)
        : ClosestRayResultCallback(from, to), hitTriggers(triggers) {}
    // Takes the place of Bullet's own filter: colliders of a body with detection off are passed
    // through, and triggers are hit only on request.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        auto* e = o ? static_cast<Entry*>(o->getUserPointer()) : nullptr;
        if (!e || !e->detect()) return false;
        return hitTriggers || !e->trigger;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // Calls only come when nearer than the best so far: the last one wins.
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    bool hitTriggers;
    int child = -1;
};

}  // namespace

// Returns the nearest hit or nothing. The direction need not be of unit length, but a zero or
// non-finite one finds nothing, as does a distance that is NaN, zero or negative.
std::optional<RaycastHit> Impl::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                        bool hitTriggers) {
    const float length = glm::length(direction);
    if (!Finite(origin) || !Finite(direction) || !(length > 1e-12f) || std::isnan(maxDistance) || maxDistance <= 0)
        return std::nullopt;
    // Brings the world up to date without advancing it, so an object moved or created since the
    // last step is found where it is now.
    Flush();
    SyncPoses();
    const glm::vec3 dir = direction / length;
    // Bullet needs a finite end point, so an infinite distance is cut to a million units.
    const float reach = std::isfinite(maxDistance) ? maxDistance : 1e6f;
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * reach);
    RayCallback cb(from, to, hitTriggers);
    world->rayTest(from, to, cb);
    if (!cb.hasHit() || !cb.m_collisionObject) return std::nullopt;
    auto* e = static_cast<Entry*>(cb.m_collisionObject->getUserPointer());
    if (!e) return std::nullopt;
    RaycastHit hit;
    hit.point = ToGlm(cb.m_hitPointWorld);
    hit.normal = glm::normalize(ToGlm(cb.m_hitNormalWorld));
    // The hit comes as a fraction of the ray: 0.25 on a reach of 100 is a distance of 25.
    hit.distance = cb.m_closestHitFraction * reach;
    hit.collider = ChildCollider(e, cb.child);
    hit.rigidbody = e->body;
    return hit;
}

// ---------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(*this)) {}
// Defaulted here because the unique_ptr needs the full Impl type to delete it.
PhysicsWorld::~PhysicsWorld() = default;

glm::vec3 PhysicsWorld::gravity() const {
    return impl_->gravity;
}

void PhysicsWorld::SetGravity(const glm::vec3& g) {
    // A single NaN in the gravity would spread to the velocity and pose of every body that uses
    // it, so the old value is kept.
    if (!Finite(g)) {
        Log::Warning("PhysicsWorld: gravity must be finite; keeping the current value");
        return;
    }
    impl_->SetGravity(g);
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                                bool hitTriggers) {
    return impl_->Raycast(origin, direction, maxDistance, hitTriggers);
}

// A static trigger appears in both staticColliders and triggers, so the counts cannot be added up
// to a number of colliders.
PhysicsWorld::Stats PhysicsWorld::stats() const {
    Stats s;
    s.bodies = impl_->bodyCount_;
    s.staticColliders = impl_->staticCount_;
    s.triggers = impl_->triggerCount_;
    s.syncedLastStep = impl_->syncedLastStep_;
    s.touchingPairs = static_cast<int>(impl_->touching_.size());
    return s;
}

void PhysicsWorld::OnPhysicsStep(float dt) {
    impl_->Step(dt);
}

void PhysicsWorld::OnSceneTeardown() {
    impl_->touching_.clear();
}

}  // namespace Engine
