#pragma once
// Fncts::NettoiBadEncod: the cleaning of a text that fails its encoding's validity test.
// Callers test validity first (TextEncoding::isValidData) and clean only text that fails.

#include <QByteArray>
#include <QString>

#include "platform/textencoding.h"

namespace Fncts {

// The text less the bytes that make it invalid in enc (one linear pass; multi-byte
// characters stay whole), keeping the text's own tag. When the result is still invalid:
// three beeps and the empty text.
EncText NettoiBadEncod(const EncText& text, const TextEncoding& enc);
QByteArray NettoiBadEncod(const QByteArray& bytes, const TextEncoding& enc);

}  // namespace Fncts
