#include "text_lines.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

// Up to `n` bytes; 0 at the end of the file, after a failed read (error_)
// or once the wait stopped the reading (stopped_).
std::size_t TextLineReader::Read(char* into, std::size_t n) {
    for (;;) {
        if (stopped_) return 0;
        errno = 0;
        const std::size_t got = std::fread(into, 1, n, file_);
        const int why = errno;
        const bool failed = std::ferror(file_) != 0;
        // (A read that found no more bytes yet leaves the stream's error
        // mark, which the next read must not take for a failure.)
        if (failed) std::clearerr(file_);
        if (got > 0 || !failed) return got;
        if ((why != EAGAIN && why != EWOULDBLOCK) || !wait_) {
            error_ = true;
            return 0;
        }
        // No byte yet: the reader waits, and reads again.
        if (!wait_()) stopped_ = true;
    }
}

bool TextLineReader::Fill() {
    if (pos_ < len_) return true;
    base_ += len_;
    len_ = Read(buf_, sizeof buf_);
    pos_ = 0;
    return len_ > 0;
}

// The mark's three bytes, when the file starts with them; anything else is
// left to be read.
void TextLineReader::SkipByteOrderMark() {
    static constexpr char kMark[] = "\xEF\xBB\xBF";
    while (len_ - pos_ < 3) {
        // (The first read may hold fewer bytes than the mark.)
        const std::size_t got = Read(buf_ + len_, 3 - (len_ - pos_));
        if (got == 0) break;
        len_ += got;
    }
    if (len_ - pos_ >= 3 && std::memcmp(buf_ + pos_, kMark, 3) == 0) pos_ += 3;
}

bool TextLineReader::Next(std::string& line) {
    line.clear();
    cut_ = false;
    if (atFileStart_) {
        atFileStart_ = false;
        SkipByteOrderMark();
    }
    if (skipLf_) {
        if (Fill() && buf_[pos_] == '\n') ++pos_;
        skipLf_ = false;
    }
    line_start_ = base_ + pos_;
    bool any = false;
    while (Fill()) {
        any = true;
        const char* start = buf_ + pos_;
        const char* end = buf_ + len_;
        const char* stop = std::find_if(start, end, [](char c) { return c == '\n' || c == '\r'; });
        const std::size_t take = static_cast<std::size_t>(stop - start);
        const std::size_t room = limit_ - std::min(limit_, line.size());
        if (take > room) cut_ = true;
        line.append(start, std::min(take, room));
        pos_ += take;
        if (stop != end) {
            ++pos_;
            skipLf_ = *stop == '\r';
            break;
        }
    }
    return any && !stopped_;
}

std::FILE* OpenWithoutWaiting(const std::string& path, bool& pipe) {
    pipe = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat st {};
    bool usable = ::fstat(fd, &st) == 0;
    pipe = usable && S_ISFIFO(st.st_mode);
    if (usable && !pipe) {
        const int flags = ::fcntl(fd, F_GETFL);
        usable = flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
    }
    std::FILE* in = usable ? ::fdopen(fd, "rb") : nullptr;
    if (!in) ::close(fd);
    return in;
}

bool IsRegularFile(std::FILE* in) {
    struct stat st {};
    return ::fstat(::fileno(in), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

// The length of the UTF-8 character `p` starts (of at most `n` bytes): 2
// to 4, or 0 when it starts none.
int Utf8CharacterAt(const unsigned char* p, std::size_t n) {
    const unsigned char b = p[0];
    const int len = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (len == 0 || static_cast<std::size_t>(len) > n) return 0;
    for (int k = 1; k < len; ++k)
        if ((p[k] & 0xC0) != 0x80) return 0;
    return len;
}

}  // namespace

long FirstUtf8Line(std::FILE* in) {
    if (!in || !IsRegularFile(in)) return 0;
    const int fd = ::fileno(in);
    std::vector<unsigned char> buf(1 << 16);
    long line = 1;
    // A byte-order mark at the start is passed over, as the reader does.
    unsigned char mark[3] = {};
    off_t at = ::pread(fd, mark, 3, 0) == 3 && mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF ? 3 : 0;
    std::size_t kept = 0;  // bytes of a character cut by the block's end
    for (;;) {
        const ssize_t got = ::pread(fd, buf.data() + kept, buf.size() - kept, at);
        if (got <= 0) return 0;
        at += got;
        const std::size_t n = kept + static_cast<std::size_t>(got);
        std::size_t i = 0;
        for (; i < n; ++i) {
            if (buf[i] == '\n') ++line;
            if (buf[i] < 0xC2) continue;
            if (n - i < 4 && Utf8CharacterAt(&buf[i], n - i) == 0) break;  // read on first
            if (Utf8CharacterAt(&buf[i], n - i) > 0) return line;
        }
        kept = n - i;
        std::memmove(buf.data(), buf.data() + i, kept);
    }
}

bool WaitForBytes(int fd, const std::function<bool()>& whileWaiting) {
    pollfd pipe{fd, POLLIN, 0};
    for (;;) {
        const int n = ::poll(&pipe, 1, whileWaiting ? 50 : -1);
        // (A wait that fails leaves it to the read to say what failed.)
        if (n > 0 || (n < 0 && errno != EINTR)) return true;
        if (whileWaiting && !whileWaiting()) return false;
    }
}
