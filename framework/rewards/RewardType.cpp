/*
 * Keeps the process-wide list of reward kinds and answers questions about them by name. Each kind
 * is held as a factory plus one prototype built from it: lookups and flags read the prototype,
 * while GetRewardTypeFromName runs the factory for a fresh object. SetFlags copies a prototype's
 * answers into a reward's own record.
 */
#include "framework/rewards/RewardType.h"

#include "engine/core/Log.h"
#include "framework/rewards/CurrencyRewardType.h"

namespace Zentrova::Framework::Rewards {

namespace {

struct Kind {
    RewardType::Factory make;
    std::unique_ptr<RewardType> prototype;
};

struct Registry {
    std::vector<Kind> kinds;
    std::vector<std::string> names;  // rewardTypesCache

    Registry() {
        Add([] { return std::make_unique<CurrencyRewardType>(); });
    }
    void Add(RewardType::Factory make) {
        // The prototype is built at once because the kind's name comes from it; a factory that
        // yields null is dropped.
        std::unique_ptr<RewardType> prototype = make();
        if (!prototype) return;
        names.push_back(prototype->GetRewardType());
        kinds.push_back(Kind{std::move(make), std::move(prototype)});
    }
};

Registry& Kinds() {
    // Built on first use, so the currency kind is listed before any kind registered from outside.
    static Registry registry;
    return registry;
}

const Kind* Find(std::string_view name) {
    for (const Kind& k : Kinds().kinds)
        if (k.prototype->GetRewardType() == name) return &k;
    return nullptr;
}

}  // namespace

void RewardType::RegisterKind(Factory factory) {
    if (factory) Kinds().Add(std::move(factory));
}

const std::vector<std::string>& RewardType::GetRewardTypes() {
    return Kinds().names;
}

const RewardType* RewardType::GetTypeFromName(std::string_view name) {
    const Kind* k = Find(name);
    // The prototype lives on the heap, so this pointer survives growth of the kinds vector; a Kind
    // pointer would not.
    return k ? k->prototype.get() : nullptr;
}

std::unique_ptr<RewardType> RewardType::GetRewardTypeFromName(std::string_view name) {
    if (const Kind* k = Find(name)) return k->make();
    Engine::Log::Error("No reward kind named \"" + std::string(name) + "\"");
    return nullptr;
}

RewardType::TypeFlags RewardType::GetFlags(std::string_view name) {
    const RewardType* kind = GetTypeFromName(name);
    return kind ? kind->Flags() : TypeFlags::Null;
}

bool RewardType::GetIsTranslatable(std::string_view name) {
    bool result = false;
    for (const Kind& k : Kinds().kinds)
        if (k.prototype->GetRewardType() == name) result = k.prototype->IsTranslatable();
    return result;
}

void RewardType::SetFlags() {
    // Flags already present are kept, so a second call changes nothing.
    if (flag != TypeFlags::Null) return;
    const RewardType* kind = GetTypeFromName(rewardType);
    if (!kind) return;
    flag = kind->Flags();
    if (HasFlag(flag, TypeFlags::ShowAsEnum)) enumString = kind->EnumString();
}

}  // namespace Zentrova::Framework::Rewards
