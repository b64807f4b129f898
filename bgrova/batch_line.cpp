#include "batch_line.h"

bool ErrorLog::Open(const std::string& path, bool newFile) {
    if (path.empty()) return false;
    return buf_.Open(path, newFile ? "w" : "a");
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
