#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class GameObject;
class Transform;
}  // namespace Engine

namespace Zentrova::Framework {

// Copies of one scene template made up front and reused by switching them on and off.
// A copy that is inactive counts as free. When copies have sat unused for
// maxInactiveTime seconds of physics time the pool sheds one, and one more each further
// period, so a burst does not keep its extra copies for ever.
class ObjectPool : public Engine::Component {
public:
    // The scene template copied (Scene::RegisterTemplate).
    std::string targetObject;
    int32_t amountOfObjects = 0;
    Engine::Weak<Engine::GameObject> parentObject;
    bool allowDeactivation = true;
    float maxInactiveTime = 10.0f;
    // The copies, in creation order. Copies destroyed by someone else drop out.
    std::vector<Engine::Weak<Engine::GameObject>> objects;
    int32_t amountUnused = 0;
    bool areInactives = false;
    float durationTooManyObjects = 0;

    void InstantiatePool();
    Engine::GameObject* GetInactiveObjectToSpawn();
    Engine::GameObject* SpawnObjectAt(const Engine::Transform& place);
    // The first free copy, switched on; null when all are in use.
    Engine::GameObject* GetInactiveObject();
    // Null (with one error line) when the template does not exist.
    Engine::GameObject* AddNewObject();
    int CountInActiveObjects();
    void DestroyInactive();
    // Forgets the copies without destroying them.
    void ClearPool() { objects.clear(); }

protected:
    void Start() override { InstantiatePool(); }
    void FixedUpdate() override;

private:
    void Prune();
    Engine::GameObject* FirstInactive();
    bool reportedMissing_ = false;
};

}  // namespace Zentrova::Framework
