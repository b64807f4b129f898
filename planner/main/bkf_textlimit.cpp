#include "bkf_textlimit.h"

#include <QLineEdit>
#include <QToolTip>
#include <QValidator>

namespace bkf {

namespace {

class LengthValidator : public QValidator {
public:
    LengthValidator(QLineEdit* box, int max) : QValidator(box), box_(box), max_(max) {}
    State validate(QString& input, int&) const override {
        if (input.size() <= max_) return Acceptable;
        // The line edit takes the edit back; the tip says why.
        QToolTip::showText(box_->mapToGlobal(QPoint(0, box_->height())), lengthRefusal(max_), box_);
        return Invalid;
    }

private:
    QLineEdit* box_;
    int max_;
};

}  // namespace

QString lengthRefusal(int maxCharacters) {
    return QStringLiteral("This box holds at most %1 characters: what would make its text longer was not taken.")
        .arg(maxCharacters);
}

void holdToLength(QLineEdit* box, int maxCharacters) {
    box->setMaxLength(32767);
    box->setValidator(new LengthValidator(box, maxCharacters));
}

}  // namespace bkf
