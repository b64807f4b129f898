// Test support, free of Qt: a write that fails half-way, as on a full disk.
#pragma once

namespace fileio::testing {

// While it lives, no file of this process (nor of a program it starts) may
// grow beyond `bytes`: a write past the limit fails with EFBIG (SIGXFSZ is
// ignored meanwhile), as a write to a full disk fails. The limit and the
// signal's handling are set back at its end.
class FileSizeLimit {
public:
    explicit FileSizeLimit(long long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    // Whether the limit could be set.
    bool set() const { return set_; }

private:
    bool set_ = false;
    unsigned long long previous_ = 0;
    void (*previousHandler_)(int) = nullptr;
};

}  // namespace fileio::testing
