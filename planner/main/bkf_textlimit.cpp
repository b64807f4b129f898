#include "bkf_textlimit.h"

#include <QLineEdit>
#include <QToolTip>
#include <QValidator>
#include <limits>

#include "aktext.h"

namespace bkf {

namespace {

class LengthValidator : public QValidator {
public:
    LengthValidator(QLineEdit* box, int max, TypedCharacters kept)
        : QValidator(box), box_(box), max_(max), kept_(kept) {}
    State validate(QString& input, int&) const override {
        QString why;
        if (characterCount(input) > max_) {
            why = lengthRefusal(max_);
        } else if (kept_ == TypedCharacters::Windows1252) {
            const std::string utf8 = input.toStdString();
            why = QString::fromStdString(appkit::cp1252FromTyped(utf8, "the project file").refusal);
        }
        if (why.isEmpty()) return Acceptable;
        // The line edit takes the edit back; the tip says why.
        QToolTip::showText(box_->mapToGlobal(QPoint(0, box_->height())), why, box_);
        return Invalid;
    }

private:
    QLineEdit* box_;
    int max_;
    TypedCharacters kept_;
};

}  // namespace

qsizetype characterCount(const QString& text) {
    // A character beyond the first 65,536 takes two UTF-16 units.
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!text.at(i).isLowSurrogate() || i == 0 || !text.at(i - 1).isHighSurrogate()) ++n;
    return n;
}

QString lengthRefusal(int maxCharacters) {
    return QStringLiteral("This box holds at most %1 characters: what would make its text longer was not taken.")
        .arg(maxCharacters);
}

void holdToLength(QLineEdit* box, int maxCharacters, TypedCharacters kept) {
    // Qt's own maximum counts UTF-16 units and cuts what is typed, pasted or
    // set past it (32,767 units unless set): it is set beyond any text, and
    // the validator counts characters and refuses.
    box->setMaxLength(std::numeric_limits<int>::max());
    box->setValidator(new LengthValidator(box, maxCharacters, kept));
}

}  // namespace bkf
