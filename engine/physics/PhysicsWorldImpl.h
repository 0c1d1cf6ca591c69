#pragma once
// Private to engine/physics: the Bullet side of PhysicsWorld. Game code includes
// PhysicsWorld.h only.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace Engine {

class GameObject;

struct PhysicsWorld::Impl {
    enum class Kind : uint8_t { Static, Kinematic, Dynamic };

    struct Entry;

    // Watches one transform for the entries that mirror it. A transform is
    // watched when an entry depends on it directly (`direct`) or when some
    // descendant is watched (`below` counts those registrations), so a change
    // anywhere up the chain reaches the entries below without polling.
    struct Watch final : Transform::ChangeObserver {
        Impl* impl = nullptr;
        Transform* transform = nullptr;
        Transform* parent = nullptr;  // as last seen, to notice reparenting
        std::vector<Entry*> direct;
        int below = 0;
        int slot = -1;  // in watches_
        void OnTransformChanged(Transform&) override { impl->OnWatchChanged(*this); }
    };

    class MotionState final : public btMotionState {
    public:
        btTransform pose = btTransform::getIdentity();
        void getWorldTransform(btTransform& t) const override { t = pose; }
        void setWorldTransform(const btTransform& t) override { pose = t; }
    };

    // What a compound child was built from, to skip rebuilds that change nothing.
    struct ChildDesc {
        ColliderShape shape;
        glm::vec3 position{0.0f};
        glm::quat rotation{1, 0, 0, 0};
        glm::vec3 scale{1.0f};
        bool operator==(const ChildDesc& o) const;
    };

    // One Bullet collision object: a body's solid shape (compound of its
    // non-trigger colliders), one trigger collider of a body, or one static collider.
    struct Entry {
        Kind kind = Kind::Static;
        bool trigger = false;
        bool inWorld = false;
        bool teleport = false;
        bool activeThisStep = false;
        uint64_t syncedStep = 0;  // last step its pose was pushed or pulled
        int movingSteps = 0;      // kinematic: steps left in the moving list
        int slot = -1;            // in entries_
        // Places in the world's lists (EntryList), -1 when not in one.
        int dynamicSlot = -1, movingSlot = -1, poseSlot = -1, shapeSlot = -1, awakeSlot = -1, unplacedSlot = -1;
        RigidBody* body = nullptr;   // owning body (body solids and body triggers)
        Entry* bodyEntry = nullptr;  // the body's solid entry; itself for a body solid
        Transform* poseSource = nullptr;
        std::vector<Collider*> colliders;  // compound child i
        std::vector<ChildDesc> built;
        std::vector<Entry*> triggers;     // body solid: its trigger entries
        std::vector<Transform*> watched;  // direct registrations
        std::unique_ptr<btCompoundShape> shape;
        std::vector<std::unique_ptr<btCollisionShape>> childShapes;
        std::unique_ptr<MotionState> motion;
        std::unique_ptr<btCollisionObject> object;  // a btRigidBody for body solids
        // From the poseSource frame to the Bullet object's frame: the centre of
        // mass for a compound, the collider's own frame for a single collider
        // (built without a compound, whose children lose contact at zero gap).
        glm::vec3 com{0.0f};
        glm::quat offsetRotation{1, 0, 0, 0};
        glm::vec3 inertiaPerMass{1.0f / 6.0f};  // diagonal, for a mass of 1
        glm::vec3 builtScale{1.0f};             // poseSource scale the shape was built at
        glm::vec3 preVelocity{0.0f};
        glm::vec3 preAngular{0.0f};
        btTransform preTransform = btTransform::getIdentity();
        bool warnedBadPose = false;

        btRigidBody* rigid() const {
            return kind == Kind::Static || trigger ? nullptr : static_cast<btRigidBody*>(object.get());
        }
        bool detect() const;
    };

    // Entries that each know their place in the list: adding twice is a no-op
    // and removal is O(1), so a tower of thousands is never searched.
    struct EntryList {
        explicit EntryList(int Entry::*s) : slot(s) {}
        std::vector<Entry*> items;
        int Entry::*slot;
        bool empty() const { return items.empty(); }
        size_t size() const { return items.size(); }
        void Add(Entry* e) {
            if (e->*slot >= 0) return;
            e->*slot = static_cast<int>(items.size());
            items.push_back(e);
        }
        void Remove(Entry* e) {
            const int i = e->*slot;
            if (i < 0) return;
            Entry* last = items.back();
            items[static_cast<size_t>(i)] = last;
            last->*slot = i;
            items.pop_back();
            e->*slot = -1;
        }
        // Empties the list into `out` (cleared first), clearing every slot.
        void TakeAll(std::vector<Entry*>& out) {
            out.clear();
            out.swap(items);
            for (Entry* e : out) e->*slot = -1;
        }
    };

    struct Key {
        uint64_t a, b;  // collider ids, a < b
        bool operator<(const Key& o) const { return a != o.a ? a < o.a : b < o.b; }
        bool operator==(const Key& o) const { return a == o.a && b == o.b; }
    };

    // A pair that started touching, copied out of Bullet before any callback runs.
    struct Event {
        Key key;
        bool trigger = false;
        Weak<Collider> colliderA, colliderB;
        Weak<RigidBody> bodyA, bodyB;
        std::vector<ContactPoint> pointsA;  // as seen from A; B's view flips the normals
        glm::vec3 impulseA{0.0f};
        glm::vec3 relativeVelocityA{0.0f};  // velocity of B relative to A
    };

    class World;
    class Islands;
    struct Filter final : btOverlapFilterCallback {
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    };

    explicit Impl(PhysicsWorld& owner);
    ~Impl();

    PhysicsWorld& owner;

    // Registration, from the components.
    void AddBody(RigidBody& body);
    void RemoveBody(RigidBody& body);
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void ColliderShapeChanged(Collider& collider);
    void ColliderKindChanged(Collider& collider);
    void BodyKindChanged(RigidBody& body);
    void BodyPropertiesChanged(RigidBody& body);  // gravity, constraints, mass, drag
    void BodyDetectChanged(RigidBody& body);
    void Teleport(RigidBody& body);

    // The step.
    void Step(float dt);
    void Flush();
    void SyncPoses();
    void SetGravity(const glm::vec3& g);
    std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                      bool hitTriggers);
    RigidBody* FindBody(const Collider& collider) const;

    // Transform observation.
    void OnWatchChanged(Watch& w);
    Watch* WatchOf(Transform& t, bool create);
    void RegisterDirect(Entry* e, Transform* t);
    void UnregisterDirect(Entry* e, Transform* t);
    void ReleaseIfUnused(Watch* w);
    void QueuePose(Entry* e);
    void QueueShape(Entry* e);

    // Entries.
    Entry* NewEntry();
    void DestroyEntry(Entry* e);
    void AttachCollider(Collider& c);
    void DetachCollider(Collider& c);
    void QueueCollider(Collider& c);
    void UnqueueCollider(Collider& c);
    void RebuildShape(Entry* e, bool force);
    void AddToWorld(Entry* e);
    void RemoveFromWorld(Entry* e);
    void ApplyBodySettings(Entry* e);
    void PlaceObject(Entry* e, bool teleport);
    void MoveTriggers(Entry* bodyEntry, const btTransform& frame);
    void AddMoving(Entry* e, int steps);
    void RemoveMoving(Entry* e);
    void AddDynamic(Entry* e);
    void RemoveDynamic(Entry* e);
    void WakeOnce(Entry* e);
    bool FramePose(const Entry* e, btTransform& frame) const;  // poseSource pose, without scale
    btTransform BodyTransform(const Entry* e, const btTransform& frame) const;
    void DeriveEvents(std::vector<Event>& out);
    void Dispatch(const std::vector<Event>& events);

    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<World> world;
    Filter filter;

    std::vector<std::unique_ptr<Entry>> entries_;
    EntryList dynamics_{&Entry::dynamicSlot};  // dynamic bodies in the world
    EntryList moving_{&Entry::movingSlot};     // kinematic bodies Bullet must sweep this step
    EntryList poseDirty_{&Entry::poseSlot};    // transform changed since the last step
    EntryList shapeDirty_{&Entry::shapeSlot};
    EntryList awake_{&Entry::awakeSlot};        // static or trigger objects active for this step only
    EntryList unplaced_{&Entry::unplacedSlot};  // created, not yet in Bullet's world
    std::vector<Collider*> pending_;            // colliders waiting to be placed
    std::vector<Watch*> watches_;               // every watch alive, for teardown
    std::vector<Key> touching_;                 // sorted, after the last step
    std::vector<Key> scratchKeys_;
    std::vector<Entry*> scratchEntries_;
    Entry* writing_ = nullptr;  // dynamic pose being written back: ignore its own echo
    int bodyCount_ = 0;
    int staticCount_ = 0;
    int triggerCount_ = 0;
    int syncedLastStep_ = 0;
    uint64_t stepIndex_ = 1;
    void NoteSynced(Entry* e) {
        if (e->syncedStep == stepIndex_) return;
        e->syncedStep = stepIndex_;
        ++syncedLastStep_;
    }
};

}  // namespace Engine
