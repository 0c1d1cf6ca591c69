#include "framework/saving/SaveManager.h"

#include <mutex>

#include "framework/saving/FileSaveController.h"

namespace Zentrova::Framework::Saving {

namespace {
struct ControllerSlot {
    std::mutex mutex;
    // Ready on first use, before anything can call a save.
    std::shared_ptr<ISaveController> saveController = std::make_shared<FileSaveController>();
};
ControllerSlot& Slot() {
    static ControllerSlot slot;
    return slot;
}
std::shared_ptr<ISaveController> Exchange(std::shared_ptr<ISaveController> next) {
    ControllerSlot& slot = Slot();
    std::lock_guard lock(slot.mutex);
    slot.saveController.swap(next);
    return next;
}
}  // namespace

void SaveManager::SetSaveController(std::shared_ptr<ISaveController> controller) {
    // The old back-end is released outside the lock.
    Exchange(std::move(controller));
}

std::shared_ptr<ISaveController> SaveManager::GetSaveController() {
    ControllerSlot& slot = Slot();
    std::lock_guard lock(slot.mutex);
    return slot.saveController;
}

std::shared_ptr<ISaveController> SaveManager::Writer() {
    if (stopSaving.load()) return nullptr;
    return GetSaveController();
}

void SaveManager::Save(std::string_view value, std::string_view identifier) {
    if (auto c = Writer()) c->Save(value, identifier);
}

std::optional<Engine::SaveValue> SaveManager::LoadObject(std::string_view identifier) {
    if (auto c = GetSaveController()) return c->LoadObject(identifier);
    return std::nullopt;
}

void SaveManager::Delete(std::string_view identifier) {
    if (auto c = GetSaveController()) c->Delete(identifier);
}

void SaveManager::DeleteAll() {
    if (auto c = GetSaveController()) c->DeleteAll();
}

bool SaveManager::Exists(std::string_view identifier) {
    auto c = GetSaveController();
    return c && c->Exists(identifier);
}

void SaveManager::DeleteAndStopSaving() {
    // Stop first: saves that start from now on are ignored (one a worker has already
    // begun may still land; this serves a debug command).
    stopSaving.store(true);
    if (auto c = Exchange(nullptr)) c->DeleteAll();
}

}  // namespace Zentrova::Framework::Saving
