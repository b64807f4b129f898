// The mortality (kind 6), snag (kind 7) and coarse woody debris (kind 11)
// views with their dialogs: SnagCoefDialog 10230 (snag fall coefficients),
// CWDModelDialog 13020 (debris decay rates) and CWDDialog 13000 (the debris
// table's form). The views write dead_wood_model.h's texts and plot through
// the plotting client (plot_seam.h); they are made through
// RegisterWinGrovaViews(). The dialogs work on copies and write the record
// (or the program's debris options) on OK only.
#pragma once

#include <memory>

#include "akdialog.h"
#include "dead_wood_model.h"
#include "text_view.h"

class TessSlider;

enum : int {
    CmSnagSpecs = 415,
    CmCwdSpecs = 419,
};

// Control ids.
enum : int {
    IdSnagB0 = 2401,  // ... 2404 = b3
    IdSnagProbability = 2410,
    IdSnagYearsDead = 2411,
    IdSnagDbh = 2412,
    IdSnagCompute = 2413,
    IdSnagSpecies = 2407,
    IdSnagThinned = 2408,
    IdSnagDefaults = 2409,
    IdCwdK = 13028,
    IdCwdDefaults = 13027,
    IdCwdOldVolume = 13029,
    IdCwdTime = 13021,
    IdCwdNewVolume = 13022,
    IdCwdCompute = 13023,
    IdCwdSpecies = 13030,
    IdCwdPeriodic = 13004,
    IdCwdCumulative = 13005,
    IdCwdTrees = 13006,
    IdCwdVolume = 13007,
    IdCwdAll = 13008,
    IdCwdWindow = 13002,
    IdCwdFrom = 13011,
    IdCwdFromScroll = 13009,
    IdCwdTo = 13010,
    IdCwdToScroll = 13001,
    IdCwdExplain = 13003,
};

// 10230 "Snag Specifications" (help 30457).
class SnagCoefDialog : public appkit::Dialog {
public:
    SnagCoefDialog(QWidget* parent, Document_Output_Tables& rec, bool metric);

private:
    void Show();
    // Reads the shown species' coefficients; false (nothing stored) when
    // one is refused.
    bool ReadShown();
    void Example();
    Document_Output_Tables& rec_;
    bool metric_;
    float coefs_[MAX_SPECIES][4] = {};
    int shown_ = 0;
    TessSlider* boxes_[4] = {};  // b0 to b3
    TessSlider* years_ = nullptr;
    TessSlider* dbh_ = nullptr;
};

// 13020 "CWD Volume Decay Function" (help 30550).
class CWDModelDialog : public appkit::Dialog {
public:
    CWDModelDialog(QWidget* parent, Document_Output_Tables& rec, bool metric);

private:
    void Show();
    // Reads the shown species' rate; false (nothing stored) when refused.
    bool ReadShown();
    void Example();
    Document_Output_Tables& rec_;
    bool metric_;
    float k_[MAX_SPECIES] = {};
    int shown_ = 0;
    TessSlider* rate_ = nullptr;
    TessSlider* old_ = nullptr;
    TessSlider* time_ = nullptr;
};

// 13000 "Coarse Woody Debris Table Options" (help 30552) over the program's
// debris options; `maximum` is the last row's age (at least 1).
class CWDDialog : public appkit::Dialog {
public:
    CWDDialog(QWidget* parent, int maximum, int32_t* from, int32_t* to, int32_t* mode, uint8_t* trees);
    ~CWDDialog() override;

private:
    void Refresh();
    void Explain();
    void Pick(int on, std::initializer_list<int> off);
    std::unique_ptr<TessSlider> fromSlider_, toSlider_;
    int32_t *from_, *to_, *mode_;
    uint8_t* trees_;
    long savedFrom_ = 0, savedTo_ = 1;
    int maximum_;
};

class TMortView : public WinGrovaView {
    Q_OBJECT
public:
    explicit TMortView(WinGrovaDocument& doc);
    std::string ViewName() const override { return "Mortality Table"; }
    void WriteTable(std::ostream& out, Document_Output_Tables* rec, const char* delimiter, const char* lineEnd,
                    bool withTitle) override;
    void CmPlotTable();
};

class TSnagView : public WinGrovaView {
    Q_OBJECT
public:
    explicit TSnagView(WinGrovaDocument& doc);
    std::string ViewName() const override { return "Snag Table"; }
    void WriteTable(std::ostream& out, Document_Output_Tables* rec, const char* delimiter, const char* lineEnd,
                    bool withTitle) override;
    bool EditViewParameters(bool onOpen) override;
    std::vector<ViewMenuItem> EditMenuItems() const override { return {{CmSnagSpecs, "Sna&g...\tCtrl+E"}}; }
    void CmPlotTable();
};

class TCWDView : public WinGrovaView {
    Q_OBJECT
public:
    explicit TCWDView(WinGrovaDocument& doc);
    std::string ViewName() const override { return "CWD Table"; }
    void WriteTable(std::ostream& out, Document_Output_Tables* rec, const char* delimiter, const char* lineEnd,
                    bool withTitle) override;
    bool EditViewParameters(bool onOpen) override;
    std::vector<ViewMenuItem> EditMenuItems() const override { return {{CmCwdSpecs, "C&WD...\tCtrl+E"}}; }
    void CmPlotTable();
    const DebrisTableOptions& options() const { return options_; }

private:
    void TakeOptions();
    DebrisTableOptions options_;
    std::unique_ptr<DebrisBuffer> buffer_;
};
