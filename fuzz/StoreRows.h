#pragma once
// Puts rows of any tag and any stored value straight into a store table, as a damaged
// or hand-edited store would hold them. Each row of input: a key byte (picks one of
// `keys`), a tag byte (one of `tags`, or a made-up tag), a byte for the kind of value
// (integer, real, text, blob, null), then a length byte and that many payload bytes
// (an integer or real takes its eight bytes from there).
#include <sqlite3.h>

#include <cstring>
#include <span>
#include <string>

#include "engine/storage/Database.h"
#include "engine/storage/Storage.h"
#include "fuzz/FuzzSupport.h"

namespace Fuzz {

inline void PutRows(Engine::Storage& storage, const char* table, std::span<const char* const> keys,
                    std::span<const std::string_view> tags, Input& in) {
    Engine::Database& db = storage.Db();
    auto lock = db.Lock();
    sqlite3* h = db.Handle();
    const std::string sql = std::string("INSERT OR REPLACE INTO ") + table + "(key, type, value) VALUES(?1, ?2, ?3)";
    sqlite3_stmt* st = nullptr;
    db.Arm(false);
    if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) Broken("cannot prepare the row insert");
    for (int rows = 0; !in.Empty() && rows < 16; ++rows) {
        const char* key = keys[in.Byte() % keys.size()];
        const uint8_t tagByte = in.Byte();
        const std::string tag = tagByte < tags.size() ? std::string(tags[tagByte]) : "tag" + std::to_string(tagByte);
        const uint8_t kind = in.Byte() % 5;
        const std::string payload = in.Bytes(in.Byte());
        uint64_t bits = 0;
        std::memcpy(&bits, payload.data(), payload.size() < 8 ? payload.size() : 8);
        sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, tag.c_str(), -1, SQLITE_TRANSIENT);
        switch (kind) {
            case 0:
                sqlite3_bind_int64(st, 3, static_cast<sqlite3_int64>(bits));
                break;
            case 1:
                sqlite3_bind_double(st, 3, std::bit_cast<double>(bits));
                break;
            case 2:
                sqlite3_bind_text(st, 3, payload.data(), static_cast<int>(payload.size()), SQLITE_TRANSIENT);
                break;
            case 3:
                sqlite3_bind_blob(st, 3, payload.data(), static_cast<int>(payload.size()), SQLITE_TRANSIENT);
                break;
            default:
                sqlite3_bind_null(st, 3);
                break;
        }
        db.Arm(false);
        sqlite3_step(st);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
    sqlite3_finalize(st);
}

}  // namespace Fuzz
