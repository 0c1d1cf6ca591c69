#pragma once
#include <atomic>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "framework/saving/ISaveController.h"

namespace Zentrova::Framework::Saving {

// The one entry to saving: forwards to the active back-end, a FileSaveController from
// the first use on. After DeleteAndStopSaving() the process runs without saving: saves
// are ignored, and loads, Exists and deletes answer as an empty store does.
//
// Saves and loads may come from a worker thread (the statistics save) while the main
// thread uses it too: each call takes its own reference to the back-end, so replacing or
// dropping it never pulls it from under a call in progress. (Taking that reference is
// the one guarded step; the back-ends themselves are thread-safe.)
class SaveManager {
public:
    SaveManager() = delete;

    static void SetSaveController(std::shared_ptr<ISaveController> controller);
    // The active back-end; nullptr after DeleteAndStopSaving().
    static std::shared_ptr<ISaveController> GetSaveController();
    static bool IsSavingStopped() { return stopSaving.load(); }

    template <SaveScalar T>
    static void Save(const T& value, std::string_view identifier) {
        if (auto c = Writer()) c->Save(value, identifier);
    }
    static void Save(std::string_view value, std::string_view identifier);
    static void Save(const char* value, std::string_view identifier) { Save(std::string_view(value), identifier); }
    template <SaveElement T>
    static void SaveArray(const std::vector<T>& values, std::string_view identifier) {
        if (auto c = Writer()) c->SaveArray(values, identifier);
    }
    template <SaveElement T>
    static void Save2DArray(const Array2D<T>& values, std::string_view identifier) {
        if (auto c = Writer()) c->Save2DArray(values, identifier);
    }
    template <SaveElement T>
    static void Save3DArray(const Array3D<T>& values, std::string_view identifier) {
        if (auto c = Writer()) c->Save3DArray(values, identifier);
    }

    template <SaveScalar T>
    static LoadResult<T> Load(std::string_view identifier) {
        if (auto c = GetSaveController()) return c->template Load<T>(identifier);
        return LoadResult<T>{};
    }
    template <SaveElement T>
    static std::optional<std::vector<T>> LoadArray(std::string_view identifier) {
        if (auto c = GetSaveController()) return c->template LoadArray<T>(identifier);
        return std::nullopt;
    }
    template <SaveElement T>
    static std::optional<Array2D<T>> Load2DArray(std::string_view identifier) {
        if (auto c = GetSaveController()) return c->template Load2DArray<T>(identifier);
        return std::nullopt;
    }
    template <SaveElement T>
    static std::optional<Array3D<T>> Load3DArray(std::string_view identifier) {
        if (auto c = GetSaveController()) return c->template Load3DArray<T>(identifier);
        return std::nullopt;
    }
    static std::optional<Engine::SaveValue> LoadObject(std::string_view identifier);

    static void Delete(std::string_view identifier);
    static void DeleteAll();
    // False when there is no back-end.
    static bool Exists(std::string_view identifier);
    // Deletes every save, drops the back-end and ignores every later save.
    static void DeleteAndStopSaving();

private:
    // The back-end for a save; none once saving has stopped.
    static std::shared_ptr<ISaveController> Writer();

    static inline std::atomic<bool> stopSaving{false};
};

}  // namespace Zentrova::Framework::Saving
