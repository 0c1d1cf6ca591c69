/*
 * Converts between UTC instants, local wall-clock readings and text. Parse tries the year-first
 * form, then the month-first form, each with its own Reader filling a shared Fields; the readers
 * check only the shape of the text, and Parse checks the ranges afterwards. A reading with a zone
 * is turned into UTC by arithmetic, one without goes through FromLocal and the system's zone
 * rules.
 */
#include "framework/utility/TimeUtility.h"

#include <cctype>
#include <cstdio>
#include <ctime>

#include "engine/core/Scene.h"

namespace Zentrova::Framework::Utility::TimeUtils {

namespace {

using namespace std::chrono;

// A small cursor over the text being parsed.
struct Reader {
    std::string_view text;
    size_t pos = 0;

    bool AtEnd() const { return pos >= text.size(); }
    // The '\0' at the end matches no digit, space or separator, so the loops and Accept calls stop
    // there without a bounds check of their own.
    char Peek() const { return AtEnd() ? '\0' : text[pos]; }
    bool Accept(char c) {
        if (Peek() != c) return false;
        ++pos;
        return true;
    }
    // Between minDigits and maxDigits decimal digits.
    bool Number(int minDigits, int maxDigits, int& out) {
        // Stops after maxDigits and leaves further digits unread, so a three-digit hour fails at
        // the ':' that must follow. On failure the cursor stays moved and out is already written.
        int digits = 0;
        int value = 0;
        while (digits < maxDigits && std::isdigit(static_cast<unsigned char>(Peek()))) {
            value = value * 10 + (text[pos] - '0');
            ++pos;
            ++digits;
        }
        out = value;
        return digits >= minDigits;
    }
    void SkipSpaces() {
        while (std::isspace(static_cast<unsigned char>(Peek()))) ++pos;
    }
    // Only the text is upper-cased, so word must be given in capitals. The cursor moves only on a
    // full match, which lets the caller try another word at the same place.
    bool AcceptWord(std::string_view word) {
        if (text.size() - pos < word.size()) return false;
        for (size_t i = 0; i < word.size(); ++i)
            if (std::toupper(static_cast<unsigned char>(text[pos + i])) != word[i]) return false;
        pos += word.size();
        return true;
    }
};

struct Fields {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0;
    int micros = 0;
    bool hasZone = false;
    int zoneMinutes = 0;  // east of UTC
};

bool ReadTime(Reader& r, Fields& f) {
    if (!r.Number(1, 2, f.hour) || !r.Accept(':') || !r.Number(2, 2, f.minute)) return false;
    if (r.Accept(':')) {
        if (!r.Number(2, 2, f.second)) return false;
        // The fraction is scaled to microseconds: ".25" reads as 25 with 2 digits, and four
        // multiplications by 10 make it 250000. Digits after the sixth are consumed but dropped,
        // without rounding.
        if (r.Accept('.') || r.Accept(',')) {
            int digits = 0;
            int value = 0;
            while (std::isdigit(static_cast<unsigned char>(r.Peek()))) {
                if (digits < 6) {
                    value = value * 10 + (r.text[r.pos] - '0');
                    ++digits;
                }
                ++r.pos;
            }
            if (digits == 0) return false;
            while (digits++ < 6) value *= 10;
            f.micros = value;
        }
    }
    return true;
}

// A missing zone is a success that leaves hasZone false. For "-0530" the hours are 5, the optional
// colon is absent and the minutes are 30, giving -330.
bool ReadZone(Reader& r, Fields& f) {
    if (r.Accept('Z') || r.Accept('z')) {
        f.hasZone = true;
        return true;
    }
    const char sign = r.Peek();
    if (sign != '+' && sign != '-') return true;
    ++r.pos;
    int hours = 0;
    int minutes = 0;
    if (!r.Number(2, 2, hours)) return false;
    r.Accept(':');
    if (std::isdigit(static_cast<unsigned char>(r.Peek())) && !r.Number(2, 2, minutes)) return false;
    if (hours > 14 || minutes > 59) return false;
    f.hasZone = true;
    f.zoneMinutes = (sign == '-' ? -1 : 1) * (hours * 60 + minutes);
    return true;
}

bool ReadIso(Reader& r, Fields& f) {
    if (!r.Number(4, 4, f.year) || !r.Accept('-') || !r.Number(1, 2, f.month) || !r.Accept('-') ||
        !r.Number(1, 2, f.day))
        return false;
    if (r.AtEnd()) return true;
    if (!r.Accept('T') && !r.Accept('t')) {
        if (!std::isspace(static_cast<unsigned char>(r.Peek()))) return false;
        r.SkipSpaces();
    }
    if (!ReadTime(r, f)) return false;
    return ReadZone(r, f);
}

bool ReadMonthFirst(Reader& r, Fields& f) {
    if (!r.Number(1, 2, f.month) || !r.Accept('/') || !r.Number(1, 2, f.day) || !r.Accept('/') ||
        !r.Number(4, 4, f.year))
        return false;
    r.SkipSpaces();
    if (r.AtEnd()) return true;
    if (!ReadTime(r, f)) return false;
    r.SkipSpaces();
    const bool pm = r.AcceptWord("PM");
    const bool am = !pm && r.AcceptWord("AM");
    if (pm || am) {
        if (f.hour < 1 || f.hour > 12) return false;
        // The remainder turns 12 into 0 before the afternoon's 12 is added: 12 AM becomes 0, 12 PM
        // stays 12 and 2 PM becomes 14.
        f.hour = (f.hour % 12) + (pm ? 12 : 0);
    }
    return true;
}

}  // namespace

Engine::DateTime TimeUtility::Now() {
    const system_clock::time_point now =
        Engine::Scene::Current() ? Engine::Scene::Current()->time().Now() : system_clock::now();
    return floor<microseconds>(now);
}

// The broken-down time serves only to get the zone's offset at that instant. The offset is added
// to the original value, which keeps the microseconds.
TimeUtility::LocalDateTime TimeUtility::ToLocal(Engine::DateTime instant) {
    // Straight to seconds: going through the system clock's finer ticks overflows for a
    // stored date beyond about 1677 to 2262. Where the zone rules give up (years past
    // what a calendar year fits in), the reading is UTC.
    const std::time_t t = static_cast<std::time_t>(floor<seconds>(instant).time_since_epoch().count());
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return LocalDateTime(instant.time_since_epoch());
    const microseconds offset = seconds(tm.tm_gmtoff), since = instant.time_since_epoch();
    // The offset is under a day; only the first and last days of the type have no room.
    if ((offset.count() > 0 && since > microseconds::max() - offset) ||
        (offset.count() < 0 && since < microseconds::min() - offset))
        return LocalDateTime(since);
    return LocalDateTime(since + offset);
}

// Flooring to days keeps the time of day non-negative even before 1970. The tm fields count years
// from 1900 and months from 0, so 2024-03-05 becomes 124, 2 and 5.
Engine::DateTime TimeUtility::FromLocal(LocalDateTime local) {
    const local_days day = floor<days>(local);
    const year_month_day ymd{day};
    const hh_mm_ss<microseconds> tod{local - day};
    std::tm tm{};
    tm.tm_year = static_cast<int>(ymd.year()) - 1900;
    tm.tm_mon = static_cast<int>(static_cast<unsigned>(ymd.month())) - 1;
    tm.tm_mday = static_cast<int>(static_cast<unsigned>(ymd.day()));
    tm.tm_hour = static_cast<int>(tod.hours().count());
    tm.tm_min = static_cast<int>(tod.minutes().count());
    tm.tm_sec = static_cast<int>(tod.seconds().count());
    tm.tm_isdst = -1;  // let the zone rules decide
    const std::time_t t = std::mktime(&tm);
    // mktime works in whole seconds, so the fraction is added back here.
    return Engine::DateTime(seconds(t)) + tod.subseconds();
}

std::optional<Engine::DateTime> TimeUtility::Parse(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    Fields f;
    Reader iso{text};
    Reader us{text};
    Reader* used = nullptr;
    if (ReadIso(iso, f)) {
        used = &iso;
    } else {
        // The failed first attempt may have left values behind: for "03/05/2024" it has already
        // stored 3 as the year.
        f = Fields{};
        if (ReadMonthFirst(us, f)) used = &us;
    }
    // Leftover text rejects the whole input, so a valid date followed by other words gives none.
    if (!used || !used->AtEnd()) return std::nullopt;
    const year_month_day ymd{year(f.year), month(static_cast<unsigned>(f.month)), day(static_cast<unsigned>(f.day))};
    // ok() refuses days missing from the calendar, such as 2023-02-29. A second of 60 is refused
    // as well.
    if (!ymd.ok() || f.hour > 23 || f.minute > 59 || f.second > 59) return std::nullopt;
    const microseconds timeOfDay = hours(f.hour) + minutes(f.minute) + seconds(f.second) + microseconds(f.micros);
    if (f.hasZone) {
        const sys_days d{ymd};
        // The offset is east of UTC and so is subtracted: 14:30 at +02:00 is 12:30 UTC, and 14:30
        // at -05:30 is 20:00 UTC.
        return Engine::DateTime(d) + timeOfDay - minutes(f.zoneMinutes);
    }
    // A date alone has a zero time of day, so it means local midnight.
    return FromLocal(LocalDateTime(local_days{ymd}) + timeOfDay);
}

std::string TimeUtility::TimeSpanToDisplayString(std::chrono::microseconds span) {
    if (span < microseconds::zero()) span = microseconds::zero();
    const long long total = duration_cast<seconds>(span).count();
    // The largest microsecond span has ten digits of hours, which fits the buffer easily.
    const long long h = total / 3600;
    const int m = static_cast<int>((total % 3600) / 60);
    const int s = static_cast<int>(total % 60);
    char buffer[48];
    if (h <= 0)
        std::snprintf(buffer, sizeof buffer, "%d:%02d", m, s);
    else
        std::snprintf(buffer, sizeof buffer, "%lld:%02d:%02d", h, m, s);
    return buffer;
}

}  // namespace Zentrova::Framework::Utility::TimeUtils
