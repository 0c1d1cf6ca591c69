/*
 * Keeps single values in the settings store, limited here to int32_t, float and std::string. The
 * typed templates of ISaveController arrive at StoreValue and FetchValue, which pick the setter or
 * getter by type. Other single types are logged and not stored, while the array operations throw
 * NotImplementedError, so callers with arrays need another back-end. LoadObject asks the store
 * itself for the type.
 */
#include "framework/saving/PrefsSaveController.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/storage/Settings.h"
#include "engine/storage/Storage.h"

namespace Zentrova::Framework::Saving {

namespace {
void LogUnsupported(Engine::SaveType type) {
    Engine::Log::Error("Param type " + std::string(SaveTypeFullName(type)) + " not supported by " +
                       std::string(PrefsSaveController::kStoreName) + "!");
}
// The noreturn mark lets the Fetch functions below end without a return value. Callers pass the
// public template's name, such as "LoadArray", so the message matches the call the user of the
// class made.
[[noreturn]] void NotImplemented(std::string_view operation) {
    throw NotImplementedError(std::string(operation) + " is not implemented by the settings-store back-end");
}
}  // namespace

Engine::Settings& PrefsSaveController::Store() const {
    // Without a bound store, the current storage is looked up again on each call.
    return bound_ ? *bound_ : Engine::Storage::Current().Settings();
}

void PrefsSaveController::StoreValue(const Engine::SaveValue& value, std::string_view identifier) {
    if (const auto* i = std::get_if<int32_t>(&value))
        Store().SetInt(identifier, *i);
    else if (const auto* f = std::get_if<float>(&value))
        Store().SetFloat(identifier, *f);
    else if (const auto* s = std::get_if<std::string>(&value))
        Store().SetString(identifier, *s);
    else
        LogUnsupported(Engine::SaveTypeOf(value));
}

std::optional<Engine::SaveValue> PrefsSaveController::FetchValue(Engine::SaveType type, std::string_view identifier) {
    switch (type) {
        case Engine::SaveType::Int:
            // The three supported types always give a value, whatever the getter answers for a
            // missing key; use Exists to tell the cases apart.
            return Engine::SaveValue(std::in_place_type<int32_t>, Store().GetInt(identifier));
        case Engine::SaveType::Float:
            return Engine::SaveValue(std::in_place_type<float>, Store().GetFloat(identifier));
        case Engine::SaveType::Text:
            return Engine::SaveValue(std::in_place_type<std::string>, Store().GetString(identifier));
        default:
            LogUnsupported(type);
            // Load<bool> and Load<double> turn this into false and 0.0; a date-time reads as none.
            return std::nullopt;
    }
}

void PrefsSaveController::StoreArray(const Engine::SaveValue&, std::string_view) {
    NotImplemented("SaveArray");
}
void PrefsSaveController::Store2DArray(const Array2DValue&, std::string_view) {
    NotImplemented("Save2DArray");
}
void PrefsSaveController::Store3DArray(const Array3DValue&, std::string_view) {
    NotImplemented("Save3DArray");
}
std::optional<Engine::SaveValue> PrefsSaveController::FetchArray(Engine::SaveType, std::string_view) {
    NotImplemented("LoadArray");
}
std::optional<Array2DValue> PrefsSaveController::Fetch2DArray(Engine::SaveType, std::string_view) {
    NotImplemented("Load2DArray");
}
std::optional<Array3DValue> PrefsSaveController::Fetch3DArray(Engine::SaveType, std::string_view) {
    NotImplemented("Load3DArray");
}

std::optional<Engine::SaveValue> PrefsSaveController::LoadObject(std::string_view identifier) {
    // Read by the stored type: reading a key as another type would log a warning.
    const Engine::Settings& store = Store();
    // A key without a type is tried as Int, and a 0 from that read ends as none.
    switch (store.TypeOf(identifier).value_or(Engine::SettingType::Int)) {
        case Engine::SettingType::Int:
            // Zero counts as nothing stored: a saved 0 gives none here, although FetchValue would
            // pass it on. Empty text and 0.0 are treated the same way below.
            if (int32_t i = store.GetInt(identifier); i != 0) return Engine::SaveValue(std::in_place_type<int32_t>, i);
            break;
        case Engine::SettingType::Text:
            if (std::string s = store.GetString(identifier); !s.empty())
                return Engine::SaveValue(std::in_place_type<std::string>, std::move(s));
            break;
        case Engine::SettingType::Float:
            if (float f = store.GetFloat(identifier); f != 0.0f) return Engine::SaveValue(std::in_place_type<float>, f);
            break;
    }
    return std::nullopt;
}

void PrefsSaveController::DeleteAll() {
    Store().DeleteAll();
}

void PrefsSaveController::Delete(std::string_view identifier) {
    Store().DeleteKey(identifier);
}

bool PrefsSaveController::Exists(std::string_view identifier) {
    return Store().HasKey(identifier);
}

}  // namespace Zentrova::Framework::Saving
