#pragma once
// The change mark of the preview: whether converting the file changes it.

#include <QString>

#include "platform/textencoding.h"

namespace Engine {

// "=": the conversion changes nothing; "≠": it changes the file; "#": the text was not valid
// in the source encoding and is shown (and saved) cleaned of what made it invalid.
QString MarqueEgal();
QString MarqueDiff();
QString MarqueInvalide();

// The mark of a file text `lu` and its processed text `traite`. `valide`: lu's bytes, and in
// the preview the processed text too, are valid in src. `memeLigne`: both encoding popups are
// on the same row. "=" needs the texts equal letter case included, and either the same row
// on both sides or an empty file: with different encodings a non-empty file always changes.
QString MarqueModif(bool valide, const EncText& lu, const QString& traite, bool memeLigne,
                    const TextEncoding& src);

// Writing `traite` for the file text `lu` would leave empty a file that had something in it
// (everything in it was rejected or removed): such a text is never written, the write fails.
bool emptiesFile(const EncText& lu, const QString& traite);

}  // namespace Engine
