// Internal to fileio: what the files of the library share (the
// descriptor holder, what a walk found, the common refusal texts) and the
// steps each file offers the others. Not part of the library's interface.
#pragma once

#include "fileio.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/magic.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fileio::detail {

// A descriptor closed when it goes.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& o) noexcept : fd_(o.release()) {}
    Fd& operator=(Fd&& o) noexcept {
        if (this != &o) reset(o.release());
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(-1); }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

// Where a walk of a path ended.
struct Walked {
    int error = 0;                  // errno value; 0 when the walk reached an entry
    bool inFolder = false;          // the failure came at a folder on the way
    std::string refusedLink;        // the link the rule refused (error EACCES)
    std::string refusedLinkTarget;  // its text ("" when unreadable)
    uid_t refusedLinkOwner = 0;
    uid_t refusedFolderOwner = 0;      // the folder that holds it
    bool refusedFolderShared = false;  // its group or everyone may write it
    std::string onTheWay;              // the name on the way that is missing (ENOENT)
                                       // or no folder (ENOTDIR)
    Fd folder;                         // O_PATH descriptor of the folder holding the entry
    std::string name;                  // the entry's name in it
    std::string text;                  // the path walked, links replaced by their text
    bool followedLink = false;
    Fd end;               // a /proc link's end (a pipe, a socket) opened by
                          // the kernel: it has no name to reach it by
    bool exists = false;  // the entry was there (not followed)
    Fd entry;             // O_PATH descriptor of that entry
    struct stat st {};
    int held = -1;  // the path names this descriptor of the process (/dev/stdin,
                    // /dev/fd/N, /proc/self/fd/N ...): it has no entry to open
};

inline bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// What a user can do about an output that is refused.
constexpr const char* kChooseAnother = "; choose another name or folder";

// What a stream over a file with other names needs its folder for.
constexpr const char* kNewFileForOtherNames =
    "where a new file must take the name: the file has another name elsewhere (a hard link), which writing here "
    "would change too";

// fileio.cpp: failures and their texts, temporaries, the replacing save.
std::string folderOf(const std::string& path);
std::string nameOf(const std::string& path);
std::string nameInTemporary(const std::string& name);
bool isLetterOrDigit(char c);
bool parseNumber(const std::string& text, std::size_t digits, bool zeroAllowed, unsigned long long* value);
bool parseId(const std::string& text, std::string* id);
std::string writerText(const WriterId& w);
bool parseWriter(const std::string& text, WriterId* w);
std::string randomLetters();
mode_t currentUmask();
WriteResult failure(int error, const std::string& what, const std::string& path);
bool writeAll(int fd, const char* data, std::size_t size);
std::string kindOf(mode_t mode);
WriteResult refusal(int error, const std::string& message);
int removeStaleTemporaries(int folderFd, const std::string& name);
void tellSaveNote(const std::string& note);
int entryAccess(const Walked& w, int how);
std::string readOnlyText(const Walked& w, const std::string& path);
WriteResult judgeSave(const Walked& w, const std::string& path);
WriteResult makeTemporary(const Walked& w, const std::string& path, const std::string& why, Fd* fd, std::string* temp);
bool giveOldOwnership(int fd, const struct stat& old, struct stat* made, mode_t* mode);
WriteResult putInPlace(const Walked& w, const std::string& temp, const std::string& path);
WriteResult saveIntoHeld(int held, const std::string& path, std::string_view data);

// path_walk.cpp: the walk and the judging of what it found.
std::vector<std::string> namesOf(const std::string& path);
bool linkText(int fd, std::size_t sizeHint, std::string* out);
bool onProc(int fd);
Walked walk(const std::string& path);
std::string refusalText(const std::string& path, const Walked& w);
// The refusal of writing what the walk `w` of `path` reached where it is
// a file on the record (RecordClash); an empty result where it is none.
WriteResult recordRefusal(const Walked& w, const std::string& path);
// What the walk `w` of `path` reached (IdentityOf).
FileIdentity identityOfWalked(const Walked& w, const std::string& path);
// The scope of this thread that names `path` (ExpectedSaveTarget), or
// nullptr; the refusal of a save whose walk `w` reached another file than
// the one it expects.
ExpectedSaveTarget* expectedSaveTarget(const std::string& path);
WriteResult unexpectedTargetRefusal(const ExpectedSaveTarget* target, const Walked& w, const std::string& path);
// The file a save made (its temporary, now in its place), for `target`.
void noteSaveMade(ExpectedSaveTarget* target, const struct stat& made);
WriteResult walkFailure(const Walked& w, const std::string& path, bool save);
WriteResult judgeEntry(const Walked& w, const struct stat& st, const std::string& path);
std::string folderText(const Walked& w);
bool mayWriteFolder(const Walked& w);
bool mayWriteEntry(const Walked& w);
WriteResult folderRefusal(const Walked& w, const std::string& path, const std::string& why);
WriteResult otherNamesRefusal(const Walked& w, const struct stat& st, const std::string& path);
WriteResult readOnlyMountRefusal(const std::string& path);
WriteResult temporaryFailure(int error, const Walked& w, const std::string& path, const std::string& why);

// descriptor_names.cpp: the process's own descriptors.
bool isOwnDescriptorFolder(int dir);
bool ownDescriptorAt(int dir, const std::string& name, int* fd);
const char* standardStreamName(int fd);
WriteResult heldRefusal(int held, const std::string& path);
StreamResult useHeldDescriptor(int held, const std::string& path);

// access_lists.cpp: users, groups and access control lists.
std::string userName(uid_t uid);
unsigned aclTag(const std::string& acl, std::size_t at);
unsigned aclPermission(const std::string& acl, std::size_t at);
bool readAccessAcl(int pathFd, std::string* acl);
bool groupsOf(uid_t uid, std::vector<gid_t>* groups);
bool hasGroup(const std::vector<gid_t>& groups, gid_t gid);
std::string groupName(gid_t gid);
std::string elseAskOwner(const struct stat& old);
WriteResult unreadableListRefusal(const struct stat& old, const std::string& path, int error);
std::string rightsInWords(unsigned rights);
std::string stillMay(const std::string& who, unsigned rights);
std::string ownerChangeNote(const std::string& path, const struct stat& old, const struct stat& made,
                            unsigned ownerRights, unsigned groupRights);
WriteResult keepPermissions(int fd, int entry, const struct stat& old, const struct stat& made, mode_t mode,
                            const std::string& path, std::string* note);

// streamed_outputs.cpp: streamed outputs.
WriteResult noDeviceOrReader(const Walked& w, const std::string& path);
bool copyContents(int from, int to);
void reachStep(StreamingStep step);
WriteResult swappedRefusal(const std::string& path, mode_t now);
WriteResult takenAwayRefusal(const std::string& path);
WriteResult changedNameRefusal(const Walked& w, const struct stat& judged, const std::string& path, int openError);
StreamResult replaceOtherNamed(const Walked& w, int entry, const struct stat& old, const std::string& path,
                               StreamMode mode);
WriteResult finalOpenFailure(int error, const Walked& w, const std::string& path);
WriteResult openJudgedName(const Walked& w, const std::string& path, int how, mode_t newFileMode, Fd* fd,
                           struct stat* st);

}  // namespace fileio::detail
