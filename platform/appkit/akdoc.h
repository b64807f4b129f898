// Documents, views and the document manager with templates.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "akcommand.h"
#include "akui.h"

class QPlainTextEdit;

namespace fileio {
struct FileIdentity;
}  // namespace fileio

namespace appkit {

class Document;
class DocManager;
class Frame;
class MdiChild;
class View;

// Template flags.
enum : uint32_t {
    dtOverwritePrompt = 0x00000002,
    dtReadWrite = 0x00000100,  // open documents for writing too
    dtHidden = 0x02000000,     // not offered in file dialogs, not used by New
    dtUpdateDir = 0x04000000,  // remember the folder of the last chosen file
    dtAutoOpen = 0x08000000,
    dtNoAutoView = 0x10000000,  // no default view after New or Open
    dtAutoDelete = 0x40000000,  // delete the document with its last view
};

// Open modes passed to Document::Open.
enum : int { ofRead = 0x0001, ofWrite = 0x0002 };

// Standard commands of the document manager.
enum : int {
    CmFileNew = 24331,
    CmFileOpen = 24332,
    CmFileSave = 24333,
    CmFileSaveAs = 24334,
    CmFileClose = 24339,
};

class DocTemplate {
public:
    std::string description;  // "GROVA Files (*.GRV)"
    std::string filter;       // "*.grv"
    std::string defaultExt;   // "grv"
    uint32_t flags = dtAutoDelete | dtUpdateDir;
    std::string directory;  // the last folder chosen (dtUpdateDir)
    std::function<std::unique_ptr<Document>()> createDocument;
    // The default view, made without a parent; the manager hands it to
    // Frame::addView, whose window then owns it.
    std::function<View*(Document&)> createView;

    bool hidden() const { return flags & dtHidden; }
};

class Document : public CommandTarget {
public:
    Document();
    ~Document() override;

    const std::string& path() const { return path_; }
    // The document's file: from here until the document is closed or
    // given another, no output of the program may be it
    // (fileio::NoteFileRead, as `fileRole()`).
    void setPath(const std::string& path);
    // The title: set by the document, else the file name of the path.
    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    bool isDirty() const { return dirty_; }
    void setDirty(bool dirty = true) { dirty_ = dirty; }

    DocTemplate* docTemplate() const { return template_; }
    void setTemplate(DocTemplate* t) { template_ = t; }
    DocManager* manager() const { return manager_; }
    // The document's views, in the order they were made. The document does
    // not own them: each view adds itself when it is made and takes itself
    // out when it is deleted. A view belongs to the window that shows it
    // (Frame::addView). Closing a document through its manager deletes every
    // view, with its window where it has one, before the document; a
    // document must outlive its views.
    const std::vector<View*>& views() const { return views_; }

    // Sets the document up before it is opened or shown. False discards
    // it: the manager then says it could not be opened, unless InitDoc
    // called CancelInit first (the user cancelled the set-up of a new
    // document, which leaves no document and no message).
    virtual bool InitDoc() { return true; }
    virtual bool Open(int mode) {
        (void)mode;
        return true;
    }
    // Writes the document; clears the dirty flag on success.
    virtual bool Commit(bool force) {
        (void)force;
        dirty_ = false;
        return true;
    }
    // Discards the changes; clears the dirty flag.
    virtual bool Revert(bool clear) {
        (void)clear;
        dirty_ = false;
        return true;
    }
    // Asks about a changed document (the manager's FlushDoc).
    virtual bool CanClose();
    virtual bool Close() { return true; }
    // What the document's file is to the user, where an output would write
    // over it: "a stand open in this program".
    virtual std::string fileRole() const { return "a document open in this program"; }

    // Marks this InitDoc's false answer as the user's cancel.
    void CancelInit() { initCancelled_ = true; }
    bool initCancelled() const { return initCancelled_; }

    // Sends a numbered event to every view (but `except`).
    void NotifyViews(int event, long arg = 0, View* except = nullptr);
    // The first view that answers the event with true, else nullptr.
    View* QueryViews(int event, long arg = 0, View* except = nullptr);

private:
    friend class DocManager;
    friend class View;
    void attachView(View* v);
    void detachView(View* v);

    std::string path_;
    std::string notedPath_;  // the document's file on the record (path_ but
                             // while Save As writes the new one)
    std::string notedRole_;  // the role it was noted with as a file the program reads
    // The file the document holds: the one it was read from, then the one
    // each save made (none before either).
    std::unique_ptr<fileio::FileIdentity> file_;
    std::string title_;
    bool titleSet_ = false;
    bool dirty_ = false;
    bool initCancelled_ = false;
    DocTemplate* template_ = nullptr;
    DocManager* manager_ = nullptr;
    std::vector<View*> views_;
};

class View : public QWidget, public CommandTarget {
    Q_OBJECT
public:
    explicit View(Document& doc, QWidget* parent = nullptr);
    ~View() override;

    Document& GetDocument() const { return *doc_; }
    virtual std::string ViewName() const { return "View"; }
    // The last view of a document asks the document.
    virtual bool CanClose();
    // Sets the caption of the hosting window: "title" or "title:index".
    virtual bool SetDocTitle(const std::string& docTitle, int index);
    // A numbered document event; the answer is used by QueryViews.
    virtual bool OnEvent(int event, long arg) {
        (void)event;
        (void)arg;
        return false;
    }
    // Called when the view gets the keyboard focus.
    virtual void FocusIn() {}

    MdiChild* child() const;

protected:
    bool event(QEvent* e) override;

private:
    Document* doc_;
};

// Read-only, non-wrapping text view (the base of the table views).
class TextView : public View {
    Q_OBJECT
public:
    explicit TextView(Document& doc, QWidget* parent = nullptr);

    void SetText(const std::string& text);  // with a wait cursor around the rewrite
    std::string GetText() const;
    int GetNumLines() const;
    std::string GetLine(int line) const;  // without the line end; "" past the end
    std::string GetSelectedText() const;
    void SetSelection(int start, int end);  // character positions
    void Copy();                            // the selection to the clipboard
    void SetFont(const QFont& font);
    QPlainTextEdit* editor() const { return edit_; }

    static constexpr int CmEditCopy = 24323;

private:
    QPlainTextEdit* edit_;
};

// The document manager.
class DocManager : public CommandTarget {
public:
    DocManager();
    ~DocManager() override;

    void setFrame(Frame* frame) { frame_ = frame; }
    Frame* frame() const { return frame_; }
    QWidget* window() const;

    DocTemplate& addTemplate(std::unique_ptr<DocTemplate> t);
    const std::vector<std::unique_ptr<DocTemplate>>& templates() const { return templates_; }
    const std::vector<std::unique_ptr<Document>>& documents() const { return documents_; }
    Document* current() const;  // the document of the active view

    // Commands (also routed by id).
    Document* FileNew();
    Document* FileOpen();
    bool FileSave();
    bool FileSaveAs();
    bool FileClose();

    // Creates a document from a template: new (path empty) or from a file.
    Document* CreateDoc(DocTemplate& t, const std::string& path);
    // Opens a file with the first template whose filter matches (or the
    // first visible one); raises it instead when it is open already.
    Document* OpenPath(const std::string& path);
    // The first visible template whose filter matches the file's name
    // (without regard to case), or nullptr.
    DocTemplate* MatchTemplate(const std::string& path) const;
    View* CreateView(Document& doc, DocTemplate* t = nullptr);
    // Writes the document (its Commit) with its own file, as the record
    // holds it, named as the one file the write may replace
    // (fileio::ReplacingNotedFile): every other file the program reads or
    // has open is refused by the writer, by whatever name the write
    // reaches it. Every save of a document goes through here.
    // A save under the document's own name first compares the file that
    // name reaches now with the one the document holds (read from, or
    // last saved): where another file is there (a link put at the name,
    // a file moved over it) it asks (AskSaveOverOther) and writes only on
    // Yes, unless the record refuses that file (the write says so, with no
    // question first); a name left free (the file moved away) takes a new
    // file. Only the file judged so is written (fileio::ExpectedSaveTarget).
    static bool CommitDoc(Document& doc, bool force);
    // The question of a save whose name reaches another file than the
    // document holds: IDYES to save there.
    static int AskSaveOverOther(Document& doc);
    // Saves (Save As when no path). False when not saved.
    virtual bool Save(Document& doc);
    virtual bool SaveAs(Document& doc);
    // Asks about a changed document until it is saved or reverted.
    virtual bool FlushDoc(Document& doc);
    // The question for a changed document: IDYES, IDNO or IDCANCEL.
    virtual int AskSave(Document& doc);
    // Closes a document and its views (after CanClose unless forced).
    bool CloseDoc(Document& doc, bool force = false);
    // The closing round: each document's CanClose in turn; the first refusal
    // ends it with false.
    virtual bool CloseAllRound();
    // Deletes documents, views and windows without asking.
    void DestroyAll();

    // A manager message: string `stringId` (or "Error: Message not found")
    // in a box with the document's title as caption; a question icon unless
    // the buttons are OK alone.
    int PostDocError(Document& doc, int stringId, Buttons buttons = Buttons::Ok);

    // Canonical form of a path (case-sensitive).
    static std::string CanonicalPath(const std::string& path);
    // The open document of the file a path names: the file the document
    // holds (read from, or last saved), by device and inode, whatever the
    // name (a second name, a link, another spelling, the name it was
    // moved to); else the document of the same canonical path (a name not
    // there yet). One file is one document.
    Document* FindByPath(const std::string& path) const;
    // The open document of that canonical path alone.
    Document* FindByName(const std::string& path) const;

    // Recent files (most recent first), with a persistence hook.
    void setRecentLimit(int n) { recentLimit_ = n; }
    const std::vector<std::string>& recentFiles() const { return recent_; }
    void setRecentFiles(std::vector<std::string> files);
    void addRecent(const std::string& path);
    void removeRecent(const std::string& path);
    std::function<void(const std::vector<std::string>&)> onRecentChanged;
    // Called after a document was created or opened, and after Save As.
    std::function<void(Document&)> onDocumentAnnounced;

    // Save As: a file on the record other than the document's own (the
    // settings file, a database, another document) is refused with a box
    // that names it and what it is, before the document is written; on
    // success the record holds the new name and no longer the old.
    // Chooses a file through ui(). Answers "" when cancelled.
    // A save's name may be that of `saving` (the current document when
    // null) and of no other open document (FindByName).
    std::string ChooseFile(bool save, const std::string& start, DocTemplate** chosen, const Document* saving = nullptr);

    // Deletes a document once its last view is gone (dtAutoDelete).
    void viewGone(Document& doc);

    // Message ids (string table) used by the manager.
    static constexpr int IdsUnableOpen = 32504;
    static constexpr int IdsUnableClose = 32505;
    static constexpr int IdsSaveChanges = 32508;
    static constexpr int IdsNotChanged = 32509;
    static constexpr int IdsDuplicateName = 2124;
    // Every message id above: a program registers a string for each.
    static constexpr int kMessageIds[] = {IdsUnableOpen, IdsUnableClose, IdsSaveChanges, IdsNotChanged,
                                          IdsDuplicateName};

private:
    std::unique_ptr<Document> take(Document& doc);

    Frame* frame_ = nullptr;
    std::vector<std::unique_ptr<DocTemplate>> templates_;
    std::vector<std::unique_ptr<Document>> documents_;
    DocTemplate* lastTemplate_ = nullptr;
    std::vector<std::string> recent_;
    int recentLimit_ = 4;
    bool destroying_ = false;
};

}  // namespace appkit
