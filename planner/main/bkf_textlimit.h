// A one-line text box that holds at most a number of characters (its
// field's width in the project file) without cutting what is typed or
// pasted: an edit that would make the text longer is not taken, and a tip
// at the box says why. (QLineEdit's own maximum length cuts a paste to the
// box with no word.)
#pragma once

#include <QString>

class QLineEdit;

namespace bkf {

void holdToLength(QLineEdit* box, int maxCharacters);
// The tip shown when an edit is not taken.
QString lengthRefusal(int maxCharacters);

}  // namespace bkf
