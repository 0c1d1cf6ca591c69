#pragma once
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/Curve.h"
#include "engine/core/EnumNames.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace Engine {

// The authored fields of a class, declared once: the content key, the member
// (whose initializer is the code default) and optional checks. One loader,
// Apply, reads a content object into an instance; a key that is not declared,
// a value of the wrong type and a value that fails a check are each one line
// in the ContentErrors, naming the file, the path and what was expected, and
// leave the field at what it was. Fields absent from content keep their
// defaults.
//
//   const Engine::Fields<ChunksManager>& ChunksManager::AuthoredFields() {
//       static const auto fields = Engine::Fields<ChunksManager>()
//           .Add("lowSpeed", &ChunksManager::lowSpeed, Engine::Above(0))
//           .Add("lowClusterSize", &ChunksManager::lowClusterSize, Engine::AtLeast(1))
//           .Add("blockFlashCurve", &ChunksManager::blockFlashCurve)
//           .Rule("highSpeed", [](const ChunksManager& c) -> std::optional<std::string> { ... });
//       return fields;
//   }
//
// Value types: bool, int, float, double, std::string, glm::vec2, glm::vec3,
// glm::vec4 (a colour), Curve (a curve by name from the context's set, or
// inline), enums whose namespace declares FieldEnumNames(E), std::vector,
// std::optional (null reads as none), std::map<std::string, V> and
// std::vector<std::pair<std::string, V>> (an object of named values), records
// (a class with its own static AuthoredFields(), or a static
// ReadField(reader, value, context) of its own), std::shared_ptr of those,
// Weak<GameObject> and Weak<Component> (a path below the context's root).

using CurveSet = std::map<std::string, Curve, std::less<>>;

// What a load reads against, besides the JSON.
struct FieldContext {
    ContentErrors& errors;
    // Curve fields may name a curve of this set.
    const CurveSet* curves = nullptr;
    // Reference fields name a path below this object ("Content/Title").
    GameObject* root = nullptr;
    // Colour fields ask this first; nothing back means a plain colour.
    const std::function<std::optional<glm::vec4>(const JsonReader&)>* namedColor = nullptr;
};

// ---- checks ---------------------------------------------------------------

// A missing key is an error (the default is not enough).
struct Required {};

namespace FieldDetail {
std::string Number(double v);
std::string TypeName(const std::type_info& type);
std::string UnknownKey(const JsonReader& r, std::string_view key, const std::vector<std::string_view>& known);
GameObject& ResolvePath(const JsonReader& at, const FieldContext& ctx);

template <class V>
concept HasAuthoredFields = requires {
    V::AuthoredFields();
};
template <class V>
concept HasReadField = requires(const JsonReader& r, V& v, const FieldContext& c) {
    V::ReadField(r, v, c);
    V::FieldWhat();
};
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    FieldEnumNames(e);
};
template <class V>
concept Sized = requires(const V& v) {
    v.empty();
};
}  // namespace FieldDetail

class Above {
public:
    explicit Above(double limit) : limit_(limit) {}
    template <class V>
    std::optional<std::string> operator()(const V& v) const {
        if (static_cast<double>(v) > limit_) return std::nullopt;
        return "a number above " + FieldDetail::Number(limit_);
    }

private:
    double limit_;
};

class AtLeast {
public:
    explicit AtLeast(double limit) : limit_(limit) {}
    template <class V>
    std::optional<std::string> operator()(const V& v) const {
        if (static_cast<double>(v) >= limit_) return std::nullopt;
        return "a number of " + FieldDetail::Number(limit_) + " or more";
    }

private:
    double limit_;
};

class Range {
public:
    Range(double lo, double hi) : lo_(lo), hi_(hi) {}
    template <class V>
    std::optional<std::string> operator()(const V& v) const {
        const double d = static_cast<double>(v);
        if (d >= lo_ && d <= hi_) return std::nullopt;
        return "a number in " + FieldDetail::Number(lo_) + ".." + FieldDetail::Number(hi_);
    }

private:
    double lo_, hi_;
};

// A text or a list that is not empty.
struct NonEmpty {
    template <class V>
    std::optional<std::string> operator()(const V& v) const {
        if (!v.empty()) return std::nullopt;
        if constexpr (std::is_convertible_v<V, std::string_view>)
            return std::string("a text that is not empty");
        else
            return std::string("at least one entry");
    }
};

// Any test: `expected` is what the error says was expected.
template <class Pred>
struct Expect {
    std::string expected;
    Pred test;
    template <class V>
    std::optional<std::string> operator()(const V& v) const {
        if (test(v)) return std::nullopt;
        return expected;
    }
};
template <class Pred>
Expect(std::string, Pred) -> Expect<Pred>;

// A check on each element of a list, reported at the element.
template <class C>
struct Each {
    C check;
};
template <class C>
Each(C) -> Each<C>;

// ---- values ---------------------------------------------------------------

// How a value of type V is read: What() for the error lines, Read to parse
// (throws ContentError for the value as a whole; problems inside compound
// values go to ctx.errors).
template <class V>
struct FieldValue;

template <>
struct FieldValue<bool> {
    static std::string What() { return "true or false"; }
    static void Read(const JsonReader& at, bool& out, const FieldContext&) { out = at.AsBool(); }
};
template <>
struct FieldValue<int> {
    static std::string What() { return "a whole number"; }
    static void Read(const JsonReader& at, int& out, const FieldContext&) { out = at.AsInt(); }
};
template <>
struct FieldValue<float> {
    static std::string What() { return "a number"; }
    static void Read(const JsonReader& at, float& out, const FieldContext&) { out = at.AsFloat(); }
};
template <>
struct FieldValue<double> {
    static std::string What() { return "a number"; }
    static void Read(const JsonReader& at, double& out, const FieldContext&) { out = at.AsDouble(); }
};
template <>
struct FieldValue<std::string> {
    static std::string What() { return "a text"; }
    static void Read(const JsonReader& at, std::string& out, const FieldContext&) { out = at.AsString(); }
};
template <>
struct FieldValue<glm::vec2> {
    static std::string What() { return "[x, y] numbers"; }
    static void Read(const JsonReader& at, glm::vec2& out, const FieldContext&) { out = at.AsVec2(); }
};
template <>
struct FieldValue<glm::vec3> {
    static std::string What() { return "[x, y, z] numbers"; }
    static void Read(const JsonReader& at, glm::vec3& out, const FieldContext&) { out = at.AsVec3(); }
};
template <>
struct FieldValue<glm::vec4> {
    static std::string What() { return "a colour"; }
    static void Read(const JsonReader& at, glm::vec4& out, const FieldContext& ctx) {
        if (ctx.namedColor && *ctx.namedColor)
            if (std::optional<glm::vec4> c = (*ctx.namedColor)(at)) {
                out = *c;
                return;
            }
        out = at.AsColor();
    }
};

template <FieldDetail::NamedEnum E>
struct FieldValue<E> {
    static EnumNames<E> Names() { return FieldEnumNames(E{}); }
    static std::string What() {
        const auto names = Names().names;
        std::string list;
        for (size_t i = 0; i < names.size(); ++i) list += (i == 0 ? "" : ", ") + std::string(names[i].first);
        return names.size() == 2 ? std::string(names[0].first) + " or " + std::string(names[1].first)
                                 : "one of " + list;
    }
    static void Read(const JsonReader& at, E& out, const FieldContext&) {
        const EnumNames<E> table = Names();
        const nlohmann::json& v = at.json();
        for (const auto& [name, value] : table.names) {
            if (v.is_string() && v.get<std::string>() == name) {
                out = value;
                return;
            }
            if (table.numbers && v.is_number_integer() && v.get<int64_t>() == static_cast<int64_t>(value)) {
                out = value;
                return;
            }
        }
        at.FailHere(What());
    }
};

template <class E>
struct FieldValue<std::vector<E>> {
    static std::string What() { return "a list"; }
    static void Read(const JsonReader& at, std::vector<E>& out, const FieldContext& ctx) {
        std::vector<E> items;
        for (const JsonReader& element : at.Elements()) {
            E item{};
            ctx.errors.Guard(element, [&] { FieldValue<E>::Read(element, item, ctx); });
            items.push_back(std::move(item));
        }
        out = std::move(items);
    }
};

template <class E>
struct FieldValue<std::vector<std::pair<std::string, E>>> {
    static std::string What() { return "an object"; }
    static void Read(const JsonReader& at, std::vector<std::pair<std::string, E>>& out, const FieldContext& ctx) {
        std::vector<std::pair<std::string, E>> items;
        for (const auto& named : at.Members()) {
            const JsonReader& member = named.second;
            E item{};
            ctx.errors.Guard(member, [&] { FieldValue<E>::Read(member, item, ctx); });
            items.emplace_back(named.first, std::move(item));
        }
        out = std::move(items);
    }
};

template <class E>
struct FieldValue<std::map<std::string, E, std::less<>>> {
    static std::string What() { return "an object"; }
    static void Read(const JsonReader& at, std::map<std::string, E, std::less<>>& out, const FieldContext& ctx) {
        std::map<std::string, E, std::less<>> items;
        for (const auto& named : at.Members()) {
            const JsonReader& member = named.second;
            E item{};
            ctx.errors.Guard(member, [&] { FieldValue<E>::Read(member, item, ctx); });
            items.emplace(named.first, std::move(item));
        }
        out = std::move(items);
    }
};

template <class E>
struct FieldValue<std::optional<E>> {
    static std::string What() { return FieldValue<E>::What() + " or null"; }
    static void Read(const JsonReader& at, std::optional<E>& out, const FieldContext& ctx) {
        if (at.json().is_null()) {
            out.reset();
            return;
        }
        E value = out ? *out : E{};
        FieldValue<E>::Read(at, value, ctx);
        out = std::move(value);
    }
};

// An object kept to be read later by its own fields (a section whose reading
// needs something the first pass makes).
template <>
struct FieldValue<std::optional<JsonReader>> {
    static std::string What() { return "an object"; }
    static void Read(const JsonReader& at, std::optional<JsonReader>& out, const FieldContext&) {
        if (!at.json().is_object()) at.FailHere(What());
        out = at;
    }
};

template <FieldDetail::HasReadField V>
struct FieldValue<V> {
    static std::string What() { return V::FieldWhat(); }
    static void Read(const JsonReader& at, V& out, const FieldContext& ctx) { V::ReadField(at, out, ctx); }
};

template <class V>
requires(FieldDetail::HasAuthoredFields<V> && !FieldDetail::HasReadField<V>) struct FieldValue<V> {
    static std::string What() { return "an object"; }
    static void Read(const JsonReader& at, V& out, const FieldContext& ctx) { V::AuthoredFields().Apply(at, out, ctx); }
};

template <class V>
struct FieldValue<std::shared_ptr<V>> {
    static std::string What() { return FieldValue<V>::What(); }
    static void Read(const JsonReader& at, std::shared_ptr<V>& out, const FieldContext& ctx) {
        auto made = std::make_shared<V>();
        FieldValue<V>::Read(at, *made, ctx);
        out = std::move(made);
    }
};

template <class C>
struct FieldValue<Weak<C>> {
    static std::string What() {
        if constexpr (std::is_same_v<C, GameObject>)
            return "the path of an element";
        else
            return "the path of an element with a " + FieldDetail::TypeName(typeid(C));
    }
    static void Read(const JsonReader& at, Weak<C>& out, const FieldContext& ctx) {
        GameObject& found = FieldDetail::ResolvePath(at, ctx);
        if constexpr (std::is_same_v<C, GameObject>) {
            out = &found;
        } else {
            C* c = found.GetComponent<C>();
            if (!c) throw ContentError(at.ErrorHere(What(), JsonReader::Describe(at.json()) + ", which has none"));
            out = c;
        }
    }
};

// ---- the declaration -------------------------------------------------------

template <class T>
class Fields {
public:
    // Reads the value at `value` into the object however it likes; may throw
    // ContentError or add lines to ctx.errors.
    using Reader = std::function<void(const JsonReader& value, T& object, const FieldContext& ctx)>;
    // Whole-object checks after every field is read: what was expected, or nothing when fine.
    using RuleFn = std::function<std::optional<std::string>(const T& object)>;

    template <class V, class... Checks>
    Fields& Add(std::string key, V T::*member, Checks... checks) {
        Bind<V>(
            std::move(key), [member](const T& t) -> const V& { return t.*member; },
            [member](T& t, V&& v) { t.*member = std::move(v); }, std::move(checks)...);
        entries_.back().copy = [member](const T& from, T& to) { to.*member = from.*member; };
        return *this;
    }

    // A property behind a getter and a setter (components that keep their state
    // private); its default is what the getter reads before loading.
    template <class Get, class Set, class... Checks>
    Fields& Property(std::string key, Get get, Set set, Checks... checks) {
        using V = std::decay_t<std::invoke_result_t<Get, const T&>>;
        Bind<V>(
            std::move(key), [get](const T& t) -> V { return std::invoke(get, t); },
            [set](T& t, V&& v) { std::invoke(set, t, std::move(v)); }, std::move(checks)...);
        entries_.back().copy = [get, set](const T& from, T& to) { std::invoke(set, to, std::invoke(get, from)); };
        return *this;
    }

    // A key read by code of its own. With `requiredWhat` the key must be there.
    Fields& Custom(std::string key, Reader read, std::string requiredWhat = "") {
        Entry e;
        e.key = key;
        e.read = [key, read = std::move(read), requiredWhat](const JsonReader& parent, T& obj,
                                                             const FieldContext& ctx) {
            if (!parent.Has(key)) {
                if (!requiredWhat.empty()) ctx.errors.Add(parent.ErrorAt(key, requiredWhat, "nothing (missing)"));
                return;
            }
            const JsonReader at = parent.At(key);
            ctx.errors.Guard(at, [&] { read(at, obj, ctx); });
        };
        entries_.push_back(std::move(e));
        return *this;
    }

    // A member Copy takes along though no key of its own reads it (what a
    // custom reader fills in).
    template <class V>
    Fields& Copies(V T::*member) {
        Entry e;
        e.copy = [member](const T& from, T& to) { to.*member = from.*member; };
        entries_.push_back(std::move(e));
        return *this;
    }

    // Every field of another declaration, read into the U that `target` gives
    // (null: the keys are known but not read). A section of a content file that
    // sets an object and its components at once includes their fields.
    template <class U, class Target>
    Fields& Include(Target target, const Fields<U>& other) {
        for (const auto& e : other.entries_) {
            if (!e.read && e.copy) continue;
            Entry mine;
            mine.key = e.key;
            if (e.read)
                mine.read = [target, read = e.read](const JsonReader& parent, T& obj, const FieldContext& ctx) {
                    if (U* u = target(obj)) read(parent, *u, ctx);
                };
            entries_.push_back(std::move(mine));
        }
        for (const auto& [key, rule] : other.rules_)
            rules_.emplace_back(key, [target, rule = rule](const T& obj) -> std::optional<std::string> {
                U* u = target(const_cast<T&>(obj));
                return u ? rule(*u) : std::nullopt;
            });
        return *this;
    }

    // A key the loader reads itself (a section built apart); known, not read here.
    Fields& Ignore(std::string key) {
        Entry e;
        e.key = std::move(key);
        entries_.push_back(std::move(e));
        return *this;
    }

    // Runs once every field read cleanly; a failure is reported at `key`.
    Fields& Rule(std::string key, RuleFn rule) {
        rules_.emplace_back(std::move(key), std::move(rule));
        return *this;
    }

    // Reads the object at `r` into `object`. True when nothing was wrong.
    bool Apply(const JsonReader& r, T& object, const FieldContext& ctx) const { return Read(r, object, ctx, true); }
    bool Apply(const JsonReader& r, T& object, ContentErrors& errors) const {
        return Apply(r, object, FieldContext{errors});
    }
    // Reads only the declared keys, leaving the others to whoever checked the
    // object's keys (a section that a declaration including this one read
    // first, when the object these fields fill did not exist yet).
    bool ApplyKnown(const JsonReader& r, T& object, const FieldContext& ctx) const {
        return Read(r, object, ctx, false);
    }

    // Copies every declared member (not the custom ones) from one instance to another.
    void Copy(const T& from, T& to) const {
        for (const Entry& e : entries_)
            if (e.copy) e.copy(from, to);
    }

    bool Knows(std::string_view key) const {
        for (const Entry& e : entries_)
            if (e.key == key && (e.read || !e.copy)) return true;
        return false;
    }
    std::vector<std::string_view> Keys() const {
        std::vector<std::string_view> out;
        for (const Entry& e : entries_)
            if (e.read || !e.copy) out.push_back(e.key);
        return out;
    }

private:
    template <class>
    friend class Fields;

    bool Read(const JsonReader& r, T& object, const FieldContext& ctx, bool checkKeys) const {
        const size_t before = ctx.errors.size();
        if (!r.json().is_object()) {
            ctx.errors.Add(r.ErrorHere("an object"));
            return false;
        }
        if (checkKeys)
            for (auto it = r.json().begin(); it != r.json().end(); ++it)
                if (!Knows(it.key())) ctx.errors.Add(FieldDetail::UnknownKey(r, it.key(), Keys()));
        for (const Entry& e : entries_)
            if (e.read) ctx.errors.Guard(r, [&] { e.read(r, object, ctx); });
        if (ctx.errors.size() != before) return false;
        for (const auto& keyed : rules_) {
            const std::string& key = keyed.first;
            const RuleFn& rule = keyed.second;
            std::optional<std::string> expected;
            if (!ctx.errors.Guard(r, [&] { expected = rule(object); }) || !expected) continue;
            ctx.errors.Add(r.Has(key) ? r.At(key).ErrorHere(*expected)
                                      : r.ErrorAt(key, *expected, "nothing (missing)"));
        }
        return ctx.errors.size() == before;
    }

    struct Entry {
        std::string key;
        std::function<void(const JsonReader& parent, T&, const FieldContext&)> read;
        std::function<void(const T& from, T& to)> copy;
    };

    template <class V, class Check>
    static bool Passes(const Check& check, const JsonReader& at, const V& value, const FieldContext& ctx) {
        if constexpr (std::is_same_v<Check, Required>) {
            return true;
        } else if constexpr (
            requires { check.check; } && requires { value.has_value(); }) {
            // An optional list: checked when it is there.
            return !value || Passes<typename V::value_type>(check, at, *value, ctx);
        } else if constexpr (requires { check.check; }) {
            // Elements of a list, or the named values of an object, in the order read.
            bool ok = true;
            size_t i = 0;
            auto source = at.json().begin();
            for (const auto& element : value) {
                if (std::optional<std::string> expected = check.check(element)) {
                    const std::string name = at.json().is_object() ? source.key() : std::to_string(i);
                    ctx.errors.Add(JsonReader(*source, at.file(), at.path() + "/" + name).ErrorHere(*expected));
                    ok = false;
                }
                ++i;
                ++source;
            }
            return ok;
        } else {
            if (std::optional<std::string> expected = check(value)) {
                ctx.errors.Add(at.ErrorHere(*expected));
                return false;
            }
            return true;
        }
    }

    template <class V, class Get, class Set, class... Checks>
    void Bind(std::string key, Get get, Set set, Checks... checks) {
        constexpr bool required = (std::is_same_v<Checks, Required> || ...);
        Entry e;
        e.key = key;
        e.read = [key, get, set, checks = std::make_tuple(std::move(checks)...)](const JsonReader& parent, T& obj,
                                                                                 const FieldContext& ctx) {
            const auto found = parent.json().find(key);
            if (found == parent.json().end()) {
                if (required) ctx.errors.Add(parent.ErrorAt(key, FieldValue<V>::What(), "nothing (missing)"));
                return;
            }
            const JsonReader at = parent.Below(*found, parent.path() + "/" + key);
            // Compound values (records, lists of them) start from what the object holds.
            V value = get(obj);
            const size_t before = ctx.errors.size();
            if (!ctx.errors.Guard(at, [&] { FieldValue<V>::Read(at, value, ctx); }) || ctx.errors.size() != before)
                return;
            const bool ok =
                std::apply([&](const auto&... c) { return (Passes<V>(c, at, value, ctx) && ... && true); }, checks);
            if (ok) set(obj, std::move(value));
        };
        entries_.push_back(std::move(e));
    }

    std::vector<Entry> entries_;
    std::vector<std::pair<std::string, RuleFn>> rules_;
};

// One value read on its own (tools, tests, a file that is a single value):
// nothing when it is wrong, with the lines in ctx.errors.
template <class V>
std::optional<V> ReadValue(const JsonReader& at, const FieldContext& ctx) {
    V value{};
    const size_t before = ctx.errors.size();
    ctx.errors.Guard(at, [&] { FieldValue<V>::Read(at, value, ctx); });
    if (ctx.errors.size() != before) return std::nullopt;
    return value;
}

}  // namespace Engine
