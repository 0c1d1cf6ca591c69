#pragma once

namespace Zentrova::Framework::Saving {

// What a declared key stores; documentation for readers, not read by the save system.
enum class SaveObjectType { Integer = 0, Float = 1, DateTime = 2, String = 3, Boolean = 4, Undefined = 5 };

}  // namespace Zentrova::Framework::Saving
