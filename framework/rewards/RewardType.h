#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Zentrova::Framework::Rewards {

class Reward;

// Base of the reward kinds, and the record inside each Reward that names its kind.
// Kinds are found by name in a registry: the coin kind is built in; the character kinds
// register themselves with RegisterKind<T>() when their module starts.
class RewardType {
public:
    enum class TypeFlags : int32_t {
        Null = 0,
        UsesSpecialEditor = 1,
        AllowRanges = 2,
        AllowRandom = 4,
        IsBoolean = 8,
        ShowAsEnum = 16,
        ShowAsTime = 32,
        ShowNothing = 64,
    };

    RewardType() = default;
    explicit RewardType(std::string kindName) : rewardType(std::move(kindName)) {}
    virtual ~RewardType() = default;

    // The record: which kind this reward is, and what was copied from the kind.
    std::string rewardType;
    int32_t rewardInt = 0;
    TypeFlags flag = TypeFlags::Null;
    std::vector<std::string> enumString;
    bool isTranslatable = false;

    const std::string& RewardTypeString() const { return rewardType; }
    int32_t RewardTypeInt() const { return rewardInt; }

    // The kind's own answers.
    virtual std::string GetRewardType() const { return "N/A"; }
    virtual TypeFlags Flags() const { return TypeFlags::Null; }
    virtual bool IsTranslatable() const { return isTranslatable; }
    virtual void SetIsTranslatable(bool value) { isTranslatable = value; }
    virtual std::vector<std::string> EnumString() const { return {}; }
    virtual void GrantReward(const Reward&) {}
    virtual void SpecialEditor(Reward&) {}
    virtual bool IsRewardAvailable(const Reward&) const { return true; }

    // Copies the named kind's flags (and, for enum-like kinds, its texts) into this
    // record, when it has none yet.
    void SetFlags();

    // The registry.
    using Factory = std::function<std::unique_ptr<RewardType>()>;
    template <class T>
    static void RegisterKind() {
        RegisterKind([] { return std::make_unique<T>(); });
    }
    static void RegisterKind(Factory factory);
    // Names of all kinds in registration order.
    static const std::vector<std::string>& GetRewardTypes();
    // The first kind with that name (a shared instance), or null.
    static const RewardType* GetTypeFromName(std::string_view name);
    // A new object of that kind; null (and an error line) for an unknown name.
    static std::unique_ptr<RewardType> GetRewardTypeFromName(std::string_view name);
    // The kind's flags; Null for an unknown name.
    static TypeFlags GetFlags(std::string_view name);
    // Whether the kind of that name is translatable (the last one of that name decides).
    static bool GetIsTranslatable(std::string_view name);
};

constexpr RewardType::TypeFlags operator|(RewardType::TypeFlags a, RewardType::TypeFlags b) {
    return static_cast<RewardType::TypeFlags>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr bool HasFlag(RewardType::TypeFlags set, RewardType::TypeFlags flag) {
    return (static_cast<int32_t>(set) & static_cast<int32_t>(flag)) != 0;
}

}  // namespace Zentrova::Framework::Rewards
