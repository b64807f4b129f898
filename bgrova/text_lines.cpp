#include "text_lines.h"

#include <algorithm>

bool TextLineReader::Fill() {
    if (pos_ < len_) return true;
    base_ += len_;
    len_ = std::fread(buf_, 1, sizeof buf_, file_);
    pos_ = 0;
    if (len_ == 0) error_ = error_ || std::ferror(file_) != 0;
    return len_ > 0;
}

bool TextLineReader::Next(std::string& line) {
    line.clear();
    cut_ = false;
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
