// Streamed outputs: a file opened for a writer that writes as it goes.
// The name the walk judged is opened within its folder's descriptor, never
// following a link and never waiting; what was opened must be the file the
// walk judged (or a file this open made) before anything is emptied or
// written, else the open is refused naming the race. A file with other
// names is never written through: a new file takes the name. A test may
// act at the moments another process could change the name
// (SetStreamingStepHook).
#include "fileio_internal.h"

namespace fileio {

using namespace detail;

namespace detail {

// Why an open at the walk's end found no device or reader (ENXIO): the
// terminal of a process with none (cron, setsid), a device that is not
// there, or an entry that became a FIFO or a socket as it was opened.
WriteResult noDeviceOrReader(const Walked& w, const std::string& path) {
    struct stat now {};
    if (::fstatat(w.folder.get(), w.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && S_ISCHR(now.st_mode)) {
        if (now.st_rdev == makedev(5, 0))
            return refusal(ENXIO, "cannot write " + path +
                                      ": the program has no controlling terminal (it was started without one, as "
                                      "from cron or setsid)" +
                                      std::string(kChooseAnother));
        return failure(ENXIO, "cannot open", path);
    }
    return refusal(ENXIO, "cannot write " + path +
                              ": it became a FIFO or a socket as it was opened, not a regular file" + kChooseAnother);
}

}  // namespace detail

WriteResult CheckStreamingTarget(const std::string& path, UnwalkablePath unwalkable) {
    const Walked w = walk(path);
    if (w.held >= 0) return heldRefusal(w.held, path);
    if (w.error && w.refusedLink.empty() && unwalkable == UnwalkablePath::LeftToTheOpen) return {};
    if (w.error) return walkFailure(w, path, false);
    if (w.end || !w.exists) return {};
    if (WriteResult refused = judgeEntry(w, w.st, path); !refused.ok()) return refused;
    return otherNamesRefusal(w, w.st, path);
}

namespace detail {

// Copies what the descriptor `from` holds (from its start) to `to`.
bool copyContents(int from, int to) {
    char block[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(from, block, sizeof block, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (!writeAll(to, block, static_cast<std::size_t>(n))) return false;
        at += n;
    }
}

// The test seam of streaming opens (SetStreamingStepHook).
std::atomic<void (*)(StreamingStep)> gStepHook{nullptr};

void reachStep(StreamingStep step) {
    if (void (*hook)(StreamingStep) = gStepHook.load()) hook(step);
}

// The refusal of an open that reached another entry than the walk had
// judged at the name: `now` the mode of what it reached (the name's entry
// or the file opened; 0 when unknown).
WriteResult swappedRefusal(const std::string& path, mode_t now) {
    if (S_ISLNK(now))
        return refusal(ELOOP, "cannot write " + path +
                                  ": a link was put at its name as it was opened, and a link put there is never "
                                  "followed; try again, or choose another name or folder");
    if (S_ISFIFO(now) || S_ISSOCK(now))
        return refusal(ENXIO, "cannot write " + path +
                                  ": it became a FIFO or a socket as it was opened, not a regular file" +
                                  kChooseAnother);
    return refusal(EAGAIN, "cannot write " + path + ": another file was put at its name as it was opened; try again");
}

// The refusal of a name the walk found holding a file, and that held none
// as it was opened.
WriteResult takenAwayRefusal(const std::string& path) {
    return refusal(EAGAIN, "cannot write " + path + ": its file was taken from its name as it was opened; try again");
}

// The refusal of the name the walk `w` ended at, whose open failed with
// `openError`, when it no longer holds the file `judged` or held none as it
// was opened (ENOENT: taken away, whatever the name holds by now); an empty
// result when it holds that file still.
WriteResult changedNameRefusal(const Walked& w, const struct stat& judged, const std::string& path, int openError) {
    if (openError == ENOENT) return takenAwayRefusal(path);
    struct stat now {};
    if (::fstatat(w.folder.get(), w.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? takenAwayRefusal(path) : WriteResult{};
    return sameFile(now, judged) ? WriteResult{} : swappedRefusal(path, now.st_mode);
}

// Puts a new file at the name of the existing file `old` (`entry`: a
// descriptor of it) that has other names, as a save does: with its owner,
// group, mode and access list where they can be given and, to append to,
// its bytes. The other names keep the old file. The descriptor writes the
// new file.
StreamResult replaceOtherNamed(const Walked& w, int entry, const struct stat& old, const std::string& path,
                               StreamMode mode) {
    StreamResult out;
    auto fail = [&](const WriteResult& r) {
        out.error = r.error;
        out.message = r.message;
        return out;
    };
    removeStaleTemporaries(w.folder.get(), w.name);
    Fd fd;
    std::string temp;
    if (WriteResult r = makeTemporary(w, path, kNewFileForOtherNames, &fd, &temp); !r.ok()) return fail(r);
    auto abandon = [&](const WriteResult& r) {
        fd.reset(-1);
        ::unlinkat(w.folder.get(), temp.c_str(), 0);
        return fail(r);
    };
    struct stat made {};
    mode_t kept = 0;
    if (!giveOldOwnership(fd.get(), old, &made, &kept)) return abandon(failure(errno, "cannot open", path));
    if (mode == StreamMode::Append) {
        // The old bytes, read from the file the name held (not from
        // whatever the name holds now).
        reachStep(StreamingStep::BeforeOpen);
        Fd from(::openat(w.folder.get(), w.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        const int error = errno;
        reachStep(StreamingStep::AfterOpen);
        if (!from) {
            const WriteResult swapped = error == ELOOP ? swappedRefusal(path, S_IFLNK)
                                                       : changedNameRefusal(w, old, path, error);
            return abandon(swapped.ok() ? failure(error, "cannot read", path) : swapped);
        }
        struct stat now {};
        if (::fstat(from.get(), &now) != 0) return abandon(failure(errno, "cannot read", path));
        if (!sameFile(now, old)) return abandon(swappedRefusal(path, now.st_mode));
        if (!copyContents(from.get(), fd.get())) return abandon(failure(errno, "cannot write", path));
    }
    std::string note;
    if (WriteResult r = keepPermissions(fd.get(), entry, old, made, kept, path, &note); !r.ok()) return abandon(r);
    if (WriteResult r = putInPlace(w, temp, path); !r.ok()) return abandon(r);
    if (mode == StreamMode::Append) {
        const int flags = ::fcntl(fd.get(), F_GETFL);
        if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags | O_APPEND) != 0)
            return fail(failure(errno, "cannot open", path));
    }
    if (!note.empty()) tellSaveNote(note);
    out.fd = fd.release();
    return out;
}

// Why the final open of the name the walk `w` ended at failed. Where the
// name no longer holds what the walk judged, that is the reason.
WriteResult finalOpenFailure(int error, const Walked& w, const std::string& path) {
    if (error == ENXIO) return noDeviceOrReader(w, path);
    if (error == EROFS) return readOnlyMountRefusal(path);
    if (error == ELOOP) return swappedRefusal(path, S_IFLNK);
    if (error == EEXIST && !w.exists) {
        struct stat now {};
        const bool there = ::fstatat(w.folder.get(), w.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0;
        return swappedRefusal(path, there ? now.st_mode : 0);
    }
    if (w.exists) {
        if (WriteResult changed = changedNameRefusal(w, w.st, path, error); !changed.ok()) return changed;
        // Refused, though the file the walk judged may be written: the name
        // held another file for the moment of the open.
        if (error == EACCES && mayWriteEntry(w)) return swappedRefusal(path, 0);
    }
    if (error == EACCES && !w.exists && !mayWriteFolder(w)) return temporaryFailure(error, w, path, "");
    return failure(error, "cannot open", path);
}

// Opens the name the walk `w` ended at for a stream (`how`) as the walk
// judged it: the entry it found (the same file, never emptied here), or a
// new file where it found none (made by this open, O_EXCL). `*st` is what
// was opened.
WriteResult openJudgedName(const Walked& w, const std::string& path, int how, mode_t newFileMode, Fd* fd,
                           struct stat* st) {
    const int flags = how | O_NOFOLLOW | (w.exists ? 0 : O_CREAT | O_EXCL);
    reachStep(StreamingStep::BeforeOpen);
    fd->reset(::openat(w.folder.get(), w.name.c_str(), flags, newFileMode & 07777));
    const int error = errno;
    reachStep(StreamingStep::AfterOpen);
    if (!*fd) return finalOpenFailure(error, w, path);
    if (::fstat(fd->get(), st) != 0) return failure(errno, "cannot open", path);
    if (w.exists && !sameFile(*st, w.st)) return swappedRefusal(path, st->st_mode);
    return {};
}

}  // namespace detail

void SetStreamingStepHook(void (*hook)(StreamingStep)) { gStepHook.store(hook); }

StreamResult OpenForStreaming(const std::string& path, StreamMode mode, mode_t newFileMode) {
    StreamResult out;
    auto fail = [&](const WriteResult& r) {
        out.error = r.error;
        out.message = r.message;
        return out;
    };
    const Walked w = walk(path);
    if (w.error) return fail(walkFailure(w, path, false));
    if (WriteResult noted = recordRefusal(w, path); !noted.ok()) return fail(noted);
    if (w.held >= 0) return useHeldDescriptor(w.held, path);
    // Never held up: a FIFO nobody reads fails at once (ENXIO).
    const int how = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (mode == StreamMode::Append ? O_APPEND : 0);
    Fd fd;
    if (w.end) {
        // Another process's pipe or socket, opened again through the
        // kernel's own link to the end the walk holds.
        const std::string self = "/proc/self/fd/" + std::to_string(w.end.get());
        fd.reset(::open(self.c_str(), how));
        if (!fd) return fail(failure(errno, "cannot open", path));
    } else {
        // What the walk found is judged before it is opened (a device is
        // never opened), and what was opened, the same file, before
        // anything is written. A file with other names is never written
        // through: a new file takes the name.
        if (w.exists) {
            if (WriteResult refused = judgeEntry(w, w.st, path); !refused.ok()) return fail(refused);
            if (S_ISREG(w.st.st_mode) && w.st.st_nlink > 1)
                return replaceOtherNamed(w, w.entry.get(), w.st, path, mode);
        }
        struct stat st {};
        if (WriteResult r = openJudgedName(w, path, how, newFileMode, &fd, &st); !r.ok()) return fail(r);
        if (WriteResult refused = judgeEntry(w, st, path); !refused.ok()) return fail(refused);
        if (S_ISREG(st.st_mode) && st.st_nlink > 1) return replaceOtherNamed(w, fd.get(), st, path, mode);
        if (mode == StreamMode::Replace && S_ISREG(st.st_mode) && ::ftruncate(fd.get(), 0) != 0)
            return fail(failure(errno, "cannot open", path));
    }
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return fail(failure(errno, "cannot open", path));
    out.fd = fd.release();
    return out;
}

std::FILE* OpenStreamFile(const std::string& path, StreamMode mode, int* error, std::string* message) {
    StreamResult r = OpenForStreaming(path, mode);
    std::FILE* f = nullptr;
    if (r.ok()) {
        f = ::fdopen(r.fd, mode == StreamMode::Append ? "ab" : "wb");
        if (!f) {
            r.error = errno;
            r.message = failure(errno, "cannot open", path).message;
            ::close(r.fd);
        }
    }
    if (error) *error = f ? 0 : r.error;
    if (message) *message = f ? std::string() : r.message;
    return f;
}

}  // namespace fileio
