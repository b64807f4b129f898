#include "batch_line.h"

bool ErrorLog::Open(const std::string& path, bool newFile) {
    if (path.empty()) return false;
    return buf_.Open(path, newFile ? "w" : "a");
}

bool ErrorLog::Message(const std::string& text, long line, const std::string& table) {
    if (!buf_.IsOpen()) return false;
    if (line != -1)
        Raw(BatchFormat("Line %6lu - Table Number %-12.12s - ", static_cast<unsigned long>(line), table.c_str()));
    Raw(text);
    return true;
}

void ErrorLog::Raw(const std::string& text) {
    if (buf_.IsOpen()) buf_.sputn(text.data(), static_cast<std::streamsize>(text.size()));
}
