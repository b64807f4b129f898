// fileio: the suite's one way of replacing a file a user owns (a document,
// an export, a settings file) so that a save never loses the old contents.
//
// `WriteFileAtomically(path, data)` guarantees:
//  - Symbolic links are followed, not replaced. When `path` (or a link it
//    leads to) names an existing file, the file written is that real file
//    (its realpath). A dangling link is written through: the new file is
//    made at the path the link points to, and the link stays.
//  - A link that lies in a folder others may write (OthersMayWrite: its
//    group or everyone may write it, or it belongs to another user than
//    root and this one) is followed only when it belongs to this user or
//    to root; another's is refused (EACCES, with a message that names whose
//    link it is, whose folder or that others may write it, where the link
//    points, and that writing under that name works), so that another
//    user's link cannot steer a save onto this user's files. This holds for
//    every link of the path, the folders' included, and for root.
//  - The path is walked one name at a time from a folder descriptor, each
//    entry opened without following it; a link is judged with the
//    descriptor of the folder that holds it and its text read from the
//    entry itself. The temporary is made, given its mode and renamed within
//    the descriptor of the folder the walk ended in, so the file replaced is
//    the one the walk checked, whatever the names on the way change to
//    meanwhile. At most 40 links are followed (ELOOP beyond).
//  - A file the program reads or holds open (on the record: NoteFileRead
//    below) is refused, by whatever name the walk reaches it, unless the
//    caller names it as the file it means to replace (ReplacingNotedFile).
//  - The new contents go to a temporary file in the folder of the real file,
//    named ".<name>.<writer>.<XXXXXX>.tmp" (<name> the real file's name, cut
//    to fit a folder entry; <writer> the writing process's identity,
//    "<pid>-<start time>-<pid namespace>-<boot id>-<machine id>" as
//    writer_id.h describes it, an unknown part written "0"; XXXXXX six
//    letters or digits), made with O_EXCL and mode 0600 so nobody else can
//    open it meanwhile. It is written whole, flushed to the disk (fsync),
//    given the final mode and renamed over the real file; the folder is then
//    flushed.
//  - An existing entry at the name is refused (EACCES, with a message that
//    names it) where the kernel's protection of shared folders would refuse
//    to open it, whatever the system's settings say, and where it could be
//    another user's way in (EntryRefusal): another user's file in a sticky
//    folder that others may write, unless the folder's owner owns it. A
//    file with other hard links is replaced like any other: the new file
//    takes the name and the other names keep their bytes. A FIFO, a socket
//    or a device is not replaced.
//    A refusal names the file, says why and ends with what to do ("; choose
//    another name or folder"); a missing folder on the way is named ("the
//    folder ... does not exist; choose an existing folder"), and so is a
//    sticky folder whose rule keeps the user from replacing the file of its
//    owner. A file the user may write in a folder the user may not ("you
//    may write this file but not its folder ... (owned by ...), where a
//    save makes the new file; save a copy elsewhere or ask its owner"), a
//    new file in such a folder, and a file on a file system mounted
//    read-only (`readOnly` set: "... is read-only: the file system it is on
//    is mounted read-only; ...") are refused before anything is made.
//  - An existing file keeps, where the process is allowed to set them, its
//    owner and its group (compared with what the temporary really got: in a
//    set-group-id folder that is the folder's group), and its mode: the
//    permission bits with the set-id and sticky bits where owner and group
//    are both kept, else without the set-id bits.
//    A new file gets `newFileMode` less the process's umask, as an open()
//    with that mode would give it.
//  - An existing file keeps its access control list exactly (the
//    system.posix_acl_access attribute), and one without a list gets none:
//    a default list of the folder never widens it. A file whose list
//    cannot be read is not replaced ("... it belongs to ..., and its
//    access control list, which the new file a save puts at its name must
//    keep, cannot be read (...); save a copy elsewhere or ask ..."); a file
//    system without lists reads as a file without one.
//  - Where the owner or the group cannot be kept (a user who is not root
//    saves another user's file, or a file of a group the user is not in),
//    nobody gains a right and nobody but the new group's members loses
//    one: the new file's list keeps what every entry could do under the
//    old mask, gives the owning group no more than the old group and
//    everyone both had, the old group a named entry with the rights it had
//    as the owning group (none included, so that its members never fall to
//    everyone's rights) unless everyone had just those, and the old owner
//    a named entry with the rights they had as owner unless the rest of
//    the list gives them exactly those (their group or everyone, by the
//    account database's groups); the mask is recomputed. A list that names
//    nobody is the mode alone, which a file system without lists keeps
//    too.
//    Where a list that names someone cannot be set and the owner was not
//    kept, the save is refused with the reason and what to do ("... it
//    belongs to ...; ...'s rights to it could be kept only by an access
//    control list, which cannot be set here (...); save a copy elsewhere
//    or ask ... to save it"): never does a save leave the owner without
//    their rights. Where the owner was kept, the file keeps its mode with
//    no more for its owning group than the group really had (the users and
//    groups the list names lose their rights) and `note` says so; unless
//    one of them would gain a right so, which is refused.
//    A save that made the file the user's says so in `note`, in one
//    sentence ("... is now yours, no longer ann's: ann may still read and
//    write it, and only you may now change who may use it"; where the
//    group changed too, "yours, of the group ..., no longer ann's: ...,
//    the group ... may still read it, and ...").
//  - A read-only existing file (no write bit set at all, or one the process
//    may not write, asked of the file the walk found, not of its name) is
//    left alone: the call fails with `readOnly` set and a message that
//    says whether the user may even read it, whose it is and what to do
//    ("... is read-only: it belongs to ann, and its permissions do not let
//    you write it; save a copy under another name, or ask ann to let you
//    write it"; "... is neither readable nor writable for you: ...").
//  - A failure of a full disk or quota says what to do ("; free some space
//    on that disk, or save a copy on another disk").
//  - Before writing, temporaries of earlier saves of the same file whose
//    writer has provably ended (a save killed midway; writer_id.h) are
//    removed; only regular files whose names match the pattern above
//    exactly are touched. A temporary of a writer in another process-id
//    namespace or on another machine is kept, and so is one of another
//    boot that was last changed after this boot began.
//  - Not kept: hard links to the old file (the new file is another inode;
//    the other names keep the old bytes) and extended attributes other
//    than the access control list. The folder must allow the process to
//    create a file.
//  - On any failure the old file is left as it was, the temporary file is
//    removed, and the result carries the errno value and a text naming the
//    file and the system's reason. Nothing is thrown.
//  - A path that names a descriptor of the process (/dev/stdout,
//    /dev/fd/N, ... as for OpenForStreaming below) cannot be replaced: the
//    data is written into the descriptor as it is, and one that may not be
//    written through (open for reading only: /dev/stdin from a file; not
//    open) is refused as a stream refuses it. Its link's text (the file
//    the descriptor was opened at) is never followed.
//
// The caller passes the path the user chose (the link, if it is one); any
// byte string the file system accepts works (no text conversion is done).
// It never creates the folders on the way and never writes through an
// existing temporary file.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

#include "writer_id.h"

namespace fileio {

struct WriteResult {
    int error = 0;          // errno value of the failure; 0 on success
    bool readOnly = false;  // the existing file is read-only and was left alone
    bool opened = false;    // the temporary file was made: the failure came in
                            // writing or replacing, not in opening
    std::string message;    // e.g. "cannot write /data/a.grv: No space left on device"
    std::string note;       // a saved file: what of the old file's permissions
                            // could not be kept, or that it is now the user's,
                            // for the user ("" when nothing needs saying)
    bool ok() const { return error == 0; }
};

WriteResult WriteFileAtomically(const std::string& path, std::string_view data, mode_t newFileMode = 0666);

// Where a save that succeeded but could not keep all of the old file's
// permissions, or made it the user's (WriteResult::note), tells the user:
// every such save hands its note to `notice`, whichever part of the
// program saved. A program
// with windows shows it in a box (appkit's ShowSaveNotes); without a
// notice (nullptr, the start) the note is a line on the error stream.
void SetSaveNotice(std::function<void(const std::string& note)> notice);

// Opening a file for a writer that writes as it goes (a batch run's output
// and error files, a log): the path is walked and its links judged as for
// a save above, a file on the record refused as a save refuses it, and the file is opened within the descriptor of the folder
// the walk ended in, without following a link at its name and without
// waiting (O_NONBLOCK, cleared once it is open). The entry is judged by
// EntryRefusal before it is opened and the open descriptor again before
// anything is written: a FIFO, a socket, a disk device, a device in a
// folder others may write or of another user, another user's file in a
// shared sticky folder is refused at once ("cannot write ...: it is a
// FIFO, not a regular file; choose another name or folder"); /dev/null and
// the user's terminal are written. A file with other names (hard links) is
// never written through, wherever its folder is: as a save does, a new
// file takes the name (its owner, group, mode and access list kept as a
// save keeps them; to `Append`, the old bytes copied into it first) and
// the other names keep the old file; where the folder may not be written
// that is refused ("you may write this file but not its folder ...").
// /dev/tty with no controlling terminal is refused with that reason, a
// file system mounted read-only with theirs.
// Only the file the walk judged is written: the final open opens the entry
// the walk found (no O_TRUNC; the descriptor must be that file, by device
// and inode, before `Replace` empties it) or, where the walk found none,
// makes the file itself (O_EXCL). Anything else put at the name as it is
// opened is refused, and nothing is written to it: "cannot write ...:
// another file was put at its name as it was opened; try again" ("a link
// was put at its name ...", "it became a FIFO or a socket ...", "its file
// was taken from its name ..." where that is what happened, also where
// the name held nothing for the moment of the open).
// `Replace` empties an existing file (or makes a new one), `Append` adds
// at its end; a new file gets `newFileMode` less the umask.
// A path that leads to a descriptor of the process, however it is spelled
// (/dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N,
// /proc/thread-self/fd/N, /proc/<pid>/fd/N, /proc/<pid>/task/<tid>/fd/N,
// with repeated slashes, "." or ".." on the way: the walk knows the
// process's descriptor folder by what it is), names that descriptor: it is
// used as it is (a second descriptor of it), never reopened by name or
// through /proc, judged or emptied, so `>> log` keeps the log's lines and
// a descriptor another user's shell opened is written; one open for
// reading only ("it is open for reading only", /dev/stdin from a file or a
// pipe), not open, or a standard one the program was started without
// (HoldStandardStreams) is refused. The result owns the descriptor (`fd`,
// close-on-exec); on failure `fd` is -1 and `message` names the path and
// the reason ("cannot follow ...: it is another user's link ..." for a
// refused link).
enum class StreamMode { Replace, Append };
struct StreamResult {
    int fd = -1;
    int error = 0;
    std::string message;
    bool held = false;  // `fd` is a descriptor the process held (the path
                        // named one): used as it is, never to be emptied
    bool ok() const { return fd >= 0; }
};
StreamResult OpenForStreaming(const std::string& path, StreamMode mode, mode_t newFileMode = 0666);

// A seam for tests: `hook` (nullptr: none) is called where another process
// could change a name a streaming open opens: before the name the walk
// judged is opened (also to read the old bytes of a file with other
// names), and after that open, before what it opened is checked.
enum class StreamingStep { BeforeOpen, AfterOpen };
void SetStreamingStepHook(void (*hook)(StreamingStep));

// Whether OpenForStreaming would refuse `path` by the rules of links,
// entries and the process's descriptors (not by the record: a run asks
// OutputClash first, with its own files, so that its refusal names them) (one open for reading only, not open, or a
// standard one the program was started without), and a file with other
// names in a folder that may not be written, judged now without opening it
// for writing or making it: a
// program that writes several files checks them all before it writes to
// any. A path the walk cannot follow (a missing folder on the way, a name
// on the way that is no folder, a loop of links) is left to the open,
// which says why in its own words, unless `unwalkable` is `Refused`: then
// it is refused here with the reason the open would give. Other failures
// (no right to make a file in the folder, a full disk) are left to the
// open, which judges again: a program that must not empty one file
// because another cannot be opened opens them all without emptying
// (`Append`) and empties them once all are open.
enum class UnwalkablePath { LeftToTheOpen, Refused };
WriteResult CheckStreamingTarget(const std::string& path, UnwalkablePath unwalkable = UnwalkablePath::LeftToTheOpen);

// A file a run reads (its input, a format or mapping file, a parameter
// file, the project it prints) or another file it writes, and what it is
// to the user: "the stand being printed", "the error file".
struct RunFile {
    std::string path;
    std::string role;
};

// Whether writing `output` would write over `file`: both name one regular
// file (by device and inode), or one name that is not there yet (by its
// folder and name). Each is walked as an output's path is walked, links
// and the process's descriptors (/dev/fd/3 of `3<>stand.grv`, /dev/stdin
// from a file, /proc/self/cwd/...) followed to what they are; where the
// walk refuses a path (another user's link) it is found as an open that
// follows links finds it. A device, a pipe or a socket is never the same
// file as anything: what two writers send there harms no file.
bool WritesOver(const std::string& output, const std::string& file);

// What a write of a path reaches, as WritesOver compares it: a regular
// file by device and inode (`name` empty), a name that is not there yet
// by its folder's device and inode and its own name; not known for a
// device, a pipe, a socket or an empty path.
struct FileIdentity {
    bool known = false;
    dev_t dev = 0;
    ino_t ino = 0;
    std::string name;  // the entry's name in the folder `dev`, `ino`; "" for a file
    bool IsFile() const { return known && name.empty(); }
    bool operator==(const FileIdentity& o) const {
        return known && o.known && dev == o.dev && ino == o.ino && name == o.name;
    }
};
FileIdentity IdentityOf(const std::string& path);

// While it lives, a save by this thread of `path` (WriteFileAtomically
// given that very text: a document's own name) replaces only the file
// `expected` (IdentityOf, when the caller judged what the name reaches:
// the file a document was read from, or the one the user agreed to save
// over). Where the walk reaches another file, or none, or a file where
// `expected` is a name not yet there, nothing is made and the save is
// refused ("cannot write a.grv: another file was put at its name as it
// was saved; try again"). `Written()` is the file the save made, known
// once a save of `path` has succeeded. Scopes nest: the newest of `path`
// holds.
class ExpectedSaveTarget {
public:
    ExpectedSaveTarget(std::string path, FileIdentity expected);
    ~ExpectedSaveTarget();
    ExpectedSaveTarget(const ExpectedSaveTarget&) = delete;
    ExpectedSaveTarget& operator=(const ExpectedSaveTarget&) = delete;
    const FileIdentity& Written() const { return written_; }

private:
    friend struct ExpectedSaveTargets;
    std::string path_;
    FileIdentity expected_, written_;
};

// The files the program reads, gathered where they are opened: every
// reader of the suite (the settings file, the species database, a stand
// open in a window, a batch run's input, format, mapping and parameter
// files) notes the file it reads here, with what it is to the user ("the
// settings file"), for as long as the program holds it (a document until
// it is closed, the settings file and the database for the program's
// life). OutputClash refuses every output that would write over one of
// them, whatever list its caller gives. A note is forgotten by the same
// path and role; a file noted twice is held until it is forgotten twice.
// ReadFileNote notes a file for its own lifetime. The record is one for the
// whole process, and only this process's: a file another program of the
// suite has open is not on it.
//
// The record is asked by every writer of this library itself, whoever
// calls it: WriteFileAtomically and OpenForStreaming (so OpenStreamFile)
// refuse a file on the record, by whatever name the
// write reaches it (a link, a second name, ./, a descriptor), before
// anything is made or emptied ("cannot write GROVA/SpecTrt.Dbf: it is the
// species database (/opt/grova/SpecTrt.Dbf); choose another name or
// folder"). The one file a write means to replace (a document's own file
// on Save, the settings file when the settings are saved) is named by the
// caller with a ReplacingNotedFile for the time of the write: that note
// alone is passed over, and every other note is still asked of the file
// the walk reaches, so that a link put at the document's name after it
// was opened, leading to the species database, is refused as the species
// database.
void NoteFileRead(const std::string& path, const std::string& role);
void ForgetFileRead(const std::string& path, const std::string& role);
std::vector<RunFile> FilesRead();

class ReadFileNote {
public:
    ReadFileNote(std::string path, std::string role);
    ~ReadFileNote();
    ReadFileNote(const ReadFileNote&) = delete;
    ReadFileNote& operator=(const ReadFileNote&) = delete;

private:
    std::string path_, role_;
};

// While it lives, the writes of this thread (the writers above and
// OutputClash) may replace the file the record holds by `path` as `role`:
// the note of the file the write means to replace. Only that note (by path
// and role, each of its counts) is passed over; any other note of the same
// file still refuses it. Scopes nest: every one alive is passed over.
class ReplacingNotedFile {
public:
    ReplacingNotedFile(std::string path, std::string role);
    // Each of `files` (a document's notes).
    explicit ReplacingNotedFile(const std::vector<RunFile>& files);
    ~ReplacingNotedFile();
    ReplacingNotedFile(const ReplacingNotedFile&) = delete;
    ReplacingNotedFile& operator=(const ReplacingNotedFile&) = delete;

private:
    std::size_t count_;
};

// The refusal of a write of `output` that would write over a file on the
// record (FilesRead, less the notes a ReplacingNotedFile passes over),
// naming it and what it is; an empty result where it is none of them.
// Asked by the writers themselves; a program asks it before a question of
// its own (whether to replace the file) so that the refusal comes first.
WriteResult RecordClash(const std::string& output);

// The refusal of an output (`role`: "the PDF", "the output file") that
// would write over one of the files of its run (WritesOver), naming both
// ("cannot write the PDF stand.grv: stand.grv is the stand being printed;
// choose another name for the PDF"); an empty result where it clashes with
// none. The files are those `files` names (the run's own, first: also
// those it is about to read) and every file the program has noted as read
// (FilesRead). Every program checks each output it writes with this before
// it opens or empties any of them.
WriteResult OutputClash(const std::string& output, const std::string& role, const std::vector<RunFile>& files);

// The same as a stdio stream ("wb" or "ab"); null on failure, with the
// errno value and the text in `*error` and `*message` when given.
std::FILE* OpenStreamFile(const std::string& path, StreamMode mode, int* error = nullptr,
                          std::string* message = nullptr);

// The file a save of `path` replaces: `path` itself when no link is on
// its way; else the path the walk ends at (the real path of the file the
// links lead to, or, for a dangling link, the path its last link points
// to). Empty with `*error` set (errno)
// when the chain cannot be followed (a loop, an unreadable folder), or
// EACCES with `*refusedLink` set to the link when a link of the chain may
// not be followed (LinkMayBeFollowed). Reading a file that another user may
// have planted (a settings file in the current folder) follows the same
// rule: only a path this answers for is used.
std::string ResolveSaveTarget(const std::string& path, int* error = nullptr, std::string* refusedLink = nullptr);

// Whether users other than `user` and root may make, remove or rename
// entries of a folder: its group or everyone may write it, or it belongs
// to another user (who may put any entry there).
bool OthersMayWrite(mode_t folderMode, uid_t folderOwner, uid_t user);

// Whether a link may be followed: the kernel's protected_symlinks rule,
// and more: always, unless others may write the folder holding the link
// (OthersMayWrite); then only a link owned by `user` or by root (a folder
// owner's link is refused too: its owner is the other user).
bool LinkMayBeFollowed(mode_t folderMode, uid_t folderOwner, uid_t linkOwner, uid_t user);

// Why an existing entry (status `entry`) of a folder (`folderMode`,
// `folderOwner`) may not be written by `user`, or "" when it may. The
// kernel's protected_regular and protected_fifos rules at their strictest,
// and more:
//  - a FIFO, a socket or a disk device: never ("a FIFO, not a regular
//    file");
//  - a character device in a folder that others (its group or everyone)
//    may write, or owned by neither `user` nor the folder's owner
//    (/dev/null and the user's own terminal pass);
//  - in a sticky folder that others may write, a file owned by neither
//    `user` nor the folder's owner;
// "Others may write" is OthersMayWrite: a folder of another user counts.
// A folder or a link is left to the open; a file with other names is not
// refused (a new file takes the name).
std::string EntryRefusal(mode_t folderMode, uid_t folderOwner, const struct stat& entry, uid_t user);

// Holds each of the standard descriptors 0, 1 and 2 that is closed on
// /dev/null, so that no file the program opens takes its number (and
// output meant for the terminal never lands in it), and remembers them:
// a path naming one (/dev/stdout, /dev/fd/1, any spelling OpenForStreaming
// knows) is then refused as such when written ("the program was started with
// its standard output closed"). Every program calls it first thing in
// main(). What it remembers, like the save notice, is one record for the
// whole process (the library is shared): a module the program loads later
// knows it too.
void HoldStandardStreams();

// `message` (a failure of a save or a streaming open) with what the user
// can do: as it is where it says so already (its refusals end so: ";
// choose ...", "; save a copy ...", "; try again ..."), else (the system's
// own reason: no right to write, a folder) with "; choose another name or
// folder".
std::string WithWhatToDo(const std::string& message);

// The text a program shows when a save failed: its own `text`, then, when
// there is a `reason` (WriteResult::message), a blank line and the reason
// with its first letter in capitals.
std::string SaveFailureText(const std::string& text, const std::string& reason);

// The name of the temporary file that `writer` makes for a save of the
// file named `targetName`, with six letters or digits `letters`.
std::string TemporaryName(const std::string& targetName, const WriterId& writer, const std::string& letters);

// True when `entry` (a folder entry name) has the exact form of a
// temporary file made by a save of the file named `targetName` in the same
// folder; the writer's identity is stored in `*writer`.
bool IsTemporaryNameFor(const std::string& entry, const std::string& targetName, WriterId* writer = nullptr);

// Removes the temporaries of `target` (a resolved path) left by writers
// that have provably ended. Returns the number removed.
int RemoveStaleTemporaries(const std::string& target);

// True when the existing file `path` (after links) may not be replaced by a
// save: no write bit set, or not writable by this process.
bool IsReadOnlyFile(const std::string& path);

}  // namespace fileio
