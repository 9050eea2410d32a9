#pragma once
// The loaders under test read files by path; each input is put in one memory-backed file, so a
// run touches no disk.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace pellix_fuzz {

class MemoryFile {
public:
    MemoryFile() : fd_(memfd_create("pellix-fuzz", 0)) {
        if (fd_ < 0) std::abort();
    }
    // The input as the whole file; its path stays the same from input to input.
    const std::string& Hold(const uint8_t* data, size_t size) {
        if (ftruncate(fd_, 0) != 0) std::abort();
        for (size_t done = 0; done < size;) {
            const ssize_t n = pwrite(fd_, data + done, size - done, off_t(done));
            if (n <= 0) std::abort();
            done += size_t(n);
        }
        return path_;
    }

private:
    int fd_;
    std::string path_ = "/proc/self/fd/" + std::to_string(fd_);
};

}  // namespace pellix_fuzz
