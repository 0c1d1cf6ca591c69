#pragma once

// What the host side needs of the game. The game sits above the host, so it provides
// these as services of its scene when it is built (Engine::Provide); while one is
// missing, the host part that needs it waits or does without.

// How often interstitial ads may appear (the game manager's limits).
class IInterstitialLimits {
public:
    virtual ~IInterstitialLimits() = default;
    virtual void SetInterstitialLimits(float minSeconds, int minRuns) = 0;
};

// Whether the game keeps its interface inside the screen's safe area.
class ISafeAreaOption {
public:
    virtual ~ISafeAreaOption() = default;
    virtual bool SafeAreaEnabled() const = 0;
};
