#pragma once
// For tests only: which file Http objects open as libcurl from now on ("" restores the system's
// libcurl). An Http keeps the library it opened on its first request.
#include <string>

namespace pellix::engine::testing {
void ForceCurlLibrary(std::string name);
// For tests only: requests started from now on trust the certificates in this PEM file instead
// of the system's ("" restores the system's), so a test can run a local https server.
void TrustCertificates(std::string pemFile);
}  // namespace pellix::engine::testing
