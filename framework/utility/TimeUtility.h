#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "engine/storage/SaveValue.h"

namespace Zentrova::Framework::Utility::TimeUtils {

// Date helpers. A date-time is an instant (Engine::DateTime, UTC microseconds, the form
// the save file keeps); ToLocal gives the player's wall-clock reading of it for calendar
// questions such as "is it still the same day".
class TimeUtility {
public:
    using LocalDateTime = std::chrono::local_time<std::chrono::microseconds>;

    // Nothing reads it; kept as the switch for a tamper-proof clock.
    static inline bool UnbiasedTimeEnabled = true;

    // Now, from the current scene's clock (which tests and --now can set), else the
    // system clock.
    static Engine::DateTime Now();
    static LocalDateTime ToLocal(Engine::DateTime instant);
    static Engine::DateTime FromLocal(LocalDateTime local);

    // Reads "2024-03-05", "2024-03-05 14:30", "2024-03-05T14:30:15.250", optionally
    // followed by "Z" or an offset "+02:00" / "-0530", and "03/05/2024 2:30:15 PM"
    // (month first). Times without a zone are local. Anything else, or a date that does
    // not exist, gives none.
    static std::optional<Engine::DateTime> Parse(std::string_view text);

    // "m:ss" below an hour, "h:mm:ss" from an hour on (95 s read "1:35", 3725 s
    // "1:02:05"). Whole hours include days, so a day and a minute read "24:01:00"; a
    // negative span (an expired countdown) reads "0:00". Fractions of a second are cut.
    static std::string TimeSpanToDisplayString(std::chrono::microseconds span);
};

}  // namespace Zentrova::Framework::Utility::TimeUtils
