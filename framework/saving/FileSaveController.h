#pragma once
#include "framework/saving/ISaveController.h"

namespace Engine {
class SaveFile;
}

namespace Zentrova::Framework::Saving {

// The back-end the game uses: typed values in the save file. By default it writes the
// save file of Engine::Storage::Current(), looked up on every call, so it follows the
// store the app makes current; a test can bind it to one save file instead.
//
// Missing identifiers are never an error: Load gives false, 0, 0.0 or none, the array
// loads and LoadObject give none. A value stored with another type reads as missing
// (the save file logs a warning). Two- and three-dimensional arrays are kept as one
// record each; LoadObject shows them as that record.
class FileSaveController : public ISaveController {
public:
    FileSaveController() = default;
    explicit FileSaveController(Engine::SaveFile& saveFile) : bound_(&saveFile) {}

    std::optional<Engine::SaveValue> LoadObject(std::string_view identifier) override;
    // Every value of the save file goes.
    void DeleteAll() override;
    void Delete(std::string_view identifier) override;
    bool Exists(std::string_view identifier) override;

protected:
    void StoreValue(const Engine::SaveValue& value, std::string_view identifier) override;
    void StoreArray(const Engine::SaveValue& values, std::string_view identifier) override;
    void Store2DArray(const Array2DValue& values, std::string_view identifier) override;
    void Store3DArray(const Array3DValue& values, std::string_view identifier) override;
    std::optional<Engine::SaveValue> FetchValue(Engine::SaveType type, std::string_view identifier) override;
    std::optional<Engine::SaveValue> FetchArray(Engine::SaveType arrayType, std::string_view identifier) override;
    std::optional<Array2DValue> Fetch2DArray(Engine::SaveType element, std::string_view identifier) override;
    std::optional<Array3DValue> Fetch3DArray(Engine::SaveType element, std::string_view identifier) override;

private:
    Engine::SaveFile& File() const;
    std::optional<Engine::SaveValue> Typed(Engine::SaveType type, std::string_view identifier) const;

    Engine::SaveFile* bound_ = nullptr;
};

}  // namespace Zentrova::Framework::Saving
