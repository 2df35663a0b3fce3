#pragma once
// The change mark of the preview: whether converting the file changes it.

#include <QString>

#include "engine/conversion.h"
#include "platform/textencoding.h"
#include "settings/interfaceth.h"

namespace Engine {

// "=": the conversion changes nothing; "≠": it changes the file; "#": the text was not valid
// in the source encoding and is shown (and saved) cleaned of what made it invalid, or the
// destination encoding cannot hold a character of the processed text (it cannot be saved).
QString MarqueEgal();
QString MarqueDiff();
QString MarqueInvalide();

// The destination th.ThEncodDest can write every character of traite, the processed text
// (rule rows 0..n) of a text read in th.ThEncodSrc. One pass over traite, that stops at the
// first character it cannot write; none when no rule applies and the destination is the
// source or a Unicode form, which hold every character a decoded text has.
bool destHolds(const QString& traite, const InterfaceTh& th, int n);

// The mark of a file text `lu` and its processed text `traite` with the snapshot th (source
// and destination encodings, rule rows 0..n). `valide`: lu's bytes, and in the preview the
// processed text too, are valid in the source. `memeLigne`: both encoding popups are on the
// same row. "=" needs the texts equal letter case included, and either the same row on both
// sides or an empty file: with different encodings a non-empty file always changes. A text
// that would change is marked "#" when the destination cannot hold it (destHolds).
QString MarqueModif(bool valide, const EncText& lu, const QString& traite, bool memeLigne,
                    const InterfaceTh& th, int n);

// Writing `traite` for the file text `lu` would leave empty a file that had something in it
// (everything in it was rejected or removed): such a text is never written, the write fails.
bool emptiesFile(const EncText& lu, const QString& traite);

// What the preview shows for a file text, worked out from plain data so that it can run
// away from the window (a big file takes longer than a turn of the event loop). The window
// then plays the sounds, sets the mark and shows the text, in that order.
struct PreviewText {
    bool readFailed = false;      // opening: the file could not be read
    EncText read;                 // opening: the file's text as read
    FileDates dates;              // opening: its dates and identity
    QString shown;                // the processed text, cleaned when it had to be
    QString mark;                 // "=", "≠" or "#"
    bool unwritable = false;      // "#" for a text the destination cannot hold: nothing cleaned
    bool cleaningFailed = false;  // even the cleaned bytes were invalid: three beeps, no text
    bool noConverter = false;     // nothing could be processed: "Pouet", the text as it came
};

// The preview of a file text read in th.ThEncodSrc: a text that is not valid there is
// cleaned first, "Pouet" and "#"; the processed text is the one the save writes, marked by
// MarqueModif. sameRow: both encoding popups show the same row.
PreviewText previewText(const EncText& text, const InterfaceTh& th, int n, bool sameRow);
// Opening a file: reads it in th.ThEncodSrc (dates: those kept so far, renewed by the read),
// then previewText.
PreviewText previewFile(const QString& file, const InterfaceTh& th, int n, bool sameRow, const FileDates& dates);

}  // namespace Engine
