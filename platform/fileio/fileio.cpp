// Replacing a file through a temporary file beside it and a rename.
#include "fileio.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileio {
namespace {

constexpr const char* kSuffix = ".tmp";
constexpr std::size_t kRandomLetters = 6;
constexpr int kMaxLinks = 40;  // as the kernel's own limit on a chain of links

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The widest writer part of a temporary's name:
// "<pid>-<start time>-<pid namespace>-<boot id>-<machine id>".
constexpr std::size_t kPidDigits = 10;
constexpr std::size_t kNumberDigits = 20;  // an unsigned 64-bit number
constexpr std::size_t kIdDigits = 32;
constexpr std::size_t kWriterWidth = kPidDigits + 1 + kNumberDigits + 1 + kNumberDigits + 1 + kIdDigits + 1 + kIdDigits;

// The part of a file name a temporary's name holds: the name cut so that
// ".<name>.<writer>.<XXXXXX>.tmp" fits a folder entry with any writer.
std::string nameInTemporary(const std::string& name) {
  constexpr std::size_t kOverhead = 1 + 1 + kWriterWidth + 1 + kRandomLetters + 4;
  constexpr std::size_t kMax = NAME_MAX - kOverhead;
  return name.size() > kMax ? name.substr(0, kMax) : name;
}

bool isLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A decimal number of at most `digits` digits without leading zeros ("0"
// itself only where `zeroAllowed`).
bool parseNumber(const std::string& text, std::size_t digits, bool zeroAllowed, unsigned long long* value) {
  if (text.empty() || text.size() > digits) return false;
  if (text[0] == '0' && (text.size() > 1 || !zeroAllowed)) return false;
  unsigned long long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const unsigned d = static_cast<unsigned>(c - '0');
    if (v > (ULLONG_MAX - d) / 10) return false;
    v = v * 10 + d;
  }
  *value = v;
  return true;
}

// A boot or machine id as a temporary's name holds it: 32 lower-case hex
// digits, or "0" for an unknown one (`*id` left empty).
bool parseId(const std::string& text, std::string* id) {
  if (text == "0") {
    id->clear();
    return true;
  }
  if (text.size() != kIdDigits) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  *id = text;
  return true;
}

std::string writerText(const WriterId& w) {
  return std::to_string(w.pid) + "-" + std::to_string(w.startTime) + "-" + std::to_string(w.pidNamespace) + "-" +
         (w.bootId.empty() ? std::string("0") : w.bootId) + "-" +
         (w.machineId.empty() ? std::string("0") : w.machineId);
}

bool parseWriter(const std::string& text, WriterId* w) {
  std::string fields[5];
  std::size_t at = 0;
  for (int i = 0; i < 5; ++i) {
    const std::size_t dash = text.find('-', at);
    if ((i < 4) != (dash != std::string::npos)) return false;
    fields[i] = text.substr(at, i < 4 ? dash - at : std::string::npos);
    at = dash + 1;
  }
  unsigned long long pid = 0;
  WriterId out;
  if (!parseNumber(fields[0], kPidDigits, false, &pid) || !parseNumber(fields[1], kNumberDigits, true, &out.startTime) ||
      !parseNumber(fields[2], kNumberDigits, true, &out.pidNamespace) || !parseId(fields[3], &out.bootId) ||
      !parseId(fields[4], &out.machineId))
    return false;
  out.pid = static_cast<long>(pid);
  *w = out;
  return true;
}

std::string randomLetters() {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::atomic<unsigned> counter{0};
  std::random_device device;
  std::seed_seq seed{device(), static_cast<unsigned>(::getpid()), ++counter,
                     static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())};
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kAlphabet) - 2);
  std::string s;
  for (std::size_t i = 0; i < kRandomLetters; ++i) s += kAlphabet[pick(gen)];
  return s;
}

// The process's umask, read without changing it where the system tells it.
mode_t currentUmask() {
  if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f))
      found = std::strncmp(line, "Umask:", 6) == 0 && std::sscanf(line + 6, "%o", &mask) == 1;
    std::fclose(f);
    if (found) return static_cast<mode_t>(mask);
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

WriteResult failure(int error, const std::string& what, const std::string& path) {
  WriteResult r;
  r.error = error ? error : EIO;
  r.message = what + " " + path + ": " + std::strerror(r.error);
  return r;
}

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool LinkMayBeFollowed(mode_t folderMode, uid_t folderOwner, uid_t linkOwner, uid_t user) {
  const mode_t shared = S_ISVTX | S_IWOTH;
  return (folderMode & shared) != shared || linkOwner == user || linkOwner == folderOwner;
}

std::string ResolveSaveTarget(const std::string& path, int* error, std::string* refusedLink) {
  auto fail = [&](int e) {
    if (error) *error = e;
    return std::string();
  };
  if (error) *error = 0;
  if (refusedLink) refusedLink->clear();
  if (path.empty()) return fail(ENOENT);
  std::string p = path;
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) {
      // A file that does not exist yet is made at this path (the end of a
      // dangling link, or the path itself).
      if (errno == ENOENT) return p;
      return fail(errno);
    }
    if (!S_ISLNK(st.st_mode)) {
      if (hops == 0) return p;
      char* real = ::realpath(p.c_str(), nullptr);
      if (!real) return p;
      std::string out(real);
      std::free(real);
      return out;
    }
    // A link someone else planted in a shared folder leads nowhere.
    struct stat folder {};
    if (::stat(folderOf(p).c_str(), &folder) != 0) return fail(errno);
    if (!LinkMayBeFollowed(folder.st_mode, folder.st_uid, st.st_uid, ::geteuid())) {
      if (refusedLink) *refusedLink = p;
      return fail(EACCES);
    }
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
    const ssize_t n = ::readlink(p.c_str(), target.data(), target.size());
    if (n < 0) return fail(errno);
    if (static_cast<std::size_t>(n) >= target.size()) return fail(ENAMETOOLONG);
    target.resize(static_cast<std::size_t>(n));
    if (target.empty()) return fail(ENOENT);
    p = target[0] == '/' ? target : folderOf(p) + "/" + target;
  }
  return fail(ELOOP);
}

bool RegularFileMayBeUsed(const std::string& path) {
  const std::string target = ResolveSaveTarget(path);
  struct stat st {};
  return !target.empty() && ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string SaveFailureText(const std::string& text, const std::string& reason) {
  if (reason.empty()) return text;
  std::string why = reason;
  if (why[0] >= 'a' && why[0] <= 'z') why[0] = static_cast<char>(why[0] - 'a' + 'A');
  return text + "\n\n" + why;
}

std::string TemporaryName(const std::string& targetName, const WriterId& writer, const std::string& letters) {
  return "." + nameInTemporary(targetName) + "." + writerText(writer) + "." + letters + kSuffix;
}

bool IsTemporaryNameFor(const std::string& entry, const std::string& targetName, WriterId* writer) {
  const std::string prefix = "." + nameInTemporary(targetName) + ".";
  const std::size_t suffix = std::strlen(kSuffix);
  if (entry.size() < prefix.size() + 1 + 1 + kRandomLetters + suffix) return false;
  if (entry.compare(0, prefix.size(), prefix) != 0) return false;
  if (entry.compare(entry.size() - suffix, suffix, kSuffix) != 0) return false;
  // What lies between: <writer>.<XXXXXX>
  const std::string middle = entry.substr(prefix.size(), entry.size() - prefix.size() - suffix);
  if (middle.size() < kRandomLetters + 2 || middle[middle.size() - kRandomLetters - 1] != '.') return false;
  for (std::size_t i = middle.size() - kRandomLetters; i < middle.size(); ++i)
    if (!isLetterOrDigit(middle[i])) return false;
  WriterId w;
  if (!parseWriter(middle.substr(0, middle.size() - kRandomLetters - 1), &w)) return false;
  if (writer) *writer = w;
  return true;
}

int RemoveStaleTemporaries(const std::string& target) {
  const std::string folder = folderOf(target);
  const std::string name = nameOf(target);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  const WriterId here = ThisWriter();
  const long long bootBegan = BootBegan();
  int removed = 0;
  while (const dirent* e = ::readdir(dir)) {
    WriterId writer;
    if (!IsTemporaryNameFor(e->d_name, name, &writer)) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    // A writer that may still run (this process included: another thread
    // may be saving the same file) keeps its temporary.
    const LeftTimes times{static_cast<long long>(st.st_mtime), bootBegan};
    if (!WriterEnded(writer, here, ProcessWithId(writer.pid), times)) continue;
    if (::unlinkat(::dirfd(dir), e->d_name, 0) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

bool IsReadOnlyFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  if ((st.st_mode & 0222) == 0) return true;
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT;
}

WriteResult WriteFileAtomically(const std::string& path, std::string_view data, mode_t newFileMode) {
  int e = 0;
  std::string refused;
  const std::string target = ResolveSaveTarget(path, &e, &refused);
  if (!refused.empty()) {
    WriteResult r;
    r.error = e;
    r.message = "cannot follow " + path + ": " + (refused == path ? "it" : "the link " + refused) +
                " is another user's link in a shared folder (sticky, writable by everyone)";
    return r;
  }
  if (target.empty()) return failure(e, "cannot follow", path);

  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return failure(errno, "cannot reach", path);
  if (exists) {
    if (S_ISDIR(old.st_mode)) return failure(EISDIR, "cannot replace", path);
    if (!S_ISREG(old.st_mode)) return failure(EINVAL, "cannot replace", path + " (not a regular file)");
    if (IsReadOnlyFile(target)) {
      WriteResult r;
      r.error = EACCES;
      r.readOnly = true;
      r.message = path + " is read-only";
      return r;
    }
  }

  RemoveStaleTemporaries(target);

  const std::string folder = folderOf(target);
  const WriterId self = ThisWriter();
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = folder + "/" + TemporaryName(nameOf(target), self, randomLetters());
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 && errno != EEXIST) return failure(errno, "cannot create a temporary file beside", path);
  }
  if (fd < 0) return failure(EEXIST, "cannot create a temporary file beside", path);

  auto abandon = [&](int error, const char* what) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    WriteResult r = failure(error, what, path);
    r.opened = true;
    return r;
  };
  mode_t mode = newFileMode & ~currentUmask() & 07777;
  if (exists) {
    // The owner first: a change of owner clears the set-id bits.
    // Not allowed to give the file away: at least the group, else the
    // file becomes the writer's own.
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
      if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
      }
    mode = old.st_mode & 07777;
  }
  if (!writeAll(fd, data.data(), data.size())) return abandon(errno, "cannot write");
  if (::fchmod(fd, mode) != 0) return abandon(errno, "cannot set the permissions of");
  if (::fsync(fd) != 0 && errno != EINVAL) return abandon(errno, "cannot write");
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return abandon(errno, "cannot write");
  if (::rename(temp.c_str(), target.c_str()) != 0) return abandon(errno, "cannot replace");

  // The rename is on the disk once the folder is.
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return {};
}

}  // namespace fileio
