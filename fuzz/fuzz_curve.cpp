// The curve reader (content/ui/curves.json and every curve inside other content), and
// the curve it gives evaluated anywhere: before, inside and after its keys.
#include <cmath>
#include <limits>

#include "engine/core/ContentErrors.h"
#include "engine/core/Curve.h"
#include "fuzz/JsonInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Fuzz::QuietLog(), true);
    (void)quiet;
    Fuzz::Input in(data, size);
    const float t = std::bit_cast<float>(static_cast<uint32_t>(in.U64()));
    auto j = Fuzz::ParseContent(in.Rest());
    if (!j) return 0;
    Fuzz::Read([&] {
        Engine::ContentErrors errors;
        const std::optional<Engine::Curve> curve = Engine::Curve::Read(Engine::JsonReader(*j, Fuzz::kFile), errors);
        Fuzz::CheckLines(errors);
        if (!curve) return;
        for (float at : {t, 0.0f, 0.5f, 1.0f, -1e30f, 1e30f, std::numeric_limits<float>::infinity()})
            (void)curve->Evaluate(at);
        (void)curve->Duration();
    });
    return 0;
}
