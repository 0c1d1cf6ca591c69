/*
 * Forwards every call on a tween to the TweenSystem that owns it, passing the stored handle. A
 * Tween holds no playback state, so copies of it steer the same tween. The system looks the handle
 * up on each call and ignores one that is stale; the null check here covers a default-made Tween,
 * which has no system at all. Setters return *this so that settings can be chained.
 */
#include "engine/tween/Tween.h"

#include "engine/tween/TweenSystem.h"

namespace Engine {

Tween& Tween::SetEase(Ease ease) {
    // The null curve also drops a custom curve set earlier.
    if (system_) system_->SetEase(handle_, ease, nullptr);
    return *this;
}
Tween& Tween::SetEase(const Curve& curve) {
    // The system stores its own copy of the curve, so the caller's may go away after this call.
    if (system_) system_->SetEase(handle_, Ease::Custom, &curve);
    return *this;
}
Tween& Tween::SetDelay(float seconds) {
    if (system_) system_->SetDelay(handle_, seconds);
    return *this;
}
Tween& Tween::SetLoops(int count, LoopType type) {
    if (system_) system_->SetLoops(handle_, count, type);
    return *this;
}
Tween& Tween::SetId(std::string_view id) {
    if (system_) system_->SetId(handle_, id);
    return *this;
}
Tween& Tween::SetRelative(bool relative) {
    if (system_) system_->SetRelative(handle_, relative);
    return *this;
}
Tween& Tween::SetIgnoreTimeScale(bool ignore) {
    if (system_) system_->SetIgnoreTimeScale(handle_, ignore);
    return *this;
}
Tween& Tween::SetAutoKill(bool autoKill) {
    if (system_) system_->SetAutoKill(handle_, autoKill);
    return *this;
}
Tween& Tween::SetLink(Component& component) {
    if (system_) system_->SetLink(handle_, component);
    return *this;
}
Tween& Tween::From(float value) {
    // Values of every size travel as a vec4 with the unused parts zero; the overloads for smaller
    // types end in the vec4 one.
    return From(glm::vec4(value, 0, 0, 0));
}
Tween& Tween::From(const glm::vec2& value) {
    return From(glm::vec4(value, 0, 0));
}
Tween& Tween::From(const glm::vec3& value) {
    return From(glm::vec4(value, 0));
}
Tween& Tween::From(const glm::vec4& value) {
    // On a rotation tween the four numbers are read as a quaternion (x, y, z, w), not as Euler
    // degrees.
    if (system_) system_->SetFrom(handle_, value);
    return *this;
}
Tween& Tween::From(const glm::quat& value) {
    // Stored with w last, although the glm::quat constructor takes w first.
    return From(glm::vec4(value.x, value.y, value.z, value.w));
}
Tween& Tween::SetStartFromCurrent() {
    if (system_) system_->SetStartFromCurrent(handle_);
    return *this;
}
Tween& Tween::ChangeEndValue(const glm::vec4& value) {
    if (system_) system_->ChangeEndValue(handle_, value);
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> callback) {
    if (system_) system_->SetOnComplete(handle_, std::move(callback));
    return *this;
}
Tween& Tween::OnStep(std::function<void()> callback) {
    if (system_) system_->SetOnStep(handle_, std::move(callback));
    return *this;
}
Tween& Tween::OnRewind(std::function<void()> callback) {
    if (system_) system_->SetOnRewind(handle_, std::move(callback));
    return *this;
}

void Tween::Play() {
    if (system_) system_->Play(handle_);
}
void Tween::Pause() {
    if (system_) system_->Pause(handle_);
}
void Tween::Restart(bool includeDelay) {
    if (system_) system_->Restart(handle_, includeDelay);
}
void Tween::Rewind() {
    if (system_) system_->Rewind(handle_);
}
void Tween::Complete() {
    if (system_) system_->Complete(handle_);
}
void Tween::PlayForward() {
    if (system_) system_->PlayForward(handle_);
}
void Tween::PlayBackwards() {
    if (system_) system_->PlayBackwards(handle_);
}
void Tween::Kill(bool complete) {
    if (system_) system_->Kill(handle_, complete);
}

bool Tween::IsActive() const {
    return system_ && system_->IsActive(handle_);
}
bool Tween::IsPlaying() const {
    return system_ && system_->IsPlaying(handle_);
}
bool Tween::IsComplete() const {
    return system_ && system_->IsComplete(handle_);
}
bool Tween::IsBackwards() const {
    return system_ && system_->IsBackwards(handle_);
}
float Tween::Duration(bool includeLoops) const {
    // Zero can mean a tween that is gone as well as one of no length; IsActive tells them apart.
    return system_ ? system_->Duration(handle_, includeLoops) : 0.0f;
}
float Tween::Delay() const {
    return system_ ? system_->Delay(handle_) : 0.0f;
}
float Tween::Elapsed() const {
    return system_ ? system_->Elapsed(handle_) : 0.0f;
}

}  // namespace Engine
