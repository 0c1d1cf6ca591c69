#pragma once
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace Engine {

class JsonReader;
struct FieldContext;

// Colour keys over 0..1, blended linearly; clamps outside its keys. An empty
// gradient reads white.
class Gradient {
public:
    struct Key {
        float time = 0;
        glm::vec4 color{1.0f};
    };

    Gradient() = default;
    explicit Gradient(std::vector<Key> keys);

    glm::vec4 Evaluate(float t) const;
    const std::vector<Key>& keys() const { return keys_; }
    void AddKey(float time, const glm::vec4& color);
    bool empty() const { return keys_.empty(); }

    static Gradient Constant(const glm::vec4& color);
    static Gradient Linear(const glm::vec4& from, const glm::vec4& to);

    // As a field: [[time, "#RRGGBBAA" or [r,g,b,a]], ...] or {"keys": [...]}.
    static void ReadField(const JsonReader& at, Gradient& out, const FieldContext& ctx);
    static std::string FieldWhat();

private:
    std::vector<Key> keys_;
};

}  // namespace Engine
