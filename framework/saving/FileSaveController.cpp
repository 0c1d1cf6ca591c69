/*
 * Stores typed values in the save file and packs nested arrays into byte records. Single values
 * and flat arrays go straight to the save file, and Typed checks their type on the way back. Two-
 * and three-dimensional arrays pass through Encode, which writes a four-byte header and lets the
 * Put overloads recurse over the levels; Decode checks that header, and DecodeAs rebuilds the
 * matching variant alternative with the mirrored Get overloads. Each Put and its Get must agree on
 * the byte layout, or records already saved stop loading.
 */
#include "framework/saving/FileSaveController.h"

#include <bit>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/storage/SaveFile.h"
#include "engine/storage/Storage.h"

namespace Zentrova::Framework::Saving {

namespace {

// Nested arrays as record bytes: "ZA", the number of dimensions ('2' or '3'), the
// element's SaveType, then per level a 32-bit count followed by the items; elements as
// the save file writes arrays (little-endian; a text is its 32-bit length and bytes).
constexpr char kMagic[] = {'Z', 'A'};

// Shifting keeps the layout independent of the machine's byte order: 258 is written as 2, 1, 0, 0.
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutU64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void Put(std::string& out, bool v) {
    out.push_back(v ? 1 : 0);
}
void Put(std::string& out, int32_t v) {
    PutU32(out, static_cast<uint32_t>(v));
}
// The bit pattern is stored rather than a converted number, so fractions and negative zero come
// back unchanged.
void Put(std::string& out, float v) {
    PutU32(out, std::bit_cast<uint32_t>(v));
}
void Put(std::string& out, double v) {
    PutU64(out, std::bit_cast<uint64_t>(v));
}
void Put(std::string& out, const std::string& v) {
    PutU32(out, static_cast<uint32_t>(v.size()));
    out += v;
}
// Calls itself for each inner level. The scalar overloads must stay above it, since the call on an
// item finds them only if they are declared first. The int32_t array {{1, 2}, {3}} becomes count
// 2, count 2, 1, 2, count 1, 3: six numbers, 24 bytes.
template <class T>
void Put(std::string& out, const std::vector<T>& items) {
    PutU32(out, static_cast<uint32_t>(items.size()));
    for (const auto& item : items) {
        if constexpr (std::is_same_v<T, bool>)
            Put(out, static_cast<bool>(item));  // a vector<bool> item is a bit proxy
        else
            Put(out, item);
    }
}

// The position never passes the end, because each read checks Left first; otherwise the
// subtraction in Left would wrap round to a huge number.
struct Reader {
    std::string_view bytes;
    size_t pos = 0;
    size_t Left() const { return bytes.size() - pos; }
    bool U32(uint32_t& v) {
        if (Left() < 4) return false;
        v = 0;
        // The step through unsigned char prevents sign extension: where char is signed, byte 0x80
        // would otherwise become 0xFFFFFF80 and spoil the higher bits.
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[pos + i])) << (8 * i);
        pos += 4;
        return true;
    }
    bool U64(uint64_t& v) {
        if (Left() < 8) return false;
        v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[pos + i])) << (8 * i);
        pos += 8;
        return true;
    }
};

bool Get(Reader& r, bool& v) {
    if (r.Left() < 1) return false;
    v = r.bytes[r.pos++] != 0;
    return true;
}
bool Get(Reader& r, int32_t& v) {
    uint32_t u;
    if (!r.U32(u)) return false;
    v = static_cast<int32_t>(u);
    return true;
}
bool Get(Reader& r, float& v) {
    uint32_t u;
    if (!r.U32(u)) return false;
    v = std::bit_cast<float>(u);
    return true;
}
bool Get(Reader& r, double& v) {
    uint64_t u;
    if (!r.U64(u)) return false;
    v = std::bit_cast<double>(u);
    return true;
}
bool Get(Reader& r, std::string& v) {
    uint32_t n;
    // Left is taken after the length has been read, so n is compared with just the bytes that
    // follow it.
    if (!r.U32(n) || n > r.Left()) return false;
    v.assign(r.bytes.substr(r.pos, n));
    r.pos += n;
    return true;
}
template <class T>
bool Get(Reader& r, std::vector<T>& items) {
    uint32_t n;
    // Every item takes at least one byte: a damaged count cannot ask for a huge vector.
    if (!r.U32(n) || n > r.Left()) return false;
    items.clear();
    items.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        T item{};
        // On failure `items` keeps what was read so far; DecodeAs then drops the whole value.
        if (!Get(r, item)) return false;
        items.push_back(std::move(item));
    }
    return true;
}

// Peels vectors off until another type is left: Array3D<float> goes through Array2D<float> and
// std::vector<float> to float.
template <class T>
struct Element {
    using type = T;
};
template <class T>
struct Element<std::vector<T>> {
    using type = typename Element<T>::type;
};

template <class Outer>
constexpr Engine::SaveType ElementType() {
    return SaveTypeFor<typename Element<Outer>::type>();
}

template <class Variant>
std::string Encode(char dims, const Variant& values) {
    return std::visit(
        [&](const auto& nested) {
            using Outer = std::decay_t<decltype(nested)>;
            std::string out(kMagic, sizeof kMagic);
            out.push_back(dims);
            // Decode compares this byte with the type asked for, so the numeric values of SaveType
            // are part of the stored format.
            out.push_back(static_cast<char>(ElementType<Outer>()));
            Put(out, nested);
            return out;
        },
        values);
}

// Turns the runtime element type into a compile-time one by trying the variant's alternatives in
// turn: Float in Array2DValue skips bool and int32_t and is read at index 2. An element type
// without an alternative gives none.
template <class Variant, size_t I = 0>
std::optional<Variant> DecodeAs(Engine::SaveType element, Reader& r) {
    if constexpr (I == std::variant_size_v<Variant>) {
        return std::nullopt;
    } else {
        using Outer = std::variant_alternative_t<I, Variant>;
        if (ElementType<Outer>() != element) return DecodeAs<Variant, I + 1>(element, r);
        Outer value;
        // Leftover bytes mean that the counts do not fit the data, so they are treated as damage
        // too.
        if (!Get(r, value) || r.Left() != 0) return std::nullopt;
        return Variant(std::in_place_index<I>, std::move(value));
    }
}

template <class Variant>
std::optional<Variant> Decode(char dims, Engine::SaveType wanted, std::string_view identifier,
                              const std::optional<std::string>& bytes) {
    // No record is an ordinary miss, so nothing is logged.
    if (!bytes) return std::nullopt;
    const std::string_view b = *bytes;
    // The size test comes first because the checks below read up to b[3].
    if (b.size() < 4 || b[0] != kMagic[0] || b[1] != kMagic[1] || b[2] != dims) {
        Engine::Log::Warning("Save " + std::string(identifier) + " holds no " + std::string(1, dims) +
                             "-dimensional array");
        return std::nullopt;
    }
    if (static_cast<unsigned char>(b[3]) != static_cast<unsigned char>(wanted)) {
        Engine::Log::Warning("Save " + std::string(identifier) + " holds an array of another type than " +
                             std::string(SaveTypeFullName(wanted)));
        return std::nullopt;
    }
    Reader r{b, 4};
    auto value = DecodeAs<Variant>(wanted, r);
    if (!value) Engine::Log::Warning("Save " + std::string(identifier) + " holds a damaged array; read as missing");
    return value;
}

}  // namespace

Engine::SaveFile& FileSaveController::File() const {
    return bound_ ? *bound_ : Engine::Storage::Current().Saves();
}

void FileSaveController::StoreValue(const Engine::SaveValue& value, std::string_view identifier) {
    File().Save(identifier, value);
}

void FileSaveController::StoreArray(const Engine::SaveValue& values, std::string_view identifier) {
    File().Save(identifier, values);
}

void FileSaveController::Store2DArray(const Array2DValue& values, std::string_view identifier) {
    File().SaveRecord(identifier, Encode('2', values));
}

void FileSaveController::Store3DArray(const Array3DValue& values, std::string_view identifier) {
    File().SaveRecord(identifier, Encode('3', values));
}

std::optional<Engine::SaveValue> FileSaveController::Typed(Engine::SaveType type, std::string_view identifier) const {
    // One reference serves both steps, so the test and the load look at the same save file.
    Engine::SaveFile& file = File();
    // A missing key is normal; only a key of another type is worth the save file's warning.
    if (!file.Exists(identifier)) return std::nullopt;
    std::optional<Engine::SaveValue> value = file.Load(identifier);
    // The typed templates would turn a wrong type into a missing value silently; checking here
    // adds the log line.
    if (value && Engine::SaveTypeOf(*value) != type) {
        Engine::Log::Warning("Save " + std::string(identifier) + " holds a " +
                             std::string(Engine::SaveTypeName(Engine::SaveTypeOf(*value))) + ", not a " +
                             std::string(Engine::SaveTypeName(type)) + "; read as missing");
        return std::nullopt;
    }
    return value;
}

std::optional<Engine::SaveValue> FileSaveController::FetchValue(Engine::SaveType type, std::string_view identifier) {
    return Typed(type, identifier);
}

std::optional<Engine::SaveValue> FileSaveController::FetchArray(Engine::SaveType arrayType,
                                                                std::string_view identifier) {
    return Typed(arrayType, identifier);
}

std::optional<Array2DValue> FileSaveController::Fetch2DArray(Engine::SaveType element, std::string_view identifier) {
    // The optional from LoadRecord lives until Decode has returned, and Decode copies out what it
    // keeps, so its views into the bytes stay valid.
    return Decode<Array2DValue>('2', element, identifier, File().LoadRecord(identifier));
}

std::optional<Array3DValue> FileSaveController::Fetch3DArray(Engine::SaveType element, std::string_view identifier) {
    return Decode<Array3DValue>('3', element, identifier, File().LoadRecord(identifier));
}

std::optional<Engine::SaveValue> FileSaveController::LoadObject(std::string_view identifier) {
    return File().Load(identifier);
}

void FileSaveController::DeleteAll() {
    File().DeleteAll();
}

void FileSaveController::Delete(std::string_view identifier) {
    File().Delete(identifier);
}

bool FileSaveController::Exists(std::string_view identifier) {
    return File().Exists(identifier);
}

}  // namespace Zentrova::Framework::Saving
