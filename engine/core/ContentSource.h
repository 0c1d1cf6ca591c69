#pragma once
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// Where content files come from, by content path ("levels/standard.json"): a folder on
// the desktop, an asset store packed into the app elsewhere. Nothing above it walks
// folders: a loader asks for a path, or for the list of every path.
class ContentSource {
public:
    virtual ~ContentSource() = default;
    // The file's bytes; nullopt when there is no such file.
    virtual std::optional<std::string> Read(std::string_view path) = 0;
    virtual bool Exists(std::string_view path) = 0;
    // Every content path, sorted.
    virtual std::vector<std::string> List() = 0;
};

// Content in a folder of the file system.
class FolderContentSource final : public ContentSource {
public:
    explicit FolderContentSource(std::filesystem::path root) : root_(std::move(root)) {}
    std::optional<std::string> Read(std::string_view path) override;
    bool Exists(std::string_view path) override;
    std::vector<std::string> List() override;
    const std::filesystem::path& root() const { return root_; }

private:
    // A content path that would leave the folder ("../x", "/etc/x") is no content.
    std::optional<std::filesystem::path> Resolve(std::string_view path) const;
    std::filesystem::path root_;
};

// Content held in memory (tests, a packed store once unpacked). It records every read,
// so a test can show that all content went through it. Thread-safe.
class MemoryContentSource final : public ContentSource {
public:
    MemoryContentSource() = default;
    // Copies every file of a folder source into memory.
    static MemoryContentSource CopyOf(ContentSource& source);
    MemoryContentSource(const MemoryContentSource& other);

    void Put(std::string path, std::string bytes);
    void Remove(std::string_view path);
    std::optional<std::string> Read(std::string_view path) override;
    bool Exists(std::string_view path) override;
    std::vector<std::string> List() override;
    // The paths read so far, in order (a path read twice appears twice).
    std::vector<std::string> Reads() const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string, std::less<>> files_;
    std::vector<std::string> reads_;
};

}  // namespace Engine
