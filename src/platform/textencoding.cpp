#include "platform/textencoding.h"
// Placeholder registry: replaced by the full registry of the engine.
TextEncoding TextEncoding::member(int position) { return position >= 0 && position < 89 ? TextEncoding(position) : TextEncoding(); }
TextEncoding TextEncoding::utf8() { return TextEncoding(0); }
int TextEncoding::memberCount() { return 89; }
QString TextEncoding::name() const { return pos_ == 0 ? QStringLiteral("UTF8") : QString(); }
quint32 TextEncoding::code() const { return pos_ == 0 ? 0x8000100u : 0u; }
QString TextEncoding::internetName() const { return pos_ == 0 ? QStringLiteral("UTF-8") : QString(); }
