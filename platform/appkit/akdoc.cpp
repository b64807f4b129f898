/*
 * Manages documents, their views and the file commands of a document/view application. DocManager
 * owns each Document through a unique_ptr in documents_. A Document keeps raw pointers to its
 * Views, which attach when constructed and detach when destroyed; the last detach lets the manager
 * destroy an auto-delete document on a queued call. Opening runs FileOpen or OpenPath into
 * CreateDoc (template factory, InitDoc, Open, file identity, recent list, first view). Saving runs
 * Save or SaveAs into CommitDoc, which checks that the file at the path is still the one read
 * before Document::Commit writes. CommandTarget maps command ids to handlers and enablers, which
 * the constructors register.
 */
#include "akdoc.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextBlock>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <optional>

#include "akframe.h"
#include "fileio.h"

namespace appkit {

namespace {
// Converts a std::string, read as UTF-8, to a QString for the Qt calls below.
QString q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

CommandTarget::~CommandTarget() = default;

// Runs the handler registered for id and answers true, or answers false when there is none so the
// caller can pass the command on. The handler is copied first, so it stays alive even if it
// changes its own entry in handlers_.
bool CommandTarget::handleCommand(int id) {
    auto it = handlers_.find(id);
    if (it == handlers_.end()) return false;
    Handler h = it->second;
    h();
    return true;
}

// Lets the registered enabler fill in state; answers false, with state untouched, when no enabler
// is registered for id.
bool CommandTarget::enableCommand(int id, CommandState& state) {
    auto it = enablers_.find(id);
    if (it == enablers_.end()) return false;
    it->second(state);
    return true;
}

// --- Document -------------------------------------------------------------------

Document::Document() = default;
// Withdraws the path and role that setPath last noted. The noted copies are used rather than
// path_, because SaveAs changes path_ before setPath runs.
Document::~Document() { fileio::ForgetFileRead(notedPath_, notedRole_); }

// Moves the fileio note from the old path to the new one: the old pair is forgotten first, then
// the path is noted with the role fileRole() gives now.
void Document::setPath(const std::string& path) {
    fileio::ForgetFileRead(notedPath_, notedRole_);
    path_ = path;
    notedPath_ = path;
    notedRole_ = fileRole();
    fileio::NoteFileRead(notedPath_, notedRole_);
    // Unless setTitle fixed a title, the title becomes the file-name part of path, or empty for an
    // empty path.
    if (!titleSet_) title_ = path.empty() ? std::string() : QFileInfo(q(path)).fileName().toStdString();
    // With two or more views each caption gets its 1-based number: three views of "a.txt" show
    // "a.txt:1" to "a.txt:3", while a single view shows just "a.txt".
    for (size_t i = 0; i < views_.size(); ++i)
        views_[i]->SetDocTitle(title_, views_.size() > 1 ? static_cast<int>(i + 1) : 0);
}

void Document::setTitle(const std::string& title) {
    // titleSet_ makes this title stick, so later setPath calls do not replace it with the file
    // name.
    title_ = title;
    titleSet_ = true;
    for (size_t i = 0; i < views_.size(); ++i)
        views_[i]->SetDocTitle(title_, views_.size() > 1 ? static_cast<int>(i + 1) : 0);
}

// A clean document may close. A dirty one asks its manager, whose FlushDoc offers to save; a
// document without a manager closes without asking.
bool Document::CanClose() {
    if (!dirty_) return true;
    return manager_ ? manager_->FlushDoc(*this) : true;
}

// Walks a copy, because a view's OnEvent may attach or detach views and so invalidate iterators
// into views_. Every view except `except` gets the event, and their answers are ignored.
void Document::NotifyViews(int event, long arg, View* except) {
    std::vector<View*> copy = views_;
    for (View* v : copy)
        if (v != except) v->OnEvent(event, arg);
}

// Answers the first view other than except whose OnEvent returns true, or nullptr. Unlike
// NotifyViews, it walks views_ directly rather than a copy.
View* Document::QueryViews(int event, long arg, View* except) {
    for (View* v : views_)
        if (v != except && v->OnEvent(event, arg)) return v;
    return nullptr;
}

void Document::attachView(View* v) { views_.push_back(v); }

// Removes every occurrence of v. When the last view goes, the manager is told; for an auto-delete
// template it later closes and destroys the document.
void Document::detachView(View* v) {
    views_.erase(std::remove(views_.begin(), views_.end(), v), views_.end());
    if (views_.empty() && manager_) manager_->viewGone(*this);
}

// --- View -----------------------------------------------------------------------

View::View(Document& doc, QWidget* parent) : QWidget(parent), doc_(&doc) {
    // Attaches first, so the document's view count includes this view by the time CreateView
    // numbers the captions.
    doc.attachView(this);
    setFocusPolicy(Qt::StrongFocus);
}

// The document must still exist here: DocManager::take deletes the views before it deletes the
// document.
View::~View() { doc_->detachView(this); }

// Closing one of several views loses nothing, so only the last view asks the document, and through
// it perhaps the user.
bool View::CanClose() {
    if (doc_->views().size() > 1) return true;
    return doc_->CanClose();
}

// Captions the enclosing MdiChild if there is one, else the view itself. An index of 0 leaves the
// title bare, while ("a.txt", 2) gives "a.txt:2"; the answer is always true.
bool View::SetDocTitle(const std::string& docTitle, int index) {
    QString t = q(docTitle);
    if (index > 0) t += QStringLiteral(":%1").arg(index);
    if (MdiChild* c = child())
        c->setWindowTitle(t);
    else
        setWindowTitle(t);
    return true;
}

// Walks up the whole parent chain, so a view nested inside other widgets of a sub-window still
// finds it; nullptr when the view is in no MdiChild.
MdiChild* View::child() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* c = qobject_cast<MdiChild*>(w)) return c;
    return nullptr;
}

bool View::event(QEvent* e) {
    // The FocusIn hook runs before QWidget handles the event, which is still passed on.
    if (e->type() == QEvent::FocusIn) FocusIn();
    return QWidget::event(e);
}

// --- TextView -------------------------------------------------------------------

TextView::TextView(Document& doc, QWidget* parent) : View(doc, parent) {
    edit_ = new QPlainTextEdit(this);
    edit_->setObjectName("text");
    edit_->setReadOnly(true);
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The text can be selected by mouse and keyboard but not edited.
    edit_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(edit_);
    // Focus given to the view goes to the edit.
    setFocusProxy(edit_);
    onCommand(CmEditCopy, [this] { Copy(); });
    // Copy is enabled only while there is a selection, which matches Copy's own early return.
    onEnable(CmEditCopy, [this](CommandState& s) { s.enabled = edit_->textCursor().hasSelection(); });
}

void TextView::SetText(const std::string& text) {
    // busy lives until setPlainText returns, since it goes out of scope at the end of the
    // function.
    BusyCursor busy;
    edit_->setPlainText(q(text));
}

std::string TextView::GetText() const { return edit_->toPlainText().toStdString(); }

// Counts text blocks, that is lines; an empty text still counts one block.
int TextView::GetNumLines() const { return edit_->document()->blockCount(); }

// line is 0-based. A number outside the text gives an empty string, the same as an empty line.
std::string TextView::GetLine(int line) const {
    QTextBlock b = edit_->document()->findBlockByNumber(line);
    return b.isValid() ? b.text().toStdString() : std::string();
}

std::string TextView::GetSelectedText() const {
    // Qt marks line ends in selections with U+2029.
    return edit_->textCursor().selectedText().replace(QChar(0x2029), '\n').toStdString();
}

// start becomes the anchor and end the cursor position, so an end before start selects backwards.
void TextView::SetSelection(int start, int end) {
    QTextCursor c = edit_->textCursor();
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    edit_->setTextCursor(c);
}

void TextView::Copy() {
    if (!edit_->textCursor().hasSelection()) return;
    // Goes through GetSelectedText so that the clipboard gets '\n' line ends instead of U+2029.
    QApplication::clipboard()->setText(q(GetSelectedText()));
}

void TextView::SetFont(const QFont& font) { edit_->setFont(font); }

// --- DocManager -----------------------------------------------------------------

DocManager::DocManager() {
    onCommand(CmFileNew, [this] { FileNew(); });
    onCommand(CmFileOpen, [this] { FileOpen(); });
    onCommand(CmFileSave, [this] { FileSave(); });
    onCommand(CmFileSaveAs, [this] { FileSaveAs(); });
    onCommand(CmFileClose, [this] { FileClose(); });
    // Save, Save As and Close are enabled only while the frame has an active view of some
    // document. New and Open get no enabler here.
    auto needDoc = [this](CommandState& s) { s.enabled = current() != nullptr; };
    onEnable(CmFileSave, needDoc);
    onEnable(CmFileSaveAs, needDoc);
    onEnable(CmFileClose, needDoc);
}

// Destroys every document, and with it its views' windows, without asking to save.
DocManager::~DocManager() { DestroyAll(); }

QWidget* DocManager::window() const { return frame_; }

DocTemplate& DocManager::addTemplate(std::unique_ptr<DocTemplate> t) {
    templates_.push_back(std::move(t));
    // The reference stays valid as the list grows, because a unique_ptr's target does not move
    // when the vector reallocates.
    return *templates_.back();
}

// The current document is the one behind the frame's active view. With no frame or no active view
// there is none.
Document* DocManager::current() const {
    if (frame_)
        if (View* v = frame_->activeView()) return &v->GetDocument();
    return nullptr;
}

// In /home/u, "docs/../a.txt" becomes "/home/u/docs/../a.txt", which weakly_canonical turns into
// "/home/u/a.txt", resolving links in the part that exists. If absolute fails, the path is kept as
// typed; if weakly_canonical fails, its lexical normal form is used.
std::string DocManager::CanonicalPath(const std::string& path) {
    if (path.empty()) return std::string();
    // On the bytes of the name (a name need not be valid text): the real path
    // of what exists, the rest of the path as written, cleaned.
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    if (ec) return path;
    std::filesystem::path c = std::filesystem::weakly_canonical(p, ec);
    return (ec ? p.lexically_normal() : c).string();
}

Document* DocManager::FindByPath(const std::string& path) const {
    // Compares fileio identities first, and only for documents that have a path and a recorded
    // identity; when nothing matches, or path is no file, documents are compared by name.
    const fileio::FileIdentity file = fileio::IdentityOf(path);
    if (file.IsFile())
        for (const auto& d : documents_)
            if (!d->path().empty() && d->file_ && *d->file_ == file) return d.get();
    return FindByName(path);
}

Document* DocManager::FindByName(const std::string& path) const {
    // An empty path matches nothing, and documents without a path are skipped, so two unsaved
    // documents never match each other.
    std::string c = CanonicalPath(path);
    if (c.empty()) return nullptr;
    for (const auto& d : documents_)
        if (!d->path().empty() && CanonicalPath(d->path()) == c) return d.get();
    return nullptr;
}

int DocManager::PostDocError(Document& doc, int stringId, Buttons buttons) {
    // A fixed message replaces a missing string resource. A box with only OK gets no icon, and any
    // other button set gets a question icon; the chosen button is answered.
    std::string text = HasString(stringId) ? GetString(stringId) : "Error: Message not found";
    Icon icon = buttons == Buttons::Ok ? Icon::None : Icon::Question;
    return MessageBox(window(), text, doc.title(), icon, buttons);
}

// Offers at most the first 40 visible templates as filters and preselects the one chosen last, or
// the first one. The extension, folder and overwrite prompt come from that preselected template.
// The filter the user ends on, clamped to the list, picks the template; an empty answer means
// cancelled or refused.
std::string DocManager::ChooseFile(bool save, const std::string& start, DocTemplate** chosen, const Document* saving) {
    FileDialogSpec spec;
    spec.save = save;
    spec.overwritePrompt = false;
    std::vector<DocTemplate*> visible;
    for (const auto& t : templates_)
        if (!t->hidden() && visible.size() < 40) visible.push_back(t.get());
    if (visible.empty()) return std::string();
    int pre = 0;
    for (size_t i = 0; i < visible.size(); ++i) {
        spec.filters.push_back({visible[i]->description, visible[i]->filter});
        if (visible[i] == lastTemplate_) pre = static_cast<int>(i);
    }
    spec.filterIndex = pre;
    spec.defaultExt = visible[pre]->defaultExt;
    spec.directory = visible[pre]->directory;
    spec.fileName = start;
    spec.overwritePrompt = save && (visible[pre]->flags & dtOverwritePrompt);
    if (!ui().fileDialog(window(), spec) || spec.fileName.empty()) return std::string();
    int idx = std::clamp(spec.filterIndex, 0, static_cast<int>(visible.size()) - 1);
    DocTemplate* t = visible[idx];
    if (save) {
        // By name: another name of an open document's file is refused by
        // the record (SaveAs), which names the file and what it is.
        Document* other = FindByName(spec.fileName);
        // When saving, a name already open in another document is refused, while the document
        // being saved may keep its own name. Without `saving`, the current document is used.
        const Document* cur = saving ? saving : current();
        if (other && other != cur) {
            PostDocError(*other, IdsDuplicateName);
            return std::string();
        }
    }
    lastTemplate_ = t;
    // With dtUpdateDir the template remembers the chosen file's folder for the next dialog.
    if (t->flags & dtUpdateDir) t->directory = QFileInfo(q(spec.fileName)).absolutePath().toStdString();
    if (chosen) *chosen = t;
    return spec.fileName;
}

// The document joins documents_ before InitDoc, so take() can remove it after any failure, and its
// path is set before InitDoc and Open so both see it. A cancelled InitDoc fails silently, while a
// failed Open shows no box here.
Document* DocManager::CreateDoc(DocTemplate& t, const std::string& path) {
    if (!t.createDocument) return nullptr;
    std::unique_ptr<Document> owned = t.createDocument();
    if (!owned) return nullptr;
    Document& doc = *owned;
    doc.template_ = &t;
    doc.manager_ = this;
    documents_.push_back(std::move(owned));
    if (!path.empty()) doc.setPath(path);
    if (!doc.InitDoc()) {
        if (!doc.initCancelled()) PostDocError(doc, IdsUnableOpen);
        take(doc);
        return nullptr;
    }
    if (!path.empty()) {
        // A dtReadWrite template opens with ofRead|ofWrite; any other opens with ofRead only.
        int mode = ofRead | ((t.flags & dtReadWrite) ? ofWrite : 0);
        if (!doc.Open(mode)) {
            take(doc);
            return nullptr;
        }
        // The identity is recorded only after Open succeeds; this is the identity CommitDoc later
        // compares.
        doc.file_ = std::make_unique<fileio::FileIdentity>(fileio::IdentityOf(path));
        addRecent(path);
    }
    if (onDocumentAnnounced) onDocumentAnnounced(doc);
    if (!(t.flags & dtNoAutoView) && t.createView) {
        // A failed first view destroys the document only for auto-delete templates; otherwise the
        // document stays open with no view.
        if (!CreateView(doc, &t) && (t.flags & dtAutoDelete)) {
            doc.Close();
            take(doc);
            return nullptr;
        }
    }
    return &doc;
}

View* DocManager::CreateView(Document& doc, DocTemplate* t) {
    if (!t) t = doc.docTemplate();
    if (!t || !t->createView) return nullptr;
    View* v = t->createView(doc);
    if (!v) return nullptr;
    if (frame_) frame_->addView(v);
    // All captions are renumbered because the view count changed: going from one view to two turns
    // "a.txt" into "a.txt:1" and "a.txt:2".
    int n = static_cast<int>(doc.views().size());
    for (int i = 0; i < n; ++i) doc.views()[i]->SetDocTitle(doc.title(), n > 1 ? i + 1 : 0);
    return v;
}

// Uses the first visible template, or answers nullptr when every template is hidden.
Document* DocManager::FileNew() {
    for (const auto& t : templates_)
        if (!t->hidden()) return CreateDoc(*t, std::string());
    return nullptr;
}

Document* DocManager::OpenPath(const std::string& path) {
    // An open file is raised in its first view's sub-window instead of being opened twice; a
    // document with no view is just returned.
    if (Document* open = FindByPath(path)) {
        if (!open->views().empty()) {
            if (MdiChild* c = open->views().front()->child()) {
                c->showNormal();
                c->raise();
                if (c->mdiArea()) c->mdiArea()->setActiveSubWindow(c);
            }
        }
        return open;
    }
    // Falls back to the first visible template when no filter matches the name.
    DocTemplate* chosen = MatchTemplate(path);
    if (!chosen)
        for (const auto& t : templates_)
            if (!t->hidden()) {
                chosen = t.get();
                break;
            }
    return chosen ? CreateDoc(*chosen, path) : nullptr;
}

DocTemplate* DocManager::MatchTemplate(const std::string& path) const {
    QString name = QFileInfo(q(path)).fileName();
    for (const auto& t : templates_) {
        if (t->hidden()) continue;
        // Each filter is split on spaces and semicolons into wildcards, matched against the file
        // name alone, ignoring case; "*.txt;*.log" matches "Notes.TXT".
        for (const QString& pat : q(t->filter).split(QRegularExpression("[ ;]"), Qt::SkipEmptyParts)) {
            QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pat),
                                  QRegularExpression::CaseInsensitiveOption);
            if (re.match(name).hasMatch()) return t.get();
        }
    }
    return nullptr;
}

Document* DocManager::FileOpen() {
    DocTemplate* t = nullptr;
    std::string path = ChooseFile(false, std::string(), &t);
    if (path.empty() || !t) return nullptr;
    // A file already open goes through OpenPath with the document's own path, which raises its
    // window.
    if (Document* open = FindByPath(path)) return OpenPath(open->path());
    return CreateDoc(*t, path);
}

// The Save, Save As and Close commands act on the current document and answer false when there is
// none.
bool DocManager::FileSave() {
    Document* d = current();
    return d ? Save(*d) : false;
}

bool DocManager::FileSaveAs() {
    Document* d = current();
    return d ? SaveAs(*d) : false;
}

bool DocManager::FileClose() {
    Document* d = current();
    return d ? CloseDoc(*d) : false;
}

bool DocManager::CommitDoc(Document& doc, bool force) {
    // own lives for the whole call, which lets the document's own noted file pass the clash check.
    const fileio::ReplacingNotedFile own(doc.notedPath_, doc.notedRole_);
    const fileio::FileIdentity now = fileio::IdentityOf(doc.path_);
    // A file the record refuses is refused by the write, without a
    // question first.
    if (doc.path_ == doc.notedPath_ && doc.file_ && doc.file_->known && now.IsFile() && !(now == *doc.file_) &&
        fileio::RecordClash(doc.path_).ok() && AskSaveOverOther(doc) != IDYES)
        return false;
    // The file judged (the document's own, or the one the user agreed to)
    // is the one written.
    std::optional<fileio::ExpectedSaveTarget> target;
    // The identity is taken before writing; afterwards the document remembers the identity of the
    // file actually written.
    if (now.known) target.emplace(doc.path_, now);
    if (!doc.Commit(force)) return false;
    if (target && target->Written().known) doc.file_ = std::make_unique<fileio::FileIdentity>(target->Written());
    return true;
}

int DocManager::AskSaveOverOther(Document& doc) {
    const std::string& path = doc.path_;
    // When the name now resolves elsewhere, the box names that path; otherwise it says another
    // file sits at the name. The answer is IDYES or IDNO.
    const std::string reached = fileio::ResolveSaveTarget(path);
    const bool linked = !reached.empty() && reached != path;
    const std::string text = path + " is no longer the file this document was read from or last saved as: " +
                             (linked ? "the name now leads to " + reached +
                                           ", another file.\n\nSave the document into " + reached + "?"
                                     : std::string("another file was put at that name.\n\nSave the document over it?"));
    return MessageBox(doc.manager_ ? doc.manager_->window() : nullptr, text, doc.title(), Icon::Warning,
                      Buttons::YesNo);
}

bool DocManager::Save(Document& doc) {
    // An unsaved document goes to SaveAs. A clean one is not written: the user is told it has not
    // changed, and true is answered.
    if (doc.path().empty()) return SaveAs(doc);
    if (!doc.isDirty()) {
        PostDocError(doc, IdsNotChanged);
        return true;
    }
    return CommitDoc(doc, false);
}

bool DocManager::SaveAs(Document& doc) {
    DocTemplate* t = nullptr;
    // A document never saved is offered its title as the file name (with
    // the template's extension); a saved one its path.
    std::string start = doc.path();
    // The title "Report 1" with extension "txt" offers "Report 1.txt". Slashes become underscores
    // so that the title cannot name a folder, and a title holding a dot gets no extension.
    if (start.empty()) {
        start = doc.title();
        for (char& c : start)
            if (c == '/' || c == '\\') c = '_';
        const DocTemplate* dt = doc.docTemplate();
        if (!start.empty() && dt && !dt->defaultExt.empty() && start.find('.') == std::string::npos)
            start += "." + dt->defaultExt;
    }
    std::string path = ChooseFile(true, start, &t, &doc);
    if (path.empty()) return false;
    // A file the program reads or has open (the settings file, a database,
    // another document) is refused before anything is written; the
    // document's own file may be chosen again.
    {
        const fileio::ReplacingNotedFile own(doc.notedPath_, doc.notedRole_);
        if (const fileio::WriteResult clash = fileio::RecordClash(path); !clash.ok()) {
            MessageBox(window(),
                       fileio::SaveFailureText("The document cannot be saved as " + path + ".", clash.message),
                       doc.title(), Icon::Warning);
            return false;
        }
    }
    // The template of the filter the user chose replaces the document's own before the commit.
    if (t && t != doc.docTemplate()) doc.setTemplate(t);
    // The document writes to the new path, but its title and the captions
    // take the new name only once the file is written: a failed save (its
    // box up, or after it) leaves them naming the file the document is.
    // The record holds the old name until then, and the new one after.
    const std::string old = doc.path();
    doc.path_ = path;
    if (!CommitDoc(doc, true)) {
        // On failure path_ goes back, which leaves the title, captions and note on the old name.
        doc.path_ = old;
        return false;
    }
    // Only now does setPath move the note and the captions to the new name.
    doc.setPath(path);
    addRecent(path);
    if (onDocumentAnnounced) onDocumentAnnounced(doc);
    return true;
}

int DocManager::AskSave(Document& doc) { return PostDocError(doc, IdsSaveChanges, Buttons::YesNoCancel); }

// Yes saves, and the loop's next check finds the document clean and answers true. A failed save,
// or a document still dirty after Save, answers false. No reverts without asking again, and Cancel
// keeps the document open.
bool DocManager::FlushDoc(Document& doc) {
    for (;;) {
        if (!doc.isDirty()) return true;
        int answer = AskSave(doc);
        if (answer == IDCANCEL) return false;
        if (answer == IDNO) return doc.Revert(false);
        if (!Save(doc) || doc.isDirty()) return false;
    }
}

bool DocManager::CloseDoc(Document& doc, bool force) {
    // force skips CanClose and so the save question. A document whose Close fails stays open, and
    // an error box is shown.
    if (!force && !doc.CanClose()) return false;
    if (!doc.Close()) {
        PostDocError(doc, IdsUnableClose);
        return false;
    }
    take(doc);
    return true;
}

// Asks each document in turn, from a snapshot of the pointers, and stops at the first refusal,
// such as a Cancel; nothing is closed here.
bool DocManager::CloseAllRound() {
    std::vector<Document*> docs;
    for (const auto& d : documents_) docs.push_back(d.get());
    for (Document* d : docs)
        if (!d->CanClose()) return false;
    return true;
}

void DocManager::DestroyAll() {
    while (!documents_.empty()) take(*documents_.back());
}

// Answers nullptr in both paths.
std::unique_ptr<Document> DocManager::take(Document& doc) {
    std::unique_ptr<Document> owned;
    auto it = std::find_if(documents_.begin(), documents_.end(), [&](const auto& p) { return p.get() == &doc; });
    if (it == documents_.end()) return nullptr;
    owned = std::move(*it);
    documents_.erase(it);
    // Close the windows of its views; the views detach themselves.
    std::vector<View*> views = doc.views();
    // manager_ is cleared before the views go, so their detachView calls do not reach viewGone and
    // queue another take.
    doc.manager_ = nullptr;
    for (View* v : views) {
        // Deleting the MdiChild deletes the view inside it as its child; a bare view is deleted
        // directly. The document is destroyed last.
        if (MdiChild* c = v->child())
            delete c;
        else
            delete v;
    }
    owned.reset();
    return nullptr;
}

void DocManager::viewGone(Document& doc) {
    // Acts only for auto-delete templates.
    if (!(doc.docTemplate() && (doc.docTemplate()->flags & dtAutoDelete))) return;
    Document* d = &doc;
    // Not while the view is still being destroyed.
    QMetaObject::invokeMethod(
        qApp,
        [this, d] {
            auto it = std::find_if(documents_.begin(), documents_.end(), [&](const auto& p) { return p.get() == d; });
            if (it != documents_.end() && d->views().empty()) {
                d->Close();
                take(*d);
            }
        },
        Qt::QueuedConnection);
}

void DocManager::setRecentFiles(std::vector<std::string> files) {
    recent_ = std::move(files);
    // Keeps only the first recentLimit_ entries.
    if (static_cast<int>(recent_.size()) > recentLimit_) recent_.resize(recentLimit_);
}

void DocManager::addRecent(const std::string& path) {
    std::string c = CanonicalPath(path);
    // Another spelling of the same file is removed first, so the file moves to the front instead
    // of being listed twice. With a limit of 4 and a full list, the last entry drops off.
    recent_.erase(
        std::remove_if(recent_.begin(), recent_.end(), [&](const std::string& p) { return CanonicalPath(p) == c; }),
        recent_.end());
    // Absolute, so that the entry still names the file when the program
    // starts in another folder.
    std::error_code ec;
    const std::string absolute = path.empty() ? path : std::filesystem::absolute(path, ec).string();
    // If absolute fails, the path is stored as given.
    recent_.insert(recent_.begin(), ec ? path : absolute);
    if (static_cast<int>(recent_.size()) > recentLimit_) recent_.resize(recentLimit_);
    if (onRecentChanged) onRecentChanged(recent_);
}

void DocManager::removeRecent(const std::string& path) {
    std::string c = CanonicalPath(path);
    // Removes every entry naming the same canonical file. Listeners are told even when nothing was
    // removed.
    recent_.erase(
        std::remove_if(recent_.begin(), recent_.end(), [&](const std::string& p) { return CanonicalPath(p) == c; }),
        recent_.end());
    if (onRecentChanged) onRecentChanged(recent_);
}

}  // namespace appkit
