#pragma once
// The two placeholders that stand for a line end and a TAB inside rule texts, and the passes
// that turn them into the real characters around a conversion and back.

#include <QList>
#include <QString>
#include <QStringList>

namespace Rules {

inline const QString kDefaultEoFPlaceholder = QStringLiteral("#\u21A9\uFE0E#");
inline const QString kDefaultTabPlaceholder = QStringLiteral("#\u21E5#");

// Forward pass on rows 1..n: the line-end placeholder becomes lineEnd, then the TAB
// placeholder a TAB, both found in any letter case. Returns true when the line-end alert is
// due: no line-end conversion is chosen and an enabled rule's search text took a line end
// while its replacement did not change. An empty placeholder is left alone, so the texts stay as they were.
bool placeholdersForward(const QList<bool>& drap, QStringList& rech, QStringList& repl, int n,
                         const QString& eofPlaceholder, const QString& tabPlaceholder, const QString& lineEnd,
                         bool noConversion);
// Backward pass on rows 1..n: every lineEnd becomes the line-end placeholder, then every TAB
// the TAB placeholder.
void placeholdersBackward(QStringList& rech, QStringList& repl, int n, const QString& eofPlaceholder,
                          const QString& tabPlaceholder, const QString& lineEnd);

// A placeholder field refuses a text that holds a character the rule check removes, an
// empty text, or the other placeholder (letter case ignored).
bool placeholderRefused(const QString& text, const QString& otherPlaceholder);

}  // namespace Rules
