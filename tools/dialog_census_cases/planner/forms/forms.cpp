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
