/*
 * Works out whether scene nodes are effectively active and takes in new components. A node is
 * active only while its own flag and those of its ancestors are set, so a changed flag is passed
 * down the subtree for components to refresh.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Component.h"
#include "engine/core/Scene.h"

namespace Engine {

GameObject::GameObject(Scene& scene, std::string name) : scene_(scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (!t->gameObject().activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    PropagateActive();
}

void GameObject::PropagateActive() {
    if (IsDestroyRequested() && scene_.tearingDown_) return;
    // Index loops: a hook may add components or children while we walk.
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->RefreshActive();
    for (size_t i = 0; i < transform_.children().size(); ++i) transform_.children()[i]->gameObject().PropagateActive();
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->gameObject_ = this;
    components_.push_back(std::move(component));
    // The owner pointer must be set first, since registering and refreshing both receive the
    // component.
    scene_.Register(c);
    c->RefreshActive();
}

}  // namespace Engine
