#pragma once
#include <string>

namespace Zentrova::Module::Challenge {

// What a parameter of a translated text is replaced with (CallBackReplace). The base
// answers a text that shows plainly that no value was bound.
class LocalizationCallbackBase {
public:
    virtual ~LocalizationCallbackBase() = default;
    virtual std::string GetReplacedStat() const { return "REPLACED STAT"; }
};

// X, Y or Z of the current challenge.
class LocalizationChallengeX : public LocalizationCallbackBase {
public:
    std::string GetReplacedStat() const override;
};
class LocalizationChallengeY : public LocalizationCallbackBase {
public:
    std::string GetReplacedStat() const override;
};
class LocalizationChallengeZ : public LocalizationCallbackBase {
public:
    std::string GetReplacedStat() const override;
};

// X, Y or Z of the challenge before it (the one just completed or skipped).
class LocalizationPreviousChallengeX : public LocalizationCallbackBase {
public:
    std::string GetReplacedStat() const override;
};
class LocalizationPreviousChallengeY : public LocalizationCallbackBase {
public:
    std::string GetReplacedStat() const override;
};
class LocalizationPreviousChallengeZ : public LocalizationCallbackBase {
public:
    std::string GetReplacedStat() const override;
};

// The number of the challenge just done, and of the one that follows it.
class LocalizationCompletedChallenge : public LocalizationCallbackBase {
public:
    std::string GetReplacedStat() const override;
};
class LocalizationNewChallenge : public LocalizationCallbackBase {
public:
    std::string GetReplacedStat() const override;
};

}  // namespace Zentrova::Module::Challenge
