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
