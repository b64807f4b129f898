#include "batch_line.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "fileio.h"

bool ErrorLog::Open(const std::string& path, bool newFile) {
    madePath_.clear();
    if (path.empty()) return false;
    // Nothing at the name (nor where a link there leads): the open makes
    // the file, exclusively.
    struct stat before {};
    const bool missing = ::stat(path.c_str(), &before) != 0 && errno == ENOENT;
    if (!buf_.Open(path, newFile ? "w" : "a")) return false;
    struct stat made {};
    if (missing && ::fstat(buf_.Descriptor(), &made) == 0 && S_ISREG(made.st_mode)) {
        madePath_ = path;
        madeDevice_ = made.st_dev;
        madeInode_ = made.st_ino;
    }
    return true;
}

void ErrorLog::Abandon() {
    buf_.Close();
    if (madePath_.empty()) return;
    // The name the open made: the path's own, or where a link at it leads.
    std::string target = fileio::ResolveSaveTarget(madePath_);
    if (target.empty()) target = madePath_;
    madePath_.clear();
    struct stat now {};
    if (::lstat(target.c_str(), &now) == 0 && now.st_dev == madeDevice_ && now.st_ino == madeInode_)
        // named-write: the error file this run made itself, while its name still reaches that file
        ::unlink(target.c_str());
}

bool ErrorLog::Message(const std::string& text, long line, const std::string& table) {
    if (!buf_.IsOpen()) return false;
    if (line != -1) Raw(LinePrefix(line, table));
    Raw(text);
    return true;
}

std::string ErrorLog::LinePrefix(long line, const std::string& table) {
    return BatchFormat("Line %6lu - Table Number %-12.12s - ", static_cast<unsigned long>(line),
                       ShownText(table).c_str());
}

void ErrorLog::Raw(const std::string& text) {
    if (buf_.IsOpen()) buf_.sputn(text.data(), static_cast<std::streamsize>(text.size()));
}
