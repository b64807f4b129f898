// The fertiliser dialogs' logic, free of Qt: the custom response steps of a
// species (age and percent response, up to 9) and the stand's fertiliser
// applications (start age and effectiveness, up to 5, with a cost and a
// labour figure each) as StepColumns, the rules of adding, editing and
// deleting them, the record writes of the dialogs' OK, and the cost and
// labour dialog's display and write-back.
//
// The dialogs keep their values as the texts of their columns and write
// the record from those texts, so a value goes through "%.1f" (ages,
// responses) or "%.0f" (effectiveness) once it has been shown.
#pragma once

#include <string>
#include <vector>

#include "akcolumns.h"
#include "econ_records.h"
#include "inrcd.h"

namespace treatments {

// floor(x x 10 + 0.5) x 0.1: step ages are kept to tenths.
double RoundTenth(double x);

// --- custom fertiliser response (one mix of a species) --------------------

inline constexpr int kMaxResponseSteps = MAX_FERT_RESPONSE_ROWS;  // 9

// Lines of a response column: "%.1f" age, "%.1f" response in percent.
std::vector<std::string> ResponseTexts(double age, double responsePct);
// Fills the columns from the mix (count held to 0..9; response x 100); each
// column keeps its step's age and response as stored (its extras), which
// the texts show to one decimal.
void FillResponseColumns(appkit::StepColumns& cols, const FertResponseMix& mix);
// The mix from the columns: the count, and each step's age and response as
// held by a column not edited since it was filled (its two extras), else
// from its texts, age (line 0) and response (line 1 x 0.01). An edited
// column must drop its extras. Nothing else of the mix is touched.
void WriteResponseMix(FertResponseMix& mix, const appkit::StepColumns& cols);
// Copies the count and each step's response and age (nothing else).
void CopyResponseSteps(FertResponseMix& to, const FertResponseMix& from);

// Button rules of the custom response editor.
bool ResponseCanAdd(int count);
bool ResponseCanDelete(int count, int selected);
// An interior step's age is fixed when it is edited.
bool ResponseEditFixesAge(int count, int selected);
// The age the add form starts from: the selected column's when its index
// is 1 or more, else 0.
double ResponseAddStartAge(const appkit::StepColumns& cols);

// --- fertiliser applications ----------------------------------------------

inline constexpr int kMaxApplications = MAX_FERT_APPLICATIONS;  // 5
inline constexpr float kDefaultEffectiveness = 80.0f;
inline constexpr float kDefaultFertLabour = 0.1f;  // person-days per hectare

// Default start age by the stand's first species code (compared without
// case on its first characters): "FDC" 55; "HWC", "HM", "BA" 0; else 25.
float FertDefaultStartAge(const char* code, size_t size);
// Two applications must lie more than 9 years apart: x conflicts with v
// when v - 9 <= x <= v + 9.
bool FertAgesConflict(double x, double v);
// The first column (other than `except`) whose start age conflicts with x,
// else -1.
int FertConflictingColumn(const appkit::StepColumns& cols, double x, int except = -1);
// Lines of an application column: the start age with one decimal at
// least, the effectiveness with none at least, each with as many more as
// the figure holds (appkit::FloatFigure: a stored 52.55 reads "52.55", not
// "52.5"; 80.55 "80.55", not "81").
std::vector<std::string> ApplicationTexts(double age, double effectiveness);
// Fills the columns from the record (count held to 0..5), each column
// carrying {cost, labour} from the caller's arrays and the application's
// start, end and effectiveness as stored (ApplicationCarried).
void FillApplicationColumns(appkit::StepColumns& cols, const InRcd& rec, const float costs[5], const float labour[5]);
// A column's carried figures: cost, labour, then start, end and
// effectiveness at full precision (the texts show them rounded).
std::vector<double> ApplicationCarried(double cost, double labour, double start, double end, double effectiveness);
// The start and effectiveness a column carries (its texts' numbers for a
// column that carries none).
double ApplicationStart(const appkit::StepColumns& cols, int col);
double ApplicationEffect(const appkit::StepColumns& cols, int col);
// Column `col` takes an application's start and effectiveness as the
// amount dialog gave them: its texts and carried figures; the end is
// start + 10, or the stored end while the start is the one carried.
void SetApplication(appkit::StepColumns& cols, int col, double start, double effectiveness);
// The caller's arrays from the columns' carried figures (first count).
void StoreCostLabour(const appkit::StepColumns& cols, float costs[5], float labour[5]);
// OK: each application's start, end and effectiveness as the column
// carries them (a column left as it opened writes the stored bytes back;
// one carrying none: start from line 0, end = start + 10, effectiveness
// from line 1), and num_fert; the other bytes of the applications stay.
void WriteApplications(InRcd& rec, const appkit::StepColumns& cols);
// The default cost of an application at the stand's location, $/ha
// (region and district outside the table give 0).
float DefaultFertCost(const SiteGeography& geo);

// --- cost and labour of the applications ----------------------------------

enum class CostLabKind { Cost = 0, Labour = 1 };
// "%.0f" for cost, "%.2f" for labour: the decimals its box takes.
const char* CostLabFormat(CostLabKind kind);
// "Application #%d (age %s)", numbered from 1, the age as FloatFigure
// writes it ("25", "52.55").
std::string ApplicationEntry(int index, double startAge);
// The text shown for value[i] (value / u in the kind's format).
std::string CostLabShown(CostLabKind kind, float value, double u);
// The value after the user left `text` in the field: unchanged when the
// field is unedited and shows what was shown for it, else the text's
// number x u.
float CostLabTakeBack(CostLabKind kind, float value, double u, const std::string& text, bool edited);

}  // namespace treatments
