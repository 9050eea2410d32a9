#pragma once
// Opens a web page in the system browser. The address goes to the opener program (xdg-open here)
// as one argument of a direct exec, never through a shell, and only http(s) addresses without
// control characters or spaces are opened, so text from a record or a server cannot become a
// command or an option.
#include <string>
#include <string_view>

namespace Nimbrel {

class SystemBrowser {
public:
    static bool IsOpenableUrl(std::string_view url);
    // Starts the opener and returns at once (the opener is not waited for). False when the
    // address is refused or the opener could not be started.
    static bool Open(const std::string& url);
    // The program started with the address (default "xdg-open", looked up in PATH); tests point
    // it at a recorder.
    static void SetOpener(std::string program);
};

}  // namespace Nimbrel
