// A one-line text box that holds at most a number of characters (its
// field's width in the project file) without cutting what is typed or
// pasted: an edit that would make the text longer is not taken, and a tip
// at the box says why. (QLineEdit's own maximum length cuts a paste to the
// box with no word, and counts UTF-16 units, where the limit counts
// characters.)
#pragma once

#include <QString>

class QLineEdit;

namespace bkf {

// What else the box refuses as it is typed: nothing, or a character the
// project file's Windows-1252 cannot hold (the tip says which).
enum class TypedCharacters { Any, Windows1252 };
void holdToLength(QLineEdit* box, int maxCharacters, TypedCharacters kept = TypedCharacters::Any);
// The characters of a text (a character of two UTF-16 units counts once).
qsizetype characterCount(const QString& text);
// The tip shown when an edit is not taken.
QString lengthRefusal(int maxCharacters);

}  // namespace bkf
