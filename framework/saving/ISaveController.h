#pragma once
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/storage/SaveValue.h"

namespace Zentrova::Framework::Saving {

// The value types the save system carries: single values and array elements.
template <class T>
concept SaveScalar = std::same_as<T, bool> || std::same_as<T, int32_t> || std::same_as<T, float> ||
    std::same_as<T, double> || std::same_as<T, std::string> || std::same_as<T, Engine::DateTime>;
template <class T>
concept SaveElement = std::same_as<T, bool> || std::same_as<T, int32_t> || std::same_as<T, float> ||
    std::same_as<T, double> || std::same_as<T, std::string>;

template <class T>
using Array2D = std::vector<std::vector<T>>;
template <class T>
using Array3D = std::vector<std::vector<std::vector<T>>>;

// What Load<T> answers: booleans and numbers read their default (false, 0, 0.0) when
// nothing is stored, texts and date-times read none.
template <class T>
using LoadResult = std::conditional_t<std::is_arithmetic_v<T>, T, std::optional<T>>;

using Array2DValue =
    std::variant<Array2D<bool>, Array2D<int32_t>, Array2D<float>, Array2D<double>, Array2D<std::string>>;
using Array3DValue =
    std::variant<Array3D<bool>, Array3D<int32_t>, Array3D<float>, Array3D<double>, Array3D<std::string>>;

// The SaveType naming T, or T's array.
template <class T>
constexpr Engine::SaveType SaveTypeFor() {
    if constexpr (std::same_as<T, bool>) return Engine::SaveType::Bool;
    if constexpr (std::same_as<T, int32_t>) return Engine::SaveType::Int;
    if constexpr (std::same_as<T, float>) return Engine::SaveType::Float;
    if constexpr (std::same_as<T, double>) return Engine::SaveType::Double;
    if constexpr (std::same_as<T, std::string>) return Engine::SaveType::Text;
    if constexpr (std::same_as<T, Engine::DateTime>) return Engine::SaveType::DateTime;
}
template <class T>
constexpr Engine::SaveType SaveArrayTypeFor() {
    if constexpr (std::same_as<T, bool>) return Engine::SaveType::BoolArray;
    if constexpr (std::same_as<T, int32_t>) return Engine::SaveType::IntArray;
    if constexpr (std::same_as<T, float>) return Engine::SaveType::FloatArray;
    if constexpr (std::same_as<T, double>) return Engine::SaveType::DoubleArray;
    if constexpr (std::same_as<T, std::string>) return Engine::SaveType::TextArray;
}
// The C++ name of a single-value type ("bool", "double", "Engine::DateTime"), for log lines.
std::string_view SaveTypeFullName(Engine::SaveType type);

// A save back-end. Callers use the typed templates; a back-end implements the virtual
// operations, which carry the value with its type. The game's types are bool, int32_t,
// float, double, std::string and Engine::DateTime (single values) and arrays of all but
// the date-time; anything else does not compile.
class ISaveController {
public:
    virtual ~ISaveController() = default;

    template <SaveScalar T>
    void Save(const T& value, std::string_view identifier) {
        StoreValue(Engine::SaveValue(std::in_place_type<T>, value), identifier);
    }
    void Save(std::string_view value, std::string_view identifier) { Save(std::string(value), identifier); }
    void Save(const char* value, std::string_view identifier) { Save(std::string(value), identifier); }
    template <SaveElement T>
    void SaveArray(const std::vector<T>& values, std::string_view identifier) {
        StoreArray(Engine::SaveValue(std::in_place_type<std::vector<T>>, values), identifier);
    }
    template <SaveElement T>
    void Save2DArray(const Array2D<T>& values, std::string_view identifier) {
        Store2DArray(Array2DValue(std::in_place_type<Array2D<T>>, values), identifier);
    }
    template <SaveElement T>
    void Save3DArray(const Array3D<T>& values, std::string_view identifier) {
        Store3DArray(Array3DValue(std::in_place_type<Array3D<T>>, values), identifier);
    }

    template <SaveScalar T>
    LoadResult<T> Load(std::string_view identifier) {
        std::optional<Engine::SaveValue> v = FetchValue(SaveTypeFor<T>(), identifier);
        const T* got = v ? std::get_if<T>(&*v) : nullptr;
        if constexpr (std::is_arithmetic_v<T>)
            return got ? *got : T{};
        else
            return got ? std::optional<T>(*got) : std::nullopt;
    }
    template <SaveElement T>
    std::optional<std::vector<T>> LoadArray(std::string_view identifier) {
        std::optional<Engine::SaveValue> v = FetchArray(SaveArrayTypeFor<T>(), identifier);
        const auto* got = v ? std::get_if<std::vector<T>>(&*v) : nullptr;
        return got ? std::optional<std::vector<T>>(*got) : std::nullopt;
    }
    template <SaveElement T>
    std::optional<Array2D<T>> Load2DArray(std::string_view identifier) {
        std::optional<Array2DValue> v = Fetch2DArray(SaveTypeFor<T>(), identifier);
        const auto* got = v ? std::get_if<Array2D<T>>(&*v) : nullptr;
        return got ? std::optional<Array2D<T>>(*got) : std::nullopt;
    }
    template <SaveElement T>
    std::optional<Array3D<T>> Load3DArray(std::string_view identifier) {
        std::optional<Array3DValue> v = Fetch3DArray(SaveTypeFor<T>(), identifier);
        const auto* got = v ? std::get_if<Array3D<T>>(&*v) : nullptr;
        return got ? std::optional<Array3D<T>>(*got) : std::nullopt;
    }

    // Whatever is stored under the identifier, or none.
    virtual std::optional<Engine::SaveValue> LoadObject(std::string_view identifier) = 0;
    virtual void DeleteAll() = 0;
    virtual void Delete(std::string_view identifier) = 0;
    virtual bool Exists(std::string_view identifier) = 0;

protected:
    // A single value; `value` holds one of the SaveScalar types.
    virtual void StoreValue(const Engine::SaveValue& value, std::string_view identifier) = 0;
    // `values` holds one of the array alternatives.
    virtual void StoreArray(const Engine::SaveValue& values, std::string_view identifier) = 0;
    virtual void Store2DArray(const Array2DValue& values, std::string_view identifier) = 0;
    virtual void Store3DArray(const Array3DValue& values, std::string_view identifier) = 0;
    // The stored value when it is of `type`; none otherwise.
    virtual std::optional<Engine::SaveValue> FetchValue(Engine::SaveType type, std::string_view identifier) = 0;
    virtual std::optional<Engine::SaveValue> FetchArray(Engine::SaveType arrayType, std::string_view identifier) = 0;
    virtual std::optional<Array2DValue> Fetch2DArray(Engine::SaveType element, std::string_view identifier) = 0;
    virtual std::optional<Array3DValue> Fetch3DArray(Engine::SaveType element, std::string_view identifier) = 0;
};

}  // namespace Zentrova::Framework::Saving
