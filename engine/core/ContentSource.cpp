/*
 * Serves content bytes by path from a folder on disk or from a map in memory. The folder source
 * sends each Read and Exists through Resolve, which turns a content path into a file path or
 * refuses it. The memory source guards its map and its record of reads with one mutex, which its
 * public members take for the whole call.
 */
#include "engine/core/ContentSource.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

namespace Engine {

std::optional<std::filesystem::path> FolderContentSource::Resolve(std::string_view path) const {
    // Normalising first moves any climb out of the folder to the front, so testing the first part
    // is enough: "a/../../x" becomes "../x" and is refused, while "a/../x" becomes "x" and is
    // kept.
    std::filesystem::path relative = std::filesystem::path(path).lexically_normal();
    if (relative.empty() || relative.is_absolute()) return std::nullopt;
    auto first = relative.begin();
    if (first != relative.end() && *first == "..") return std::nullopt;
    return root_ / relative;
}

std::optional<std::string> FolderContentSource::Read(std::string_view path) {
    auto full = Resolve(path);
    if (!full) return std::nullopt;
    std::ifstream in(*full, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool FolderContentSource::Exists(std::string_view path) {
    auto full = Resolve(path);
    std::error_code ec;
    return full && std::filesystem::is_regular_file(*full, ec);
}

std::vector<std::string> FolderContentSource::List() {
    std::vector<std::string> out;
    std::error_code ec;
    // With an error_code a missing root gives an empty list instead of an exception.
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec)) out.push_back(std::filesystem::relative(it->path(), root_).generic_string());
    }
    // Directory iteration has no set order, so the sorted order has to be made here.
    std::sort(out.begin(), out.end());
    return out;
}

MemoryContentSource MemoryContentSource::CopyOf(ContentSource& source) {
    MemoryContentSource copy;
    for (const std::string& path : source.List())
        if (auto bytes = source.Read(path)) copy.files_[path] = std::move(*bytes);
    return copy;
}

MemoryContentSource::MemoryContentSource(const MemoryContentSource& other) {
    // The mutex cannot be copied, so the copy gets its own. `files_` is filled in the body, under
    // the other's lock, and `reads_` starts empty.
    std::lock_guard lock(other.mutex_);
    files_ = other.files_;
}

void MemoryContentSource::Put(std::string path, std::string bytes) {
    std::lock_guard lock(mutex_);
    files_[std::move(path)] = std::move(bytes);
}

void MemoryContentSource::Remove(std::string_view path) {
    std::lock_guard lock(mutex_);
    if (auto it = files_.find(path); it != files_.end()) files_.erase(it);
}

std::optional<std::string> MemoryContentSource::Read(std::string_view path) {
    std::lock_guard lock(mutex_);
    // Recorded before the lookup, so a path that is not there counts as a read too.
    reads_.emplace_back(path);
    auto it = files_.find(path);
    if (it == files_.end()) return std::nullopt;
    return it->second;
}

bool MemoryContentSource::Exists(std::string_view path) {
    std::lock_guard lock(mutex_);
    return files_.find(path) != files_.end();
}

std::vector<std::string> MemoryContentSource::List() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    out.reserve(files_.size());
    for (const auto& [path, bytes] : files_) out.push_back(path);
    return out;
}

std::vector<std::string> MemoryContentSource::Reads() const {
    std::lock_guard lock(mutex_);
    return reads_;
}

}  // namespace Engine
