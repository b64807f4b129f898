// Access control lists of a replaced file, as the kernel keeps them in an
// extended attribute. The new file a save puts at a name keeps the old
// file's list exactly; where the owner or the group cannot be kept, it gets
// a list by which nobody gains a right and nobody but the new group's
// members loses one, and a note that says so in one sentence; where a list
// that names someone cannot be set, the save keeps the mode alone or is
// refused, never widening the file. The names of users and groups in the
// texts come from the account database.
#include "fileio_internal.h"

namespace fileio {

using namespace detail;

namespace detail {

// The name of the user `uid`, or "user <uid>" when the system has none.
std::string userName(uid_t uid) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
        found->pw_name[0] != '\0')
        return found->pw_name;
    return "user " + std::to_string(uid);
}

// Access control lists, as the kernel keeps them in an extended attribute:
// a little-endian 32-bit version (2), then entries of a 16-bit tag, a
// 16-bit permission (rwx = 4, 2, 1) and a 32-bit user or group id.
constexpr const char* kAccessAcl = "system.posix_acl_access";
constexpr std::size_t kAclHeader = 4, kAclEntry = 8;
constexpr unsigned kAclOwningGroup = 0x04, kAclMask = 0x10, kAclOthers = 0x20;

unsigned aclTag(const std::string& acl, std::size_t at) {
    return static_cast<unsigned char>(acl[at]) | (static_cast<unsigned char>(acl[at + 1]) << 8);
}

unsigned aclPermission(const std::string& acl, std::size_t at) { return aclTag(acl, at + 2) & 07; }

// The access control list of the entry `pathFd` (an O_PATH descriptor):
// its attribute's bytes, empty when it has none (its mode says all).
// False when it cannot be read (`errno` set).
bool readAccessAcl(int pathFd, std::string* acl) {
    const std::string self = "/proc/self/fd/" + std::to_string(pathFd);
    acl->clear();
    for (;;) {
        const ssize_t size = ::getxattr(self.c_str(), kAccessAcl, nullptr, 0);
        if (size < 0) return errno == ENODATA || errno == EOPNOTSUPP;
        acl->assign(static_cast<std::size_t>(size), '\0');
        const ssize_t n = ::getxattr(self.c_str(), kAccessAcl, acl->data(), acl->size());
        if (n >= 0) {
            acl->resize(static_cast<std::size_t>(n));
            return true;
        }
        if (errno != ERANGE) return false;
    }
}

// The access control list entries the kernel keeps (besides the owning
// group's, the mask and everyone's above).
constexpr unsigned kAclOwner = 0x01, kAclUser = 0x02, kAclGroup = 0x08;
constexpr std::uint32_t kAclNoId = 0xffffffffu;

struct AclItem {
    unsigned tag, rights;
    std::uint32_t id;
};

bool parseAcl(const std::string& bytes, std::vector<AclItem>* items) {
    if (bytes.size() < kAclHeader || (bytes.size() - kAclHeader) % kAclEntry != 0 || aclTag(bytes, 0) != 2 ||
        aclTag(bytes, 2) != 0)
        return false;
    items->clear();
    for (std::size_t at = kAclHeader; at < bytes.size(); at += kAclEntry) {
        std::uint32_t id = 0;
        for (int k = 3; k >= 0; --k)
            id = (id << 8) | static_cast<unsigned char>(bytes[at + 4 + static_cast<std::size_t>(k)]);
        items->push_back({aclTag(bytes, at), aclPermission(bytes, at), id});
    }
    return true;
}

std::string aclBytes(const std::vector<AclItem>& items) {
    std::string bytes;
    auto add = [&](std::uint32_t v, int size) {
        for (int k = 0; k < size; ++k) bytes += static_cast<char>((v >> (8 * k)) & 0xff);
    };
    add(2, 4);
    for (const AclItem& i : items) {
        add(i.tag, 2);
        add(i.rights, 2);
        add(i.id, 4);
    }
    return bytes;
}

// The groups of the user `uid` as the system's account database lists
// them (their own group among them); false where it does not know them.
bool groupsOf(uid_t uid, std::vector<gid_t>* groups) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name) return false;
    int room = 64;
    for (int attempt = 0; attempt < 8; ++attempt) {
        groups->assign(static_cast<std::size_t>(room), 0);
        int count = room;
        if (::getgrouplist(found->pw_name, found->pw_gid, groups->data(), &count) >= 0) {
            groups->resize(static_cast<std::size_t>(count));
            return true;
        }
        room = std::max(count, room * 2);
    }
    return false;
}

bool hasGroup(const std::vector<gid_t>& groups, gid_t gid) {
    return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

// The name of the group `gid`, or its number when the system has none.
std::string groupName(gid_t gid) {
    struct group entry {};
    struct group* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->gr_name &&
        found->gr_name[0] != '\0')
        return found->gr_name;
    return std::to_string(gid);
}

bool isNamed(const AclItem& i) { return i.tag == kAclUser || i.tag == kAclGroup; }

bool limitedByMask(const AclItem& i) { return isNamed(i) || i.tag == kAclOwningGroup; }

// The rights of the list's entry `tag`; `none` when it has none.
unsigned rightsOf(const std::vector<AclItem>& items, unsigned tag, unsigned none) {
    for (const AclItem& i : items)
        if (i.tag == tag) return i.rights;
    return none;
}

// The entries of the list `items` that decide for the user `uid` of the
// groups `groups` (not the file's owner) on a file of the group
// `fileGroup`, as the kernel picks them: their named entry; else every
// group entry that is theirs; else everyone's. Each is cut to the mask.
std::vector<unsigned> decidingRights(const std::vector<AclItem>& items, gid_t fileGroup, uid_t uid,
                                     const std::vector<gid_t>& groups) {
    const unsigned mask = rightsOf(items, kAclMask, 07);
    for (const AclItem& i : items)
        if (i.tag == kAclUser && i.id == uid) return {i.rights & mask};
    std::vector<unsigned> theirs;
    for (const AclItem& i : items)
        if ((i.tag == kAclOwningGroup && hasGroup(groups, fileGroup)) ||
            (i.tag == kAclGroup && hasGroup(groups, static_cast<gid_t>(i.id))))
            theirs.push_back(i.rights & mask);
    if (theirs.empty()) theirs.push_back(rightsOf(items, kAclOthers, 0));
    return theirs;
}

// Whether the list `items` gives the user `uid` exactly `rights`, where
// the account database knows their groups: one deciding entry grants them
// whole (the kernel grants what one entry grants) and none grants more.
bool listGivesExactly(const std::vector<AclItem>& items, gid_t fileGroup, uid_t uid, unsigned rights) {
    std::vector<gid_t> groups;
    if (!groupsOf(uid, &groups)) return false;
    bool whole = false;
    for (unsigned r : decidingRights(items, fileGroup, uid, groups)) {
        if (r & ~rights) return false;
        whole = whole || r == rights;
    }
    return whole;
}

// The access control list for the new file of a save that could not keep
// the old file's owner or group (`made`: what the new file has; `old`:
// what the old one had; `items` its list, empty when its mode said all),
// by which nobody gains a right and nobody but the new group's members
// loses one:
//  - every entry keeps what it could do (no more than the old mask let it);
//  - the owning group's entry, of a group that is not the old one, gets no
//    more than everyone had;
//  - the old group gets a named entry with the rights it had as the
//    owning group, none included (its members must not fall to everyone's
//    rights), unless everyone has just those and no other group entry
//    would catch its members;
//  - the old owner gets a named entry with the rights they had as owner,
//    unless the rest of the list gives them exactly those (their group, or
//    everyone) by the groups the account database gives them;
//  - where it names anyone, the mask is the union of the entries it limits.
// `*ownerRights` and `*groupRights` are what the old owner and the old
// group keep.
std::vector<AclItem> listKeepingOldOwners(std::vector<AclItem> items, const struct stat& old, const struct stat& made,
                                          unsigned* ownerRights, unsigned* groupRights) {
    const mode_t bits = old.st_mode;
    if (items.empty())
        items = {{kAclOwner, (bits >> 6) & 07u, kAclNoId},
                 {kAclOwningGroup, (bits >> 3) & 07u, kAclNoId},
                 {kAclOthers, bits & 07u, kAclNoId}};
    const bool ownerChanged = made.st_uid != old.st_uid, groupChanged = made.st_gid != old.st_gid;
    const unsigned mask = rightsOf(items, kAclMask, 07), others = rightsOf(items, kAclOthers, 0);
    *ownerRights = rightsOf(items, kAclOwner, 0);
    *groupRights = rightsOf(items, kAclOwningGroup, 0) & mask;
    std::vector<AclItem> kept;
    for (AclItem i : items) {
        if (i.tag == kAclMask) continue;
        if (limitedByMask(i)) i.rights &= mask;
        // The new owner's named entry would never apply; the old owner's
        // and group's are given anew below.
        if (ownerChanged && i.tag == kAclUser && (i.id == made.st_uid || i.id == old.st_uid)) continue;
        if (groupChanged && i.tag == kAclGroup && i.id == old.st_gid) {
            *groupRights |= i.rights;
            continue;
        }
        if (groupChanged && i.tag == kAclOwningGroup) i.rights &= others;
        kept.push_back(i);
    }
    const bool otherGroups = std::any_of(kept.begin(), kept.end(), [](const AclItem& i) { return i.tag == kAclGroup; });
    if (groupChanged && (*groupRights != others || otherGroups))
        kept.push_back({kAclGroup, *groupRights, static_cast<std::uint32_t>(old.st_gid)});
    if (ownerChanged && !listGivesExactly(kept, made.st_gid, old.st_uid, *ownerRights))
        kept.push_back({kAclUser, *ownerRights, static_cast<std::uint32_t>(old.st_uid)});
    unsigned union_ = 0;
    for (const AclItem& i : kept)
        if (limitedByMask(i)) union_ |= i.rights;
    if (std::any_of(kept.begin(), kept.end(), isNamed)) kept.push_back({kAclMask, union_, kAclNoId});
    std::sort(kept.begin(), kept.end(),
              [](const AclItem& a, const AclItem& b) { return a.tag != b.tag ? a.tag < b.tag : a.id < b.id; });
    return kept;
}

// The users and groups the list `items` names, in words, the old owner
// (`owner`) first: "ann", "ann and the group team", "ann, bob and ...".
std::string namedInWords(const std::vector<AclItem>& items, uid_t owner) {
    std::vector<std::string> names;
    for (const AclItem& i : items)
        if (i.tag == kAclUser && i.id == owner) names.insert(names.begin(), userName(owner));
    for (const AclItem& i : items) {
        if (i.tag == kAclUser && i.id != owner) names.push_back(userName(static_cast<uid_t>(i.id)));
        if (i.tag == kAclGroup) names.push_back("the group " + groupName(static_cast<gid_t>(i.id)));
    }
    std::string text;
    for (std::size_t k = 0; k < names.size(); ++k)
        text += (k == 0 ? "" : k + 1 == names.size() ? " and " : ", ") + names[k];
    return text;
}

// What one who may not save a file can do instead.
std::string elseAskOwner(const struct stat& old) {
    return old.st_uid == ::geteuid() ? std::string("; save a copy elsewhere")
                                     : "; save a copy elsewhere or ask " + userName(old.st_uid) + " to save it";
}

// The refusal of a save that would make another user's file the user's
// and cannot keep, without an access control list, what the users and
// groups the list `wanted` names may do (`error`: why it cannot be set).
WriteResult ownerRefusal(const struct stat& old, const std::string& path, int error,
                         const std::vector<AclItem>& wanted) {
    const std::vector<AclItem> named = [&] {
        std::vector<AclItem> out;
        for (const AclItem& i : wanted)
            if (isNamed(i)) out.push_back(i);
        return out;
    }();
    const std::string who = namedInWords(named, old.st_uid);
    const std::string rights = named.size() == 1 ? who + "'s rights to it" : "the rights of " + who + " to it";
    return refusal(error ? error : EIO, "cannot write " + path + ": it belongs to " + userName(old.st_uid) +
                                            ", and the new file a save puts at its name would be yours; " + rights +
                                            " could be kept only by an access control list, which cannot be set "
                                            "here (" +
                                            std::strerror(error ? error : EIO) + ")" + elseAskOwner(old));
}

// The refusal of a save of a file whose access control list cannot be
// read (`error`): the new file could not keep it.
WriteResult unreadableListRefusal(const struct stat& old, const std::string& path, int error) {
    const std::string owner = old.st_uid == ::geteuid() ? "you (" + userName(old.st_uid) + ")" : userName(old.st_uid);
    return refusal(error ? error : EIO, "cannot write " + path + ": it belongs to " + owner +
                                            ", and its access control list, which the new file a save puts at its "
                                            "name must keep, cannot be read (" +
                                            std::strerror(error ? error : EIO) + ")" + elseAskOwner(old));
}

// The users and groups, in words, the list `wanted` names that would gain
// a right were the file to keep only its mode, by which its group
// (`fileGroup`) may do `group` and everyone `others`; "" when none would.
std::string gainersWithoutList(const std::vector<AclItem>& wanted, gid_t fileGroup, unsigned group, unsigned others) {
    const unsigned mask = rightsOf(wanted, kAclMask, 07);
    std::vector<AclItem> gainers;
    for (const AclItem& i : wanted) {
        if (!isNamed(i)) continue;
        // A group's members in the file's group had its entry as well;
        // a user whose groups are not known may get either.
        unsigned most = i.tag == kAclGroup ? (i.id == fileGroup ? group : others) : group | others;
        std::vector<gid_t> groups;
        if (i.tag == kAclUser && groupsOf(static_cast<uid_t>(i.id), &groups))
            most = hasGroup(groups, fileGroup) ? group : others;
        if (most & ~(i.rights & mask)) gainers.push_back(i);
    }
    return namedInWords(gainers, static_cast<uid_t>(-1));
}

// Rights in words: "read and write", "no rights".
std::string rightsInWords(unsigned rights) {
    std::vector<std::string> words;
    if (rights & 04) words.push_back("read");
    if (rights & 02) words.push_back("write");
    if (rights & 01) words.push_back("run");
    if (words.empty()) return "no rights";
    std::string text;
    for (std::size_t k = 0; k < words.size(); ++k)
        text += (k == 0 ? "" : k + 1 == words.size() ? " and " : ", ") + words[k];
    return text;
}

// What `who` may still do with a file whose rights they kept, as a part of
// a sentence: "ann may still read and write it", "the group team still has
// no rights to it".
std::string stillMay(const std::string& who, unsigned rights) {
    if ((rights & 07) == 0) return who + " still has no rights to it";
    return who + " may still " + rightsInWords(rights) + " it";
}

// What a save that made the file the user's (`made`) in its old owner's
// place tells them, in one sentence: whose it is now, and what the old
// owner and the old group keep ("plan.bkf is now yours, of the group
// crew, no longer ann's: ann may still read and write it, the group ann
// may still read it, and only you may now change who may use it").
std::string ownerChangeNote(const std::string& path, const struct stat& old, const struct stat& made,
                            unsigned ownerRights, unsigned groupRights) {
    const std::string owner = userName(old.st_uid);
    const bool groupChanged = made.st_gid != old.st_gid;
    std::string text = path + " is now yours";
    text += groupChanged ? ", of the group " + groupName(made.st_gid) + "," : std::string(",");
    text += " no longer " + owner + "'s: " + stillMay(owner, ownerRights) + ", ";
    if (groupChanged) text += stillMay("the group " + groupName(old.st_gid), groupRights) + ", ";
    return text + "and only you may now change who may use it";
}

// Gives the temporary `fd` only the mode `mode`, with the owning group's
// rights of the list `wanted`, where that list could not be set
// (`error`): the users and groups it names lose their rights and `*note`
// says so (where the old file had a list: `hadList`). Refused where the
// owner changed (the old owner and the others the list names keep their
// rights only by it) and where anyone the list names would gain a right.
WriteResult keepModeAlone(int fd, const std::vector<AclItem>& wanted, const struct stat& old, const struct stat& made,
                          mode_t mode, const std::string& path, int error, bool hadList, std::string* note) {
    if (made.st_uid != old.st_uid) return ownerRefusal(old, path, error, wanted);
    const unsigned group = rightsOf(wanted, kAclOwningGroup, 0) & rightsOf(wanted, kAclMask, 07);
    const std::string gainers = gainersWithoutList(wanted, made.st_gid, group, rightsOf(wanted, kAclOthers, 0));
    if (!gainers.empty())
        return refusal(error ? error : EIO, "cannot write " + path +
                                                ": only an access control list, which cannot be set here (" +
                                                std::strerror(error ? error : EIO) +
                                                "), could keep the new file a save puts at its name from giving " +
                                                gainers + " rights they do not have now" + elseAskOwner(old));
    if (hadList)
        *note = "the access control list of " + path + " could not be kept (" + std::strerror(error) +
                "): only its owner, its group and everyone keep their rights";
    if (::fchmod(fd, (mode & ~mode_t(S_IRWXG)) | static_cast<mode_t>(group << 3)) != 0)
        return failure(errno, "cannot set the permissions of", path);
    return {};
}

// Gives the temporary `fd` that replaces the existing file `old` (`entry`:
// a descriptor of it) its permissions: `mode`, and its access control list
// exactly, where the new file (`made`) keeps the old owner and group. One
// whose owner or group could not be kept gets a list by which everyone
// keeps what they could do and gains nothing (listKeepingOldOwners); where
// it names nobody, the mode alone says it, as on a file system without
// lists. Nothing the folder's default list gave the temporary stays. A
// file whose list cannot be read is refused; where the list cannot be set,
// keepModeAlone. A save that made the file the user's says so in `*note`.
// An empty result on success.
WriteResult keepPermissions(int fd, int entry, const struct stat& old, const struct stat& made, mode_t mode,
                            const std::string& path, std::string* note) {
    const bool ownerKept = made.st_uid == old.st_uid, groupKept = made.st_gid == old.st_gid;
    std::string acl;
    std::vector<AclItem> wanted;
    if (!readAccessAcl(entry, &acl)) return unreadableListRefusal(old, path, errno);
    if (!acl.empty() && !parseAcl(acl, &wanted)) return unreadableListRefusal(old, path, EINVAL);
    unsigned ownerRights = 0, groupRights = 0;
    if (!ownerKept || !groupKept) wanted = listKeepingOldOwners(wanted, old, made, &ownerRights, &groupRights);
    if (::fremovexattr(fd, kAccessAcl) != 0 && errno != ENODATA && errno != EOPNOTSUPP)
        return failure(errno, "cannot set the permissions of", path);
    const bool named = std::any_of(wanted.begin(), wanted.end(), isNamed);
    if (!named && !wanted.empty())
        mode = (mode & ~mode_t(0777)) |
               static_cast<mode_t>(rightsOf(wanted, kAclOwner, 0) << 6 | rightsOf(wanted, kAclOwningGroup, 0) << 3 |
                                   rightsOf(wanted, kAclOthers, 0));
    if (::fchmod(fd, mode) != 0) return failure(errno, "cannot set the permissions of", path);
    if (named) {
        const std::string bytes = aclBytes(wanted);
        if (::fsetxattr(fd, kAccessAcl, bytes.data(), bytes.size(), 0) != 0) {
            const int error = errno;
            return keepModeAlone(fd, wanted, old, made, mode, path, error, !acl.empty(), note);
        }
    }
    if (!ownerKept) *note = ownerChangeNote(path, old, made, ownerRights, groupRights);
    return {};
}

}  // namespace detail

}  // namespace fileio
