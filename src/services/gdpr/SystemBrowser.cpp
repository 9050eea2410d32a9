#include "services/gdpr/SystemBrowser.h"

#include <sys/wait.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <iostream>
#include <vector>

namespace Nimbrel {

namespace {
std::string& Opener() {
    static std::string opener = "xdg-open";
    return opener;
}
}  // namespace

void SystemBrowser::SetOpener(std::string program) {
    Opener() = program.empty() ? "xdg-open" : std::move(program);
}

bool SystemBrowser::IsOpenableUrl(std::string_view url) {
    const bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    if (!web || url.size() > 2048) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F || c == '"' || c == '<' || c == '>') return false;
    return url.find("://") + 3 < url.size();
}

bool SystemBrowser::Open(const std::string& url) {
    if (!IsOpenableUrl(url)) {
        std::cerr << "Nimbrel: not a web address; not opened\n";
        return false;
    }
#ifdef __EMSCRIPTEN__
    // In the browser build the system's browser is the page's: a new tab, with no handle back.
    EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener,noreferrer'); }, url.c_str());
    return true;
#endif
    // Everything the child needs is made before fork: after it only exec-safe calls run.
    std::string program = Opener();
    std::vector<char*> argv = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        // The middle process exits at once, so the opener is adopted by init and no zombie is
        // left behind while the game runs.
        const pid_t opener = fork();
        if (opener == 0) {
            execvp(argv[0], argv.data());
            _exit(127);
        }
        _exit(opener < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace Nimbrel
