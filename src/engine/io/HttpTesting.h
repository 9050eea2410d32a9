#pragma once
// For tests only: which file Http objects open as libcurl from now on ("" restores the system's
// libcurl). An Http keeps the library it opened on its first request.
#include <string>

namespace pellix::engine::testing {
void ForceCurlLibrary(std::string name);
}  // namespace pellix::engine::testing
