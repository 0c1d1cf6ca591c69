/*
 * Supplies the parts of field loading that need no template: the wording of errors, the lookup of
 * elements by path, and the GameObject properties content can set. The loader in Fields calls
 * UnknownKey for an undeclared key, and Weak fields call ResolvePath. The GameObject declaration
 * goes through getters and setters, and a setter runs only when its key is present and its value
 * passes, so a section may set just one property.
 */
#include "engine/core/Fields.h"

#include <cxxabi.h>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Transform.h"

namespace Engine::FieldDetail {

std::string Number(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

std::string TypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    // __cxa_demangle allocates the buffer with malloc, so it is freed here, after the copy into
    // `name`; free accepts null when it failed.
    std::free(demangled);
    // "Engine::Text" reads as "Text".
    const size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

namespace {
// Letters to change, add or drop to turn one key into the other.
size_t EditDistance(std::string_view a, std::string_view b) {
    // One row stands in for the whole table: `row[j]` still holds the previous row's value until
    // it is overwritten, and `diagonal` carries the value from before that. Case is ignored, so
    // "Scale" is at distance 0 from "scale".
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}
}  // namespace

std::string UnknownKey(const JsonReader& r, std::string_view key, const std::vector<std::string_view>& known) {
    std::string_view nearest;
    size_t best = 3;  // a misspelling is a letter or two away
    for (std::string_view k : known) {
        const size_t d = EditDistance(key, k);
        // Strictly less, so only distances 0 to 2 give a suggestion and the first declared key
        // wins a tie. "scael" is 2 away from "scale" and suggests it.
        if (d < best) {
            best = d;
            nearest = k;
        }
    }
    if (!nearest.empty())
        return r.ErrorAt(key, "a known field (did you mean \"" + std::string(nearest) + "\"?)", "an unknown key");
    std::string list;
    for (std::string_view k : known) list += (list.empty() ? "" : ", ") + std::string(k);
    return r.ErrorAt(key, list.empty() ? "no fields here" : "one of the fields " + list, "an unknown key");
}

GameObject& ResolvePath(const JsonReader& at, const FieldContext& ctx) {
    const std::string path = at.AsString();
    if (!ctx.root) at.FailHere("nothing: there is no element to look in here");
    Transform* t = &ctx.root->transform();
    size_t start = 0;
    // Takes one name per step: "Content/Title" looks for "Content" below the root, then for
    // "Title" below that. A name not found makes `t` null and ends the walk, and an empty path
    // stays at the root itself.
    while (t && !path.empty()) {
        const size_t slash = path.find('/', start);
        t = t->Find(
            std::string_view(path).substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    if (!t) throw ContentError(at.ErrorHere("the path of an element", "\"" + path + "\", which is not there"));
    return t->gameObject();
}

}  // namespace Engine::FieldDetail

namespace Engine {

const Fields<GameObject>& GameObject::AuthoredFields() {
    static const Fields<GameObject> fields =
        Fields<GameObject>()
            .Property(
                "name", [](const GameObject& o) { return o.name(); },
                [](GameObject& o, std::string n) { o.SetName(std::move(n)); }, NonEmpty())
            .Property(
                "position", [](const GameObject& o) { return o.transform().localPosition(); },
                [](GameObject& o, glm::vec3 p) { o.transform().SetLocalPosition(p); })
            .Property(
                "rotation", [](const GameObject& o) { return o.transform().localEulerAngles(); },
                [](GameObject& o, glm::vec3 e) { o.transform().SetLocalEulerAngles(e); })
            .Property(
                "scale", [](const GameObject& o) { return o.transform().localScale(); },
                [](GameObject& o, glm::vec3 s) { o.transform().SetLocalScale(s); });
    return fields;
}

}  // namespace Engine
