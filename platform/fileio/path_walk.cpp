// The path walk and what it judges. A path is followed one name at a time
// from a folder descriptor, each entry opened without following it: a link
// is judged with the descriptor of the folder that holds it (another
// user's link in a folder others may write is refused, LinkMayBeFollowed)
// and replaced by its text, a descriptor of the process is known by its
// folder (descriptor_names.cpp), and the walk ends with the descriptor of
// the folder that holds the last name and, where there is one, an O_PATH
// descriptor of its entry. What the walk found is judged here (an entry
// another user could have planted, EntryRefusal; a file with other names
// in a folder that may not be written; a read-only mount), and so is
// whether an output is one of the files of its run (OutputClash): each
// name is walked as outputs are walked and compared by device and inode.
// Nothing here writes.
#include "fileio_internal.h"

namespace fileio {

using namespace detail;

namespace detail {

constexpr int kMaxLinks = 40;  // as the kernel's own limit on a chain of links

std::vector<std::string> namesOf(const std::string& path) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t slash = path.find('/', at);
        if (slash == std::string::npos) slash = path.size();
        if (slash > at) out.push_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    return out;
}

// The text of the link `fd` (an O_PATH descriptor of the link itself).
bool linkText(int fd, std::size_t sizeHint, std::string* out) {
    std::size_t size = sizeHint > 0 ? sizeHint + 1 : 256;
    for (;;) {
        std::string buf(size, '\0');
        const ssize_t n = ::readlinkat(fd, "", buf.data(), buf.size());
        if (n < 0) return false;
        if (static_cast<std::size_t>(n) < buf.size()) {
            buf.resize(static_cast<std::size_t>(n));
            *out = std::move(buf);
            return true;
        }
        if (size >= PATH_MAX * 4) {
            errno = ENAMETOOLONG;
            return false;
        }
        size *= 2;
    }
}

bool onProc(int fd) {
    struct statfs fs {};
    return ::fstatfs(fd, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// One walk of a path: the folder reached (a descriptor, and its names as
// the user would write them), the names still to walk, and what was
// found. Each step takes one name; a step that ends the walk (at the last
// name, or failing) says so.
class PathWalk {
public:
    explicit PathWalk(const std::string& path) : path_(path) {}
    Walked run();

private:
    enum class Next { Go, Stop };
    Next fail(int e, bool inFolder);
    std::string textOf(const std::string& name) const;
    Next step(const std::string& name, bool last);
    Next goUp();
    Next intoHeldDescriptor(const std::string& name, int held, bool last);
    Next atMissingName(const std::string& name, int openError, bool last);
    Next throughLink(const std::string& name, const Fd& entry, const struct stat& st, bool last);
    Next atEntry(const std::string& name, Fd entry, const struct stat& st, bool last);

    const std::string& path_;
    Walked w_;
    Fd dir_;
    bool absolute_ = false;
    std::vector<std::string> folders_;  // the names of the folder reached
    std::deque<std::string> todo_;
    bool folderOnly_ = false;  // "name/" names a folder, never a file to write
    const uid_t user_ = ::geteuid();
    int links_ = 0;
};

// The walk failed (`e`; at a folder on the way where `inFolder`).
PathWalk::Next PathWalk::fail(int e, bool inFolder) {
    w_.error = e ? e : EIO;
    w_.inFolder = inFolder;
    w_.folder.reset(-1);
    return Next::Stop;
}

// The path of `name` in the folder reached, as the user would write it.
std::string PathWalk::textOf(const std::string& name) const {
    std::string t = absolute_ ? "/" : "";
    for (const std::string& f : folders_) t += f + "/";
    if (name.empty() && !t.empty() && t != "/") t.pop_back();
    return name.empty() && t.empty() ? std::string(".") : t + name;
}

// Walks `path` one name at a time from the folder it starts at, each entry
// opened without following it. A link is judged by the rule with the
// folder that holds it (LinkMayBeFollowed) and replaced by its text; the
// walk ends at the last name with the descriptor of its folder.
Walked PathWalk::run() {
    if (path_.empty()) {
        fail(ENOENT, false);
        return std::move(w_);
    }
    absolute_ = path_[0] == '/';
    dir_.reset(::open(absolute_ ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!dir_) {
        fail(errno, true);
        return std::move(w_);
    }
    folderOnly_ = path_.size() > 1 && path_.back() == '/';
    const std::vector<std::string> first = namesOf(path_);
    todo_.assign(first.begin(), first.end());
    while (!todo_.empty()) {
        const std::string name = todo_.front();
        todo_.pop_front();
        if (name == ".") continue;
        if (step(name, todo_.empty()) == Next::Stop) return std::move(w_);
    }
    // The path ends at a folder ("/", "a/.", "a/..").
    fail(EISDIR, false);
    return std::move(w_);
}

// One name of the path (`last`: the path's last).
PathWalk::Next PathWalk::step(const std::string& name, bool last) {
    if (name == "..") return goUp();
    Fd entry(::openat(dir_.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    const int openError = errno;
    struct stat st {};
    if (entry && ::fstat(entry.get(), &st) != 0) return fail(errno, true);
    // A descriptor of the process (its link may be unreadable, or not
    // there: one not open) is never followed by its link's text.
    if (int held = -1; (!entry || S_ISLNK(st.st_mode)) && ownDescriptorAt(dir_.get(), name, &held))
        return intoHeldDescriptor(name, held, last);
    if (!entry) return atMissingName(name, openError, last);
    if (S_ISLNK(st.st_mode)) return throughLink(name, entry, st, last);
    return atEntry(name, std::move(entry), st, last);
}

// "..": the folder above the one reached.
PathWalk::Next PathWalk::goUp() {
    Fd up(::openat(dir_.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!up) return fail(errno, true);
    dir_ = std::move(up);
    if (!folders_.empty() && folders_.back() != "..")
        folders_.pop_back();
    else if (!absolute_)
        folders_.push_back("..");
    return Next::Go;
}

// A name that is the process's descriptor `held`: the walk's end, or a
// folder it holds open, entered through the kernel's link.
PathWalk::Next PathWalk::intoHeldDescriptor(const std::string& name, int held, bool last) {
    if (last && folderOnly_) return fail(ENOTDIR, false);
    if (last) {
        w_.held = held;
        w_.text = textOf(name);
        return Next::Stop;
    }
    Fd heldFolder(::openat(dir_.get(), name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!heldFolder) {
        w_.onTheWay = textOf(name);
        return fail(errno, true);
    }
    dir_ = std::move(heldFolder);
    folders_.push_back(name);
    return Next::Go;
}

// A name that could not be opened (`openError`): where it is the last and
// not there, the walk ends at it (a new file may be made there).
PathWalk::Next PathWalk::atMissingName(const std::string& name, int openError, bool last) {
    if (openError == ENOENT && last && folderOnly_) return fail(EISDIR, false);
    if (openError == ENOENT && last) {
        w_.folder = std::move(dir_);
        w_.name = name;
        w_.text = textOf(name);
        return Next::Stop;
    }
    if (openError == ENOENT || openError == ENOTDIR) w_.onTheWay = textOf(name);
    return fail(openError, openError == ENOENT || openError == ENOTDIR);
}

// A link (`entry`, status `st`): judged with the folder that holds it,
// then replaced by its text; a descriptor's link under /proc that only
// the kernel can follow ends the walk at what it leads to.
PathWalk::Next PathWalk::throughLink(const std::string& name, const Fd& entry, const struct stat& st, bool last) {
    struct stat holder {};
    if (::fstat(dir_.get(), &holder) != 0) return fail(errno, true);
    if (!LinkMayBeFollowed(holder.st_mode, holder.st_uid, st.st_uid, user_)) {
        w_.refusedLink = textOf(name);
        w_.refusedLinkOwner = st.st_uid;
        w_.refusedFolderOwner = holder.st_uid;
        w_.refusedFolderShared = (holder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
        if (!linkText(entry.get(), static_cast<std::size_t>(st.st_size), &w_.refusedLinkTarget))
            w_.refusedLinkTarget.clear();
        return fail(EACCES, false);
    }
    if (++links_ > kMaxLinks) return fail(ELOOP, false);
    std::string target;
    if (!linkText(entry.get(), static_cast<std::size_t>(st.st_size), &target)) return fail(errno, false);
    if (target.empty()) return fail(ENOENT, false);
    w_.followedLink = true;
    if (last && target[0] != '/' && onProc(dir_.get())) {
        // A descriptor's link under /proc (a pipe, a socket, a terminal's
        // end): only the kernel can follow it.
        Fd end(::openat(dir_.get(), name.c_str(), O_PATH | O_CLOEXEC));
        if (!end) return fail(errno, false);
        if (::fstat(end.get(), &w_.st) != 0) return fail(errno, false);
        w_.end = std::move(end);
        w_.exists = true;
        w_.text = textOf(name);
        w_.folder = std::move(dir_);
        w_.name = name;
        return Next::Stop;
    }
    const std::vector<std::string> more = namesOf(target);
    todo_.insert(todo_.begin(), more.begin(), more.end());
    if (target[0] == '/') {
        Fd root(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!root) return fail(errno, true);
        dir_ = std::move(root);
        absolute_ = true;
        folders_.clear();
    }
    return Next::Go;
}

// An entry that is no link (`entry`, status `st`): the walk's end, or a
// folder on the way.
PathWalk::Next PathWalk::atEntry(const std::string& name, Fd entry, const struct stat& st, bool last) {
    if (last && folderOnly_) return fail(S_ISDIR(st.st_mode) ? EISDIR : ENOTDIR, false);
    if (last) {
        w_.folder = std::move(dir_);
        w_.name = name;
        w_.text = textOf(name);
        w_.exists = true;
        w_.entry = std::move(entry);
        w_.st = st;
        return Next::Stop;
    }
    if (!S_ISDIR(st.st_mode)) {
        w_.onTheWay = textOf(name);
        return fail(ENOTDIR, true);
    }
    dir_ = std::move(entry);
    folders_.push_back(name);
    return Next::Go;
}

// Walks `path` as PathWalk::run says.
Walked walk(const std::string& path) { return PathWalk(path).run(); }

// Why the walk `w` of `path` refused a link: whose link, in whose folder,
// where it points, and what the user can do.
std::string refusalText(const std::string& path, const Walked& w) {
    const std::string where = w.refusedFolderShared
                                  ? std::string("a folder that others may write")
                                  : "a folder of another user (" + userName(w.refusedFolderOwner) + ")";
    std::string text = "cannot follow " + path + ": " + (w.refusedLink == path ? "it" : "the link " + w.refusedLink) +
                       " is another user's link (owned by " + userName(w.refusedLinkOwner) + ") in " + where;
    if (!w.refusedLinkTarget.empty()) text += ", pointing to " + w.refusedLinkTarget;
    return text +
           "; only your own links and root's are followed there: write under the name it points to, or choose "
           "another name or folder";
}

// The failure of a walk as a save (`save`) or an open reports it.
WriteResult walkFailure(const Walked& w, const std::string& path, bool save) {
    if (!w.refusedLink.empty()) return refusal(w.error, refusalText(path, w));
    if (w.error == ENOENT && !w.onTheWay.empty())
        return refusal(ENOENT, "cannot write " + path + ": the folder " + w.onTheWay +
                                   " does not exist; choose an existing folder");
    if (w.error == ENOTDIR && !w.onTheWay.empty())
        return refusal(ENOTDIR,
                       "cannot write " + path + ": " + w.onTheWay + " is not a folder; choose an existing folder");
    if (w.error == EISDIR) return failure(EISDIR, save ? "cannot replace" : "cannot open", path);
    if (!save) return failure(w.error, "cannot open", path);
    return failure(w.error, w.inFolder ? "cannot create a temporary file beside" : "cannot follow", path);
}

// The refusal of the entry a walk ended at (status `st`: the walk's own, or
// that of the descriptor opened at its name), by the rule of entries that
// may be written (EntryRefusal). Empty result: it may be written.
WriteResult judgeEntry(const Walked& w, const struct stat& st, const std::string& path) {
    struct stat folder {};
    if (::fstat(w.folder.get(), &folder) != 0) return failure(errno, "cannot write", path);
    const std::string why = EntryRefusal(folder.st_mode, folder.st_uid, st, ::geteuid());
    if (why.empty()) return {};
    return refusal(EACCES, "cannot write " + path + ": " + (w.followedLink ? w.text : std::string("it")) + " is " +
                               why + kChooseAnother);
}

// The folder the walk `w` ended in, as the user would name it.
std::string folderText(const Walked& w) { return folderOf(w.text); }

// Whether the process may make and remove entries of the folder the walk
// ended in.
bool mayWriteFolder(const Walked& w) { return ::faccessat(w.folder.get(), ".", W_OK | X_OK, AT_EACCESS) == 0; }

// Whether the process may write the entry the walk `w` found (the file
// itself, whatever its name holds now).
bool mayWriteEntry(const Walked& w) {
    const std::string self = "/proc/self/fd/" + std::to_string(w.entry.get());
    return w.entry && ::faccessat(AT_FDCWD, self.c_str(), W_OK, AT_EACCESS) == 0;
}

// The refusal of a file the user may write in a folder they may not: the
// new file a save (or a stream over a file with other names) puts at the
// name cannot be made there. `why` says what the folder would be needed for.
WriteResult folderRefusal(const Walked& w, const std::string& path, const std::string& why) {
    struct stat folder {};
    const std::string owner = ::fstat(w.folder.get(), &folder) == 0 ? " (owned by " + userName(folder.st_uid) + ")"
                                                                    : std::string();
    return refusal(EACCES, "cannot write " + path + ": you may write this file but not its folder " + folderText(w) +
                               owner + ", " + why + "; save a copy elsewhere or ask its owner");
}

// The refusal of a stream over the file `st` the walk `w` ended at, when
// the file has other names (a new file must take its name) and its folder
// may not be written; an empty result when it may be written.
WriteResult otherNamesRefusal(const Walked& w, const struct stat& st, const std::string& path) {
    if (!S_ISREG(st.st_mode) || st.st_nlink <= 1 || mayWriteFolder(w)) return {};
    return folderRefusal(w, path, kNewFileForOtherNames);
}

// The refusal of a file on a file system mounted read-only.
WriteResult readOnlyMountRefusal(const std::string& path) {
    WriteResult r = refusal(EROFS, path +
                                       " is read-only: the file system it is on is mounted read-only; save a copy "
                                       "on another disk, or ask the system's administrator to mount it for "
                                       "writing");
    r.readOnly = true;
    return r;
}

// Why a temporary could not be made in the folder the walk ended in, in
// the user's words where the cause is the folder's.
WriteResult temporaryFailure(int error, const Walked& w, const std::string& path, const std::string& why) {
    if (error == EROFS) return readOnlyMountRefusal(path);
    if (error == EACCES && w.exists) return folderRefusal(w, path, why);
    if (error == EACCES) {
        struct stat folder {};
        const std::string owner = ::fstat(w.folder.get(), &folder) == 0 ? " (owned by " + userName(folder.st_uid) + ")"
                                                                        : std::string();
        return refusal(EACCES, "cannot write " + path + ": you may not make files in its folder " + folderText(w) +
                                   owner + "; choose another folder");
    }
    return failure(error, "cannot create a temporary file beside", path);
}

}  // namespace detail

bool OthersMayWrite(mode_t folderMode, uid_t folderOwner, uid_t user) {
    return (folderMode & (S_IWGRP | S_IWOTH)) != 0 || (folderOwner != user && folderOwner != 0);
}

bool LinkMayBeFollowed(mode_t folderMode, uid_t folderOwner, uid_t linkOwner, uid_t user) {
    return !OthersMayWrite(folderMode, folderOwner, user) || linkOwner == user || linkOwner == 0;
}

std::string EntryRefusal(mode_t folderMode, uid_t folderOwner, const struct stat& entry, uid_t user) {
    const bool othersMayWrite = OthersMayWrite(folderMode, folderOwner, user);
    if (S_ISFIFO(entry.st_mode)) return "a FIFO, not a regular file";
    if (S_ISSOCK(entry.st_mode)) return "a socket, not a regular file";
    if (S_ISBLK(entry.st_mode)) return "a disk device, not a regular file";
    if (S_ISCHR(entry.st_mode)) {
        // /dev/null and the user's terminal, where only their owner may
        // put them.
        if (othersMayWrite) return "a device in a folder that others may write";
        if (entry.st_uid != user && entry.st_uid != folderOwner) return "another user's device";
        return std::string();
    }
    if (!S_ISREG(entry.st_mode)) return std::string();  // a folder: the open itself fails
    if ((folderMode & S_ISVTX) && othersMayWrite && entry.st_uid != user && entry.st_uid != folderOwner)
        return "another user's file in a shared folder (sticky, writable by others)";
    return std::string();
}

namespace detail {

// A regular file's identity; none for anything else (a device, a pipe or
// a socket: two writers there harm no file).
FileIdentity identityOfFile(const struct stat& st) {
    FileIdentity id;
    if (!S_ISREG(st.st_mode)) return id;
    id.known = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    return id;
}

// What the walk `w` of `path` reached, as identityOf tells it.
FileIdentity identityOfWalked(const Walked& w, const std::string& path) {
    struct stat st {};
    if (w.held >= 0) return ::fstat(w.held, &st) == 0 ? identityOfFile(st) : FileIdentity{};
    if (w.error) return ::stat(path.c_str(), &st) == 0 ? identityOfFile(st) : FileIdentity{};
    if (w.end) return {};
    if (w.exists) return identityOfFile(w.st);
    FileIdentity id;
    if (::fstat(w.folder.get(), &st) != 0) return id;
    id.known = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.name = w.name;
    return id;
}

// What writing `path` would write, or what reading it reads. The path is
// walked as an output walks it (a descriptor of the process is what the
// descriptor is open on); where the walk refuses it (another user's
// link), as an open that follows links finds it.
FileIdentity identityOf(const std::string& path) {
    if (path.empty()) return {};
    return identityOfWalked(walk(path), path);
}

}  // namespace detail

FileIdentity IdentityOf(const std::string& path) { return identityOf(path); }

bool WritesOver(const std::string& output, const std::string& file) {
    const FileIdentity written = identityOf(output);
    return written.known && written == identityOf(file);
}

namespace {

// The files the program has open for reading or holds what it read of
// (NoteFileRead), in the order they were first noted, each with the number
// of its notes not yet forgotten.
struct NotedFile {
    RunFile file;
    long notes = 0;
};
std::mutex gFilesReadLock;
std::vector<NotedFile>& filesRead() {
    static std::vector<NotedFile> files;
    return files;
}

}  // namespace

void NoteFileRead(const std::string& path, const std::string& role) {
    if (path.empty()) return;
    const std::lock_guard<std::mutex> hold(gFilesReadLock);
    std::vector<NotedFile>& files = filesRead();
    for (NotedFile& f : files)
        if (f.file.path == path && f.file.role == role) {
            ++f.notes;
            return;
        }
    files.push_back({{path, role}, 1});
}

void ForgetFileRead(const std::string& path, const std::string& role) {
    const std::lock_guard<std::mutex> hold(gFilesReadLock);
    std::vector<NotedFile>& files = filesRead();
    for (auto it = files.begin(); it != files.end(); ++it)
        if (it->file.path == path && it->file.role == role) {
            if (--it->notes == 0) files.erase(it);
            return;
        }
}

std::vector<RunFile> FilesRead() {
    const std::lock_guard<std::mutex> hold(gFilesReadLock);
    std::vector<RunFile> out;
    for (const NotedFile& f : filesRead()) out.push_back(f.file);
    return out;
}

ReadFileNote::ReadFileNote(std::string path, std::string role) : path_(std::move(path)), role_(std::move(role)) {
    NoteFileRead(path_, role_);
}

ReadFileNote::~ReadFileNote() { ForgetFileRead(path_, role_); }

namespace {

// The notes the writes of this thread may replace (ReplacingNotedFile).
thread_local std::vector<RunFile> tReplacing;

bool passedOver(const RunFile& f) {
    for (const RunFile& own : tReplacing)
        if (own.path == f.path && own.role == f.role) return true;
    return false;
}

// The first of `given` (the caller's own, said first) and of the record
// (less the notes passed over) that `written` would write over; nullptr
// where none.
const RunFile* clashingFile(const FileIdentity& written, const std::vector<RunFile>& given,
                            std::vector<RunFile>* record) {
    if (!written.known) return nullptr;
    for (const RunFile& f : given)
        if (!f.path.empty() && written == identityOf(f.path)) return &f;
    *record = FilesRead();
    for (const RunFile& f : *record)
        if (!f.path.empty() && !passedOver(f) && written == identityOf(f.path)) return &f;
    return nullptr;
}

// What the refusal of `output` says of the file `f` it would write over.
std::string clashWhich(const std::string& output, const RunFile& f) {
    return f.path == output ? output + " is " + f.role : "it is " + f.role + " (" + f.path + ")";
}

}  // namespace

ReplacingNotedFile::ReplacingNotedFile(std::string path, std::string role) : count_(1) {
    tReplacing.push_back({std::move(path), std::move(role)});
}

ReplacingNotedFile::ReplacingNotedFile(const std::vector<RunFile>& files) : count_(files.size()) {
    tReplacing.insert(tReplacing.end(), files.begin(), files.end());
}

ReplacingNotedFile::~ReplacingNotedFile() { tReplacing.resize(tReplacing.size() - count_); }

// The scopes of this thread that expect a save's file, newest last.
struct ExpectedSaveTargets {
    static std::vector<ExpectedSaveTarget*>& OfThisThread() {
        thread_local std::vector<ExpectedSaveTarget*> scopes;
        return scopes;
    }
    static ExpectedSaveTarget* For(const std::string& path) {
        std::vector<ExpectedSaveTarget*>& scopes = OfThisThread();
        for (auto it = scopes.rbegin(); it != scopes.rend(); ++it)
            if ((*it)->path_ == path) return *it;
        return nullptr;
    }
    static const FileIdentity& Expected(const ExpectedSaveTarget& t) { return t.expected_; }
    static void Made(ExpectedSaveTarget& t, const FileIdentity& made) { t.written_ = made; }
};

ExpectedSaveTarget::ExpectedSaveTarget(std::string path, FileIdentity expected)
    : path_(std::move(path)), expected_(std::move(expected)) {
    ExpectedSaveTargets::OfThisThread().push_back(this);
}

ExpectedSaveTarget::~ExpectedSaveTarget() {
    std::vector<ExpectedSaveTarget*>& scopes = ExpectedSaveTargets::OfThisThread();
    scopes.erase(std::remove(scopes.begin(), scopes.end(), this), scopes.end());
}

namespace detail {

ExpectedSaveTarget* expectedSaveTarget(const std::string& path) { return ExpectedSaveTargets::For(path); }

WriteResult unexpectedTargetRefusal(const ExpectedSaveTarget* target, const Walked& w, const std::string& path) {
    if (!target || identityOfWalked(w, path) == ExpectedSaveTargets::Expected(*target)) return {};
    return refusal(EAGAIN, "cannot write " + path + ": another file was put at its name as it was saved; try again");
}

void noteSaveMade(ExpectedSaveTarget* target, const struct stat& made) {
    if (target) ExpectedSaveTargets::Made(*target, identityOfFile(made));
}

WriteResult recordRefusal(const Walked& w, const std::string& path) {
    std::vector<RunFile> record;
    const RunFile* f = clashingFile(identityOfWalked(w, path), {}, &record);
    if (!f) return {};
    return refusal(EINVAL, "cannot write " + path + ": " + clashWhich(path, *f) + kChooseAnother);
}

}  // namespace detail

WriteResult RecordClash(const std::string& output) {
    if (output.empty()) return {};
    return recordRefusal(walk(output), output);
}

WriteResult OutputClash(const std::string& output, const std::string& role, const std::vector<RunFile>& given) {
    std::vector<RunFile> record;
    const RunFile* f = clashingFile(identityOf(output), given, &record);
    if (!f) return {};
    return refusal(EINVAL, "cannot write " + role + " " + output + ": " + clashWhich(output, *f) +
                               "; choose another name for " + role);
}

std::string ResolveSaveTarget(const std::string& path, int* error, std::string* refusedLink) {
    if (error) *error = 0;
    if (refusedLink) refusedLink->clear();
    const Walked w = walk(path);
    if (w.error) {
        if (error) *error = w.error;
        if (refusedLink) *refusedLink = w.refusedLink;
        return std::string();
    }
    return w.followedLink && w.held < 0 ? w.text : path;
}

}  // namespace fileio
