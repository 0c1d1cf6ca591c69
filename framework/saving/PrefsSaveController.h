#pragma once
#include <stdexcept>

#include "framework/saving/ISaveController.h"

namespace Engine {
class Settings;
}

namespace Zentrova::Framework::Saving {

// Raised by a back-end for an operation it does not offer.
class NotImplementedError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// A back-end on the key-value settings store, which holds integers, floats and texts.
// Other single values are not stored (or read) and log
//   Param type bool not supported by Engine::Settings!
// and a load of them answers the type's default. Arrays of any shape raise
// NotImplementedError. Writes the settings of Engine::Storage::Current() unless bound.
class PrefsSaveController : public ISaveController {
public:
    static constexpr std::string_view kStoreName = "Engine::Settings";

    PrefsSaveController() = default;
    explicit PrefsSaveController(Engine::Settings& settings) : bound_(&settings) {}

    // A non-zero integer, else a non-empty text, else a non-zero float; else none.
    std::optional<Engine::SaveValue> LoadObject(std::string_view identifier) override;
    // Clears the whole settings store.
    void DeleteAll() override;
    void Delete(std::string_view identifier) override;
    bool Exists(std::string_view identifier) override;

protected:
    void StoreValue(const Engine::SaveValue& value, std::string_view identifier) override;
    void StoreArray(const Engine::SaveValue& values, std::string_view identifier) override;
    void Store2DArray(const Array2DValue& values, std::string_view identifier) override;
    void Store3DArray(const Array3DValue& values, std::string_view identifier) override;
    std::optional<Engine::SaveValue> FetchValue(Engine::SaveType type, std::string_view identifier) override;
    std::optional<Engine::SaveValue> FetchArray(Engine::SaveType arrayType, std::string_view identifier) override;
    std::optional<Array2DValue> Fetch2DArray(Engine::SaveType element, std::string_view identifier) override;
    std::optional<Array3DValue> Fetch3DArray(Engine::SaveType element, std::string_view identifier) override;

private:
    Engine::Settings& Store() const;

    Engine::Settings* bound_ = nullptr;
};

}  // namespace Zentrova::Framework::Saving
