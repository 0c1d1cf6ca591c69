/*
 * Hands out reusable scene copies by treating an inactive copy as free and switching it on. A
 * spawn takes the first free copy and makes a new one when there is none, so the pool grows with
 * demand, while FixedUpdate times how long free copies have been around and sheds one per period.
 * Both sides work on the weak references in objects, which are pruned before a search or count.
 */
#include "framework/utility/ObjectPool.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace Zentrova::Framework {

// A copy may still resolve through its weak reference after its destruction was requested, so that
// case is tested too; otherwise it could be handed out again.
void ObjectPool::Prune() {
    std::erase_if(objects, [](const Engine::Weak<Engine::GameObject>& o) {
        Engine::GameObject* g = o.Get();
        return !g || g->IsDestroyRequested();
    });
}

void ObjectPool::InstantiatePool() {
    Prune();
    // With 5 wanted and 2 live this makes 3 more; a negative difference makes none and removes
    // none.
    const int missing = amountOfObjects - static_cast<int>(objects.size());
    for (int i = 0; i < missing; ++i) {
        Engine::GameObject* copy = AddNewObject();
        if (!copy) return;
        copy->SetActive(false);
    }
}

Engine::GameObject* ObjectPool::AddNewObject() {
    Engine::GameObject* parent = parentObject.Get();
    Engine::Transform* under = parent ? &parent->transform() : nullptr;
    Engine::GameObject* copy = scene().HasTemplate(targetObject) ? scene().Instantiate(targetObject, under) : nullptr;
    if (!copy) {
        if (!reportedMissing_)
            Engine::Log::Error("ObjectPool '" + gameObject().name() + "': no template \"" + targetObject +
                               "\" to copy");
        reportedMissing_ = true;
        return nullptr;
    }
    if (copy->transform().parent() != under) copy->transform().SetParent(under, false);
    // Position and scale are relative to the parent, so they are set once the parent is final.
    copy->transform().SetLocalPosition(glm::vec3(0.0f));
    copy->SetActive(true);
    copy->transform().SetLocalScale(glm::vec3(1.0f));
    objects.emplace_back(copy);
    return copy;
}

Engine::GameObject* ObjectPool::FirstInactive() {
    Prune();
    for (const auto& o : objects)
        if (Engine::GameObject* g = o.Get(); g && !g->activeInHierarchy()) return g;
    return nullptr;
}

Engine::GameObject* ObjectPool::GetInactiveObject() {
    Engine::GameObject* free = FirstInactive();
    if (free) free->SetActive(true);
    return free;
}

Engine::GameObject* ObjectPool::GetInactiveObjectToSpawn() {
    Engine::GameObject* copy = GetInactiveObject();
    if (!copy) copy = AddNewObject();
    // A spawn restarts the idle count: at the default 10 s, a pool used after 9 idle seconds waits
    // another 10 before shedding.
    durationTooManyObjects = 0;
    return copy;
}

Engine::GameObject* ObjectPool::SpawnObjectAt(const Engine::Transform& place) {
    Engine::GameObject* copy = GetInactiveObjectToSpawn();
    if (!copy) return nullptr;
    copy->transform().SetPosition(place.position());
    // A reused copy can carry the scale and rotation of its last use, so both go back to neutral.
    copy->transform().SetLocalScale(glm::vec3(1.0f));
    copy->transform().SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    copy->SetActive(true);
    return copy;
}

int ObjectPool::CountInActiveObjects() {
    Prune();
    return static_cast<int>(
        std::count_if(objects.begin(), objects.end(),
                      [](const Engine::Weak<Engine::GameObject>& o) { return o && !o->activeInHierarchy(); }));
}

void ObjectPool::FixedUpdate() {
    if (!allowDeactivation) return;
    amountUnused = CountInActiveObjects();
    areInactives = amountUnused > 0;
    if (areInactives)
        durationTooManyObjects += time().fixedDeltaTime();
    else
        durationTooManyObjects = 0;
    if (durationTooManyObjects > maxInactiveTime) DestroyInactive();
}

// Takes the free copy that was created first and ignores amountOfObjects, so an idle pool can
// shrink below that number.
void ObjectPool::DestroyInactive() {
    durationTooManyObjects = 0;
    Engine::GameObject* surplus = FirstInactive();
    if (!surplus) return;
    std::erase_if(objects, [surplus](const Engine::Weak<Engine::GameObject>& o) { return o.Get() == surplus; });
    scene().Destroy(surplus);
}

}  // namespace Zentrova::Framework
