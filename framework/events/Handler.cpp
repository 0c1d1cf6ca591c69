/*
 * Builds a handler's name for log lines from its owner's readable type, a dot and its operation.
 */
#include "framework/events/Handler.h"

#include "framework/utility/TypeName.h"

namespace Zentrova::Framework::Events {

std::string Handler::Name() const {
    std::string name = ownerType_ ? Utility::ReadableTypeName(*ownerType_) : std::string("?");
    name += '.';
    // Handler::Of leaves the operation empty when no label is given.
    name += operation_.empty() ? std::string("(member function)") : operation_;
    return name;
}

}  // namespace Zentrova::Framework::Events
