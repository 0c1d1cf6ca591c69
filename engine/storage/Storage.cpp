/*
 * Opens the database and hands out the settings and the save file built on it, falling back to
 * memory when the data folder is missing or cannot be created. Code that needs a store asks for
 * the current one, looked up by thread, then by scene, then as a shared default. The store can
 * also be copied out, either as JSON with the type of each value or as raw database bytes that can
 * be written into another folder.
 */
#include "engine/storage/Storage.h"

#include <sqlite3.h>

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/storage/Database.h"
#include "engine/storage/SaveFile.h"
#include "engine/storage/Settings.h"

namespace Engine {
namespace {

thread_local Storage* tThreadStore = nullptr;

Storage& DefaultStorage() {
    static std::unique_ptr<Storage> fallback = Storage::OpenInMemory();
    return *fallback;
}

// A float shown with the fewest digits that read back as the same float (0.1, not
// 0.100000001490116).
nlohmann::json FloatJson(float f) {
    // Goes through text: 0.1f prints as 0.1, which parses to the double nearest 0.1 instead of the
    // widened float.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, f);
    if (result.ec != std::errc()) return static_cast<double>(f);
    *result.ptr = '\0';
    return std::strtod(buffer, nullptr);
}

nlohmann::json DateTimeJson(DateTime t) {
    using namespace std::chrono;
    // Floor, unlike truncation, keeps the fraction between 0 and 999999 for dates before 1970 as
    // well. One microsecond before the epoch splits into second -1 and fraction 999999, shown as
    // 1969-12-31T23:59:59.999999Z.
    auto seconds = floor<std::chrono::seconds>(t);
    auto micros = (t - seconds).count();
    std::time_t tt = static_cast<std::time_t>(seconds.time_since_epoch().count());
    std::tm utc{};
    char buffer[64];
    // When the calendar conversion fails, the dump shows the raw microsecond count as a number
    // instead of a text.
    if (!gmtime_r(&tt, &utc) || !std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &utc))
        return t.time_since_epoch().count();
    char fraction[16];
    std::snprintf(fraction, sizeof fraction, ".%06lldZ", static_cast<long long>(micros));
    return std::string(buffer) + fraction;
}

struct ValueToJson {
    nlohmann::json operator()(bool v) const { return v; }
    nlohmann::json operator()(int32_t v) const { return v; }
    nlohmann::json operator()(float v) const { return FloatJson(v); }
    nlohmann::json operator()(double v) const { return v; }
    nlohmann::json operator()(const std::string& v) const { return v; }
    nlohmann::json operator()(DateTime v) const { return DateTimeJson(v); }
    // Has its own overload because vector<bool> packs its elements and yields proxies; the loop
    // turns each into a plain bool.
    nlohmann::json operator()(const std::vector<bool>& v) const {
        nlohmann::json a = nlohmann::json::array();
        for (bool b : v) a.push_back(b);
        return a;
    }
    // Chosen over the template below, so that array elements get the same short form as a single
    // float.
    nlohmann::json operator()(const std::vector<float>& v) const {
        nlohmann::json a = nlohmann::json::array();
        for (float f : v) a.push_back(FloatJson(f));
        return a;
    }
    template <typename T>
    nlohmann::json operator()(const std::vector<T>& v) const {
        return v;
    }
    nlohmann::json operator()(const Record& v) const { return v.bytes; }
};

nlohmann::json SettingToJson(const SettingValue& value) {
    if (const float* f = std::get_if<float>(&value)) return FloatJson(*f);
    if (const int32_t* i = std::get_if<int32_t>(&value)) return *i;
    return std::get<std::string>(value);
}

}  // namespace

// The parameter is empty once it has moved into db_, so the other two are built from the member.
// db_ is declared first in the class, hence it is built before its users and destroyed after them.
Storage::Storage(std::unique_ptr<Engine::Database> db)
    : db_(std::move(db)),
      settings_(std::make_unique<Engine::Settings>(*db_)),
      saves_(std::make_unique<Engine::SaveFile>(*db_)) {}

Storage::~Storage() = default;

std::unique_ptr<Storage> Storage::Open(const std::filesystem::path& folder) {
    if (folder.empty()) {
        Log::Error("Storage: no data folder is known; running on an in-memory store, nothing will be kept");
        return OpenInMemory();
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        Log::Error("Storage: cannot create the data folder " + folder.string() + " (" + ec.message() +
                   "); running on an in-memory store, nothing will be kept");
        return OpenInMemory();
    }
    // The constructor is private, so make_unique could not call it.
    return std::unique_ptr<Storage>(new Storage(Database::Open(folder / kFileName)));
}

std::unique_ptr<Storage> Storage::OpenInMemory() {
    return std::unique_ptr<Storage>(new Storage(Database::OpenInMemory()));
}

bool Storage::Persistent() const {
    return !db_->InMemory();
}

std::string Storage::DumpJson(int indent) const {
    nlohmann::json settings = nlohmann::json::object();
    nlohmann::json saves = nlohmann::json::object();
    {
        // Keeps out other threads that take this lock, from the first setting to the last save.
        // BEGIN is tried only in autocommit mode because SQLite does not nest it; inside an open
        // group the dump sees that group's uncommitted writes.
        auto lock = db_->Lock();
        // One read transaction, so another process writing cannot split the picture.
        bool began = db_->Handle() && sqlite3_get_autocommit(db_->Handle()) && db_->Execute("BEGIN");
        for (const auto& [key, value] : settings_->Snapshot()) {
            // Works because SettingType lists its values in the order of SettingValue's
            // alternatives.
            auto type = static_cast<SettingType>(value.index());
            settings[key] = {{"type", SettingTypeName(type)}, {"value", SettingToJson(value)}};
        }
        for (const auto& [key, value] : saves_->Snapshot())
            saves[key] = {{"type", SaveTypeName(SaveTypeOf(value))}, {"value", std::visit(ValueToJson{}, value)}};
        // Ends just the transaction begun here, not one the caller has open.
        if (began) db_->Execute("COMMIT");
    }
    nlohmann::json out = {{"settings", std::move(settings)}, {"saves", std::move(saves)}};
    // Stored texts are not checked for UTF-8; a dump must still print.
    return out.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string Storage::SnapshotBytes() const {
    auto lock = db_->Lock();
    sqlite3* h = db_->Handle();
    if (!h) return {};
    sqlite3_int64 size = 0;
    // With no flags SQLite allocates a copy, which this function owns and must give back through
    // sqlite3_free.
    unsigned char* bytes = sqlite3_serialize(h, "main", &size, 0);
    if (!bytes) return {};
    std::string out(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
    sqlite3_free(bytes);
    return out;
}

bool Storage::WriteSnapshot(const std::filesystem::path& folder, const std::string& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // A store already there (and its log) would be mixed with the copy: start clean.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(folder / (std::string(kFileName) + suffix), ec);
    // Comes after the removal, so an empty snapshot does not skip clearing out the earlier store.
    if (bytes.empty()) return true;
    std::ofstream out(folder / kFileName, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

Storage& Storage::Current() {
    if (tThreadStore) return *tThreadStore;
    if (Scene* scene = Scene::Current())
        if (Storage* store = scene->services().Get<Storage>()) return *store;
    return DefaultStorage();
}

// Remembers the earlier store so that scopes can nest. Destroy scopes in reverse order on the
// thread that made them, since the variable is per thread, and keep the storage alive for as long
// as the scope.
Storage::ThreadScope::ThreadScope(Storage& storage) : previous_(tThreadStore) {
    tThreadStore = &storage;
}

Storage::ThreadScope::~ThreadScope() {
    tThreadStore = previous_;
}

}  // namespace Engine
