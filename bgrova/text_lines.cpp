#include "text_lines.h"

#include <algorithm>
#include <cstring>

bool TextLineReader::Fill() {
    if (pos_ < len_) return true;
    base_ += len_;
    len_ = std::fread(buf_, 1, sizeof buf_, file_);
    pos_ = 0;
    if (len_ == 0) error_ = error_ || std::ferror(file_) != 0;
    return len_ > 0;
}

// The mark's three bytes, when the file starts with them; anything else is
// left to be read.
void TextLineReader::SkipByteOrderMark() {
    static constexpr char kMark[] = "\xEF\xBB\xBF";
    while (len_ - pos_ < 3) {
        // (The first read may hold fewer bytes than the mark.)
        const std::size_t got = std::fread(buf_ + len_, 1, 3 - (len_ - pos_), file_);
        if (got == 0) {
            error_ = error_ || std::ferror(file_) != 0;
            break;
        }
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
    return any;
}
