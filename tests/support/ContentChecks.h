#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/core/ContentErrors.h"

namespace TorvellaTest {

// Whether `errors` holds exactly one line and it contains every fragment
// (the file, the path, what was expected).
inline ::testing::AssertionResult OneErrorLine(const Engine::ContentErrors& errors,
                                               std::initializer_list<std::string_view> fragments) {
    if (errors.size() != 1) return ::testing::AssertionFailure() << errors.size() << " error lines:\n" << errors.Text();
    for (std::string_view f : fragments)
        if (errors.lines()[0].find(f) == std::string::npos)
            return ::testing::AssertionFailure() << "\"" << f << "\" is not in: " << errors.lines()[0];
    return ::testing::AssertionSuccess();
}

}  // namespace TorvellaTest
