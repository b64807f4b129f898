// The output view of a batch document: a read-only, fixed-pitch text view
// of the document's output file, with the commands that edit the settings
// (wizard pages, coefficient dialogs) and start a run.
//
// TBGrovaView is the base (events 10001-10007, caption, help); TCustomView
// (kind 14) copies the output file into the view (CopyOutputForView).
#pragma once

#include <QFont>
#include <vector>
#include <ostream>
#include <string>

#include "akdoc.h"
#include "akprint.h"
#include "bgrova_doc.h"

// Commands of the output view.
enum : int {
    CmBatchRun = 18100,
    CmInputFile = 18001,
    CmInputSpecies = 18002,
    CmInputVariables = 18003,
    CmInputThinning = 18875,
    CmInputFertiliser = 18873,
    CmInputRetention = 18876,
    CmOutputFile = 18007,
    CmOutputFormat = 18004,
    CmOutputValues = 18005,
    CmTableSpecs = 9070,
    CmFormatCustom = 18006,
    CmSiMappings = 18008,
    CmVolumeMappings = 18009,
    CmSnagCoefs = 18010,
    CmCwdCoefs = 18011,
    CmFind = 24351,
    CmReplace = 24352,
    CmFindNext = 24353,
    CmViewHelp = 112,
};

// The wizard page each settings command opens.
int WizardPageOfCommand(int command);

class TBGrovaView : public appkit::TextView {
    Q_OBJECT
public:
    TBGrovaView(TBGrovaDocument& doc, int kind, int helpContext);

    TBGrovaDocument& Doc() const { return doc_; }
    int kind() const { return kind_; }
    int helpContext() const { return helpContext_; }

    std::string ViewName() const override { return "Base BatchGROVA View"; }
    bool CanClose() override;
    // The caption: the document's title, " : " and the output file.
    bool SetDocTitle(const std::string& title, int index) override;
    bool OnEvent(int event, long arg) override;

    // Shows the output the document's last run wrote (TBGrovaDocument::OutputToShow),
    // or nothing; false when it exists but cannot be read.
    bool FillText();
    virtual bool WriteTable(std::ostream& out, Document_Output_Tables* record, BatchRcd* settings, int arg,
                            const char* lineEnd, bool withTitle) = 0;

protected:
    void setHelpContext(int context) { helpContext_ = context; }

private:
    void BindCommands();
    void Find(bool again);

    TBGrovaDocument& doc_;
    int kind_;
    int helpContext_;
    std::string findText_;
};

class TCustomView : public TBGrovaView {
    Q_OBJECT
public:
    explicit TCustomView(TBGrovaDocument& doc);
    std::string ViewName() const override { return "Custom Columns Table"; }
    bool WriteTable(std::ostream& out, Document_Output_Tables* record, BatchRcd* settings, int arg, const char* lineEnd,
                    bool withTitle) override;
};

// The print-out of a view's text (as shown, UTF-8): fixed-pitch lines on pages with margins
// of 0.75 inch, the title and page number at the top.
class BatchTextPrintout : public appkit::Printout {
public:
    // `title`: the document's title (the file's name as the system gives
    // it, UTF-8, as the caption shows it).
    BatchTextPrintout(std::string title, std::string text, QFont font);
    // The heading each page shows at its top left.
    QString Heading() const;
    bool HasPage(int page) override;
    void PrintPage(int page, QPainter& painter, const QRect& pageRect, int dpi) override;

private:
    std::vector<std::string> lines_;
    QFont font_;
    int perPage_ = 0;
};

// The display font of the program (set by the application, else the
// system's fixed-pitch font).
QFont BatchViewFont();
void SetBatchViewFont(const QFont& font);
