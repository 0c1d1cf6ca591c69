#pragma once

namespace Zentrova::Framework::Utility {

// The single instance of a plain (non-component) class T, made with T's default
// constructor on first access. It lives for the rest of the process on purpose: it is
// never freed, so nothing torn down at exit can reach a destroyed instance.
template <class T>
class SingletonClass {
public:
    static T& Instance() {
        if (!instance) instance = new T();
        return *instance;
    }
    // Whether Instance() has been reached; never creates it.
    static bool InstanceExists() { return instance != nullptr; }

protected:
    SingletonClass() = default;
    ~SingletonClass() = default;

private:
    static inline T* instance = nullptr;
};

}  // namespace Zentrova::Framework::Utility
