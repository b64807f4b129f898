// The walk's check of the notes beside the boxes (slider_walk.h), over a
// dialog of one box of one decimal from 0.0 to 10.0 holding a stored rate,
// written in the ways dialogs write stored values.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "aktesting.h"
#include "aktext.h"
#include "appkit.h"
#include "slider_walk.h"
#include "tessslider.h"

using namespace appkit;
using slider_walk::WalkedDialog;

namespace {

constexpr int kEdit = 101, kScroll = 102;

enum class Writes {
    Stored,      // the text, standing for the stored rate
    TextOnly,    // the text alone: the box knows nothing of the rate it rounds
    RoundsOnOk,  // stands for the rate, but OK stores the rate as shown
    PlainBox,    // no slider: a plain edit whose refusal OK ignores ("abc" stores 0)
    // A rate the dialog proposes (4.05, not the record's), which OK with no
    // edit stores: written standing for it as if stored, as its text alone,
    // or as a worked figure.
    ProposedAsStored,
    ProposedAsShown,
    ProposedWorked
};

constexpr float kProposed = 4.05f;

class RateDialog : public Dialog {
public:
    RateDialog(float& rate, Writes writes) : Dialog(nullptr, 500, "Rate") {
        addEdit(kEdit);
        addScroll(kScroll);
        addOkCancelHelp();
        const std::string text = cfmt("%.1f", static_cast<double>(rate));
        if (writes == Writes::PlainBox) {
            setText(kEdit, text);
            on(IdOk, Event::Clicked, [this, &rate] {
                double typed = 0.0;  // left 0 when the text is refused
                SliderReadText(this->text(kEdit), typed);
                rate = static_cast<float>(typed);
                EndDialog(IdOk);
            });
            return;
        }
        auto* box = new TessSlider(this, kEdit, kScroll, 0.0, 10.0, 0.0, 0.1, 1);
        const bool proposes = writes == Writes::ProposedAsStored || writes == Writes::ProposedAsShown ||
                              writes == Writes::ProposedWorked;
        // Over the record as restored (2.5) the dialog proposes 4.05; over
        // a rate the walk typed, that rate.
        const double proposal = rate == 2.5f ? kProposed : rate;
        const std::string proposed = cfmt("%.1f", proposal);
        if (writes == Writes::TextOnly)
            box->SetText(text);
        else if (writes == Writes::ProposedAsShown)
            box->SetText(proposed);
        else if (writes == Writes::ProposedAsStored)
            box->SetText(proposed, proposal);
        else if (writes == Writes::ProposedWorked)
            box->ShowWorked(proposed, proposal, "proposed for it");
        else
            box->SetText(text, rate);
        on(IdOk, Event::Clicked, [this, box, &rate, writes, proposes] {
            if (!TessSliderFocusOk(this)) return;
            if (proposes)
                rate = static_cast<float>(box->TypedValue());
            else if (writes == Writes::RoundsOnOk)
                rate = static_cast<float>(std::round(box->TypedValue() * 10.0) / 10.0);
            else if (!box->Untouched())
                rate = static_cast<float>(box->TypedValue());
            EndDialog(IdOk);
        });
    }
};

struct Case {
    const char* name;
    Writes writes;
    float stored;                    // the record's rate as the walk restores it
    float planted;                   // planted over it; 0: no plant
    bool worked;                     // the box is listed as showing a worked figure
    std::vector<std::string> found;  // each a part of one line the walk answers
    bool proposes = false;           // OK with no edit stores a figure the dialog proposes
};

std::vector<std::string> Walk(const Case& c) {
    auto rate = std::make_shared<float>(c.stored);
    WalkedDialog d;
    d.name = "Rate";
    d.open = [rate, c] { return std::make_unique<RateDialog>(*rate, c.writes); };
    d.units = [](bool) {};
    d.bytes = [rate] { return std::string(reinterpret_cast<const char*>(rate.get()), sizeof(float)); };
    d.restore = [rate, c] { *rate = c.stored; };
    if (c.planted != 0) d.plantUntypable = [rate, c] { *rate = c.planted; };
    if (c.worked) d.worked = {{kEdit, "a figure worked out"}};
    if (c.proposes) d.proposes = "the rate proposed for it";
    appkit::testing::ScriptedUi ui;
    return slider_walk::WalkDialog(d);
}

const std::string kNoNote = "box 101 showing \"4.1\": it keeps another value, with no note";

TEST(SliderWalkNotes, EveryBoxKeepingAnUntypableStoredValueSaysSo) {
    const Case cases[] = {
        {"a box handed its stored values", Writes::Stored, 2.5f, 4.05f, false, {}},
        {"a stored value past the label's end, handed over", Writes::Stored, 2.5f, 12.0f, false, {}},
        {"more decimals than shown, written as text alone",
         Writes::TextOnly,
         2.5f,
         4.05f,
         false,
         {"Rate, metric, planted, " + kNoNote + " (its text typed back is stored as another value)",
          "Rate, imperial, planted, " + kNoNote}},
        {"past the label's end, written as text alone",
         Writes::TextOnly,
         2.5f,
         12.0f,
         false,
         {"Rate, metric, planted, box 101 showing \"12.0\": it keeps another value, with no note (its text typed "
          "back is refused)",
          "Rate, imperial, planted, box 101 showing \"12.0\""}},
        {"the record's own value, written as text alone",
         Writes::TextOnly,
         4.05f,
         0.0f,
         false,
         {"Rate, metric, " + kNoNote, "Rate, imperial, " + kNoNote}},
        {"a listed worked figure is passed by", Writes::TextOnly, 4.05f, 0.0f, true, {}},
        {"a plant the box can show finds nothing to check",
         Writes::Stored,
         2.5f,
         7.5f,
         false,
         {"Rate, metric, planted: no box holds a planted value it cannot show",
          "Rate, imperial, planted: no box holds a planted value it cannot show"}},
        {"a note over a value OK does not keep",
         Writes::RoundsOnOk,
         2.5f,
         4.05f,
         false,
         {"Rate, metric, planted: OK with no edit changed the record",
          "Rate, metric, planted, box 101 showing \"4.1\": it says keeps 4.05, which cannot be typed here, yet its "
          "text typed back keeps every byte",
          "Rate, imperial, planted: OK with no edit changed the record"}},
        // A proposed figure: "keeps" only of a stored one; shown as it is
        // stored, or noted as what it is, it passes.
        {"a proposed figure said to be kept",
         Writes::ProposedAsStored,
         2.5f,
         0.0f,
         false,
         {"Rate, metric, box 101 showing \"4.1\": it says keeps 4.05, which cannot be typed here, yet the figure is "
          "not stored: OK with no edit changes the record",
          "Rate, imperial, box 101 showing \"4.1\": it says keeps 4.05"},
         true},
        {"a proposed figure shown as OK stores it", Writes::ProposedAsShown, 2.5f, 0.0f, false, {}, true},
        {"a proposed figure noted as what it is", Writes::ProposedWorked, 2.5f, 0.0f, false, {}, true},
        // A slider turned into a plain box whose OK stores 0 for "abc": the
        // walk has no box to type into, and says so of the plain one.
        {"a plain box, no slider's",
         Writes::PlainBox,
         2.5f,
         0.0f,
         false,
         {"Rate, metric, box 101: a plain edit, no slider's", "Rate, metric: no numeric box to walk",
          "Rate, imperial, box 101: a plain edit, no slider's"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> found = Walk(c);
        std::string all;
        for (const std::string& f : found) all += f + "\n";
        for (const std::string& want : c.found) {
            bool seen = false;
            for (const std::string& f : found) seen = seen || f.find(want) != std::string::npos;
            EXPECT_TRUE(seen) << "wanted: " << want << "\nfound:\n" << all;
        }
        if (c.found.empty()) {
            EXPECT_TRUE(found.empty()) << all;
        }
    }
}

}  // namespace
