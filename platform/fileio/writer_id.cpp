// The identity of a process that leaves files behind, and the proof that it
// has ended.
#include "writer_id.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileio {
namespace {

// The first line of a small system file, without its line end; empty when
// it cannot be read.
std::string FirstLine(const char* path) {
    std::FILE* f = std::fopen(path, "re");
    if (!f) return {};
    char text[128] = {};
    const bool read = std::fgets(text, sizeof text, f) != nullptr;
    std::fclose(f);
    std::string line = read ? text : "";
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

// Field 22 of /proc/<which>/stat; nothing when it cannot be read.
std::optional<unsigned long long> StartTimeOf(const std::string& which) {
    const std::string path = "/proc/" + which + "/stat";
    std::FILE* f = std::fopen(path.c_str(), "re");
    if (!f) return std::nullopt;
    char text[1024];
    const std::size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[n] = '\0';
    // The name in parentheses may hold blanks and parentheses itself.
    const char* at = std::strrchr(text, ')');
    if (!at) return std::nullopt;
    ++at;
    for (int field = 3; field < 22; ++field) {  // past fields 3 to 21
        while (*at == ' ') ++at;
        while (*at && *at != ' ') ++at;
    }
    while (*at == ' ') ++at;
    if (*at < '0' || *at > '9') return std::nullopt;
    char* end = nullptr;
    const unsigned long long start = std::strtoull(at, &end, 10);  // number-reader: the kernel's /proc text
    if (end == at) return std::nullopt;
    return start;
}

}  // namespace

std::string CanonicalId(const std::string& text) {
    std::string id;
    for (char c : text) {
        if (c == '-') continue;
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return {};
        id += c;
    }
    return id.size() == 32 ? id : std::string();
}

WriterId ThisWriter() {
    WriterId w;
    w.pid = static_cast<long>(::getpid());
    w.startTime = StartTimeOf("self").value_or(0);
    // Ids are looked up in /proc. Where /proc shows an outer namespace (this
    // process has another id there), no id of this namespace can be looked
    // up: the namespace then counts as unknown.
    char self[32] = {};
    const ssize_t n = ::readlink("/proc/self", self, sizeof self - 1);
    struct stat ns {};
    if (n > 0 && std::string(self, static_cast<std::size_t>(n)) == std::to_string(w.pid) &&
        ::stat("/proc/self/ns/pid", &ns) == 0)
        w.pidNamespace = static_cast<unsigned long long>(ns.st_ino);
    w.bootId = CanonicalId(FirstLine("/proc/sys/kernel/random/boot_id"));
    w.machineId = CanonicalId(FirstLine("/etc/machine-id"));
    if (w.machineId.empty()) w.machineId = CanonicalId(FirstLine("/var/lib/dbus/machine-id"));
    return w;
}

ProcessNow ProcessWithId(long pid) {
    ProcessNow now;
    if (pid <= 0) return now;
    if (pid > INT_MAX) {  // beyond any id: never taken for a smaller one
        now.runs = true;
        return now;
    }
    now.startTime = StartTimeOf(std::to_string(pid));
    if (now.startTime) {
        now.runs = true;
        return now;
    }
    // /proc may hide other users' processes; the kernel still says whether
    // the id is taken.
    const int result = ::kill(static_cast<pid_t>(pid), 0);
    now.runs = IdTakenByKillAnswer(result, result == 0 ? 0 : errno);
    return now;
}

bool IdTakenByKillAnswer(int result, int error) { return result == 0 || error != ESRCH; }

long long BootBegan() {
    std::FILE* f = std::fopen("/proc/stat", "re");
    if (!f) return 0;
    char line[256];
    long long began = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "btime ", 6) == 0) {
            char* end = nullptr;
            const long long value = std::strtoll(line + 6, &end, 10);  // number-reader: the kernel's /proc text
            if (end != line + 6 && value > 0) began = value;
            break;
        }
    std::fclose(f);
    return began;
}

bool WriterEnded(const WriterId& writer, const WriterId& here, const ProcessNow& now, const LeftTimes& times) {
    if (writer.pid <= 0 || writer.bootId.empty() || here.bootId.empty()) return false;
    if (writer.bootId != here.bootId)
        // Every process of an earlier boot of this machine has ended, and what
        // it left was changed before this boot began; a clone of this machine
        // that runs now changes its files later.
        return !writer.machineId.empty() && writer.machineId == here.machineId && times.lastChanged > 0 &&
               times.lastChanged < times.bootBegan;
    if (writer.pidNamespace == 0 || writer.pidNamespace != here.pidNamespace) return false;
    if (!now.runs) return true;
    return writer.startTime != 0 && now.startTime && *now.startTime != writer.startTime;
}

bool WriterHasEnded(const WriterId& writer, long long lastChanged) {
    return WriterEnded(writer, ThisWriter(), ProcessWithId(writer.pid), LeftTimes{lastChanged, BootBegan()});
}

}  // namespace fileio
