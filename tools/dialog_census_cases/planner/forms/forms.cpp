#include "forms.h"

bool AreaFormModel::done(const std::string& text) { return boundedNumber(text, kAreaBound).has_value(); }

AreaForm::AreaForm() {
    setObjectName("frmArea");
    txtArea_ = new QLineEdit(this);
}

bool PriceFormModel::done(const std::string& text) { return entryProblem(text, kPriceBound).empty(); }

PriceForm::PriceForm() {
    setObjectName("frmPrice");
    txtPrice_ = new QLineEdit(this);
}

void PlannerModel::DaysCmd() {
    const std::string answer = ui_.inputBox("How many days?", "Days", "1");
    if (boundProblem(answer, kDaysBound).empty()) days_ = *boundedNumber(answer, kDaysBound);
}

void PlannerModel::YearsCmd() {  // unwalked
    const std::string answer = InputBox(this, "How many years?", "Years", "10");
    if (boundProblem(answer, kYearsBound).empty()) years_ = *boundedNumber(answer, kYearsBound);
}

// Asks a text, no number.
void PlannerModel::NameCmd() { name_ = ui_.inputBox("Name?", "Name", name_); }

// Qt's input box reading a number itself.
void PlannerModel::RateCmd() {  // unwalked
    rate_ = QInputDialog::getDouble(nullptr, "Rate", "Rate?", 1.0, 0.0, 10.0, 2);
}

// Free functions asking a number: through an input box, Qt's own, or a
// dialog made there.
std::optional<double> AskHectares(Ui& ui) {  // unwalked
    const std::string answer = ui.inputBox("How many hectares?", "Area", "1");
    return boundedNumber(answer, kAreaBound);
}

int AskCount() {  // unwalked
    return QInputDialog::getInt(nullptr, "Count", "How many?", 1, 1, 99);
}

bool EditSpacing(QWidget* parent) {  // unwalked
    QDialog box(parent);
    auto* edit = new QLineEdit(&box);
    return box.exec() == QDialog::Accepted && boundedNumber(edit->text().toStdString(), kSpacingBound).has_value();
}

// On the walk by its own name, and through the walked command calling it.
std::optional<double> AskMonths(Ui& ui) { return boundedNumber(ui.inputBox("Months?", "Months", "1"), kMonthsBound); }

std::optional<double> AskWeeks(Ui& ui) { return boundedNumber(ui.inputBox("Weeks?", "Weeks", "1"), kWeeksBound); }

void PlannerModel::WeeksCmd() { weeks_ = AskWeeks(ui_).value_or(weeks_); }

// Asks a text, no number.
std::string AskTitle(Ui& ui) { return ui.inputBox("Title?", "Title", ""); }

// A command making a dialog of its own with a box.
void PlannerModel::SpacingCmd() {  // unwalked
    QDialog box;
    auto* edit = new QLineEdit(&box);
    if (box.exec() == QDialog::Accepted) spacing_ = *boundedNumber(edit->text().toStdString(), kSpacingBound);
}

// A class written on one line ends there: the free function after it is
// read as the program's own, not as a member of the class.
class OneLineShown : public QDialog {};
int AskDays() {  // unwalked
    return QInputDialog::getInt(nullptr, "Days", "How many?", 1, 1, 99);
}
