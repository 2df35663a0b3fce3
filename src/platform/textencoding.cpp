// The registry: 89 members in the order of the encoding table, with their codes and
// internet names (a member has an internet name exactly when it can be read, checked and
// written here), and the codec that serves each.
#include "platform/textencoding.h"

#include <array>
#include <mutex>

#include "platform/textencoding_codec.h"

namespace {

// Each TextEncoding is just a row number in kInfo, and its operations go through codec(), which
// builds the codec for that row on first use and returns null when there is none. The methods
// settle the null case themselves and otherwise hand the bytes or text on. Around the codecs they
// add what depends on the whole text: dropping a leading signature, shifting indexes back to the
// caller's text, and choosing the byte order for later pieces. A big text is read by alternating
// pieceEnd and decode, with continuation(bytes) as the decoder after the first piece, and written
// by encodeTo with sequenceTail holding back units between pieces.
struct Info {
    const char* name;
    quint32 code;
    const char* inet;
};

// Row order is part of the contract: makeCodec, isUnicode, withoutSignature, continuation and utf8
// use literal positions, so a row inserted near the top would shift them all. Codes need not be
// unique: WindowsANSI and WindowsLatin1 both have 0x500, yet compare unequal because their
// positions differ.
constexpr Info kInfo[89] = {
    {"UTF8", 0x8000100, "UTF-8"},
    {"UTF16", 0x100, "UTF-16"},
    {"UTF16BE", 0x10000100, "UTF-16BE"},
    {"UTF16LE", 0x14000100, "UTF-16LE"},
    {"UTF32", 0xC000100, "UTF-32"},
    {"UTF32BE", 0x18000100, "UTF-32BE"},
    {"UTF32LE", 0x1C000100, "UTF-32LE"},
    {"ASCII", 0x600, "US-ASCII"},
    {"DOSArabic", 0x419, "IBM864"},
    {"DOSBalticRim", 0x406, "IBM775"},
    {"DOSCanadianFrench", 0x418, "IBM863"},
    {"DOSChineseSimplif", 0x421, "GBK"},
    {"DOSCyrillic", 0x413, "IBM855"},
    {"DOSGreek", 0x405, "cp737"},
    {"DOSGreek1", 0x411, "IBM851"},
    {"DOSGreek2", 0x41C, "IBM869"},
    {"DOSHebrew", 0x417, "IBM862"},
    {"DOSIcelandic", 0x416, "IBM861"},
    {"DOSLatin1", 0x410, "IBM850"},
    {"DOSLatin2", 0x412, "IBM852"},
    {"DOSLatinUS", 0x400, "IBM437"},
    {"DOSNordic", 0x41A, "IBM865"},
    {"DOSPortuguese", 0x415, "IBM860"},
    {"DOSRussian", 0x41B, "IBM866"},
    {"DOSTurkish", 0x414, "IBM857"},
    {"ISOLatin1", 0x201, "ISO-8859-1"},
    {"ISOLatin2", 0x202, "ISO-8859-2"},
    {"ISOLatin3", 0x203, "ISO-8859-3"},
    {"ISOLatin4", 0x204, "ISO-8859-4"},
    {"ISOLatin5", 0x209, "ISO-8859-9"},
    {"ISOLatin6", 0x20A, "ISO-8859-10"},
    {"ISOLatin7", 0x20D, "ISO-8859-13"},
    {"ISOLatin8", 0x20E, "ISO-8859-14"},
    {"ISOLatin9", 0x20F, "ISO-8859-15"},
    {"ISOLatinArabic", 0x206, "ISO-8859-6"},
    {"ISOLatinCyrillic", 0x205, "ISO-8859-5"},
    {"ISOLatinGreek", 0x207, "ISO-8859-7"},
    {"ISOLatinHebrew", 0x208, "ISO-8859-8"},
    {"KOI8_R", 0xA02, "KOI8-R"},
    {"MacArabic", 0x4, "x-mac-arabic"},
    {"MacArmenian", 0x18, ""},
    {"MacBengali", 0xD, ""},
    {"MacBurmese", 0x13, ""},
    {"MacCeltic", 0x27, ""},
    {"MacCentralEurRoman", 0x1D, "x-mac-centraleurroman"},
    {"MacChineseSimp", 0x19, "x-mac-simp-chinese"},
    {"MacChineseTrad", 0x2, "x-mac-trad-chinese"},
    {"MacCroatian", 0x24, "x-mac-croatian"},
    {"MacCyrillic", 0x7, "x-mac-cyrillic"},
    {"MacDevanagari", 0x9, ""},
    {"MacDingbats", 0x22, "x-mac-dingbats"},
    {"MacEthiopic", 0x1C, ""},
    {"MacExtArabic", 0x1F, ""},
    {"MacGaelic", 0x28, ""},
    {"MacGeorgian", 0x17, ""},
    {"MacGreek", 0x6, "x-mac-greek"},
    {"MacGujarati", 0xB, ""},
    {"MacGurmukhi", 0xA, ""},
    {"MacHebrew", 0x5, "x-mac-hebrew"},
    {"MacIcelandic", 0x25, "x-mac-icelandic"},
    {"MacJapanese", 0x1, "x-mac-japanese"},
    {"MacKannada", 0x10, ""},
    {"MacKhmer", 0x14, ""},
    {"MacKorean", 0x3, "x-mac-korean"},
    {"MacLaotian", 0x16, ""},
    {"MacMalayalam", 0x11, ""},
    {"MacMongolian", 0x1B, ""},
    {"MacOriya", 0xC, ""},
    {"MacRoman", 0x0, "macintosh"},
    {"MacRomanian", 0x26, "x-mac-romanian"},
    {"MacSinhalese", 0x12, ""},
    {"MacSymbol", 0x21, "x-mac-symbol"},
    {"MacTamil", 0xE, ""},
    {"MacTelugu", 0xF, ""},
    {"MacThai", 0x15, "x-mac-thai"},
    {"MacTibetan", 0x1A, ""},
    {"MacTurkish", 0x23, "x-mac-turkish"},
    {"MacVietnamese", 0x1E, ""},
    {"WindowsANSI", 0x500, "windows-1252"},
    {"WindowsArabic", 0x506, "windows-1256"},
    {"WindowsBalticRim", 0x507, "windows-1257"},
    {"WindowsCyrillic", 0x502, "windows-1251"},
    {"WindowsGreek", 0x503, "windows-1253"},
    {"WindowsHebrew", 0x505, "windows-1255"},
    {"WindowsKoreanJohab", 0x510, "Johab"},
    {"WindowsLatin1", 0x500, "windows-1252"},
    {"WindowsLatin2", 0x501, "windows-1250"},
    {"WindowsLatin5", 0x504, "windows-1254"},
    {"WindowsVietnamese", 0x508, "windows-1258"},
};

constexpr int kCount = 89;
constexpr char16_t kBom = 0xFEFF;

// The first eight members are chosen by position, the rest by member name. Only codec() calls
// this, once per position, so the string comparisons below are not repeated for each operation.
const EncCodec::Codec* makeCodec(int pos) {
    using EncCodec::Utf;
    switch (pos) {
    case 0: return EncCodec::unicodeCodec(Utf::U8);
    case 1: return EncCodec::unicodeCodec(Utf::U16);
    case 2: return EncCodec::unicodeCodec(Utf::U16BE);
    case 3: return EncCodec::unicodeCodec(Utf::U16LE);
    case 4: return EncCodec::unicodeCodec(Utf::U32);
    case 5: return EncCodec::unicodeCodec(Utf::U32BE);
    case 6: return EncCodec::unicodeCodec(Utf::U32LE);
    case 7: return EncCodec::asciiCodec();
    default: break;
    }
    // An empty internet name ends the search before any table is looked at, so MacArmenian, for
    // example, has no converter.
    if (!*kInfo[pos].inet) return nullptr;
    const char* name = kInfo[pos].name;
    if (qstrcmp(name, "DOSChineseSimplif") == 0) {
        // This table is read from ICU at run time. When ICU lacks the converter the result is
        // null, and the member then acts as one without a mapping although its row has an internet
        // name.
        const EncTables::Table* t = EncCodec::icuTable("windows-936-2000", name);
        return t ? EncCodec::tableCodec(t) : nullptr;
    }
    for (int i = 0; i < EncTables::kTableCount; ++i)
        if (qstrcmp(EncTables::kTables[i].member, name) == 0) return EncCodec::tableCodec(&EncTables::kTables[i]);
    return nullptr;
}

// The codec of a member, made on first use; null for none or a member without a mapping.
const EncCodec::Codec* codec(int pos) {
    // A default TextEncoding arrives here with -1, so callers can use codec(pos_) without testing
    // isNull() first.
    if (pos < 0 || pos >= kCount) return nullptr;
    // One flag per position lets threads build different codecs at the same time, while two
    // threads asking for the same one wait for a single build.
    static std::array<std::once_flag, kCount> once;
    static std::array<const EncCodec::Codec*, kCount> codecs{};
    // A null result is kept as well, so a failed lookup is not tried again. call_once also orders
    // the write before the read below, which therefore needs no lock.
    std::call_once(once[size_t(pos)], [pos] { codecs[size_t(pos)] = makeCodec(pos); });
    return codecs[size_t(pos)];
}

}  // namespace

TextEncoding TextEncoding::member(int position) {
    return position >= 0 && position < kCount ? TextEncoding(position) : TextEncoding();
}

// The whole name must match; the scan goes in table order and an unknown or empty name gives none.
TextEncoding TextEncoding::byName(QStringView name) {
    for (int i = 0; i < kCount; ++i)
        if (name.compare(QLatin1StringView(kInfo[i].name), Qt::CaseInsensitive) == 0) return TextEncoding(i);
    return TextEncoding();
}

TextEncoding TextEncoding::utf8() { return TextEncoding(0); }
int TextEncoding::memberCount() { return kCount; }

QString TextEncoding::name() const { return isNull() ? QString() : QString::fromLatin1(kInfo[pos_].name); }
quint32 TextEncoding::code() const { return isNull() ? 0u : kInfo[pos_].code; }
QString TextEncoding::internetName() const {
    // The codec is asked too, not just the row, so the name is empty whenever hasConverter() is
    // false, even if the row has one. The first call may therefore build the codec.
    return isNull() || !codec(pos_) ? QString() : QString::fromLatin1(kInfo[pos_].inet);
}
bool TextEncoding::hasConverter() const { return codec(pos_) != nullptr; }
// Holds because rows 0 to 6 are the seven UTF forms; ASCII follows at 7.
bool TextEncoding::isUnicode() const { return pos_ >= 0 && pos_ <= 6; }

bool TextEncoding::isValidData(const QByteArray& bytes) const {
    // Tested before the codec, so that empty data is valid even for a member without a converter.
    if (bytes.isEmpty()) return true;
    const EncCodec::Codec* c = codec(pos_);
    return c && c->isValid(bytes.constData(), bytes.size());
}

QByteArray TextEncoding::removeInvalid(const QByteArray& bytes) const {
    const EncCodec::Codec* c = codec(pos_);
    if (!c || bytes.isEmpty()) return bytes;
    // Valid input comes back as the same shared byte array, so a new buffer is allocated only when
    // something has to be removed.
    if (c->isValid(bytes.constData(), bytes.size())) return bytes;
    QByteArray out;
    // Removing bytes can't make the result longer than the input, so this one reservation is
    // enough.
    out.reserve(bytes.size());
    c->removeInvalid(bytes.constData(), bytes.size(), out);
    return out;
}

QString TextEncoding::decode(const QByteArray& bytes, bool* valid, qsizetype extraCapacity) const {
    const EncCodec::Codec* c = codec(pos_);
    if (!c) {
        // Gives the same answer as isValidData: without a converter only empty input is valid.
        if (valid) *valid = bytes.isEmpty();
        return QString();
    }
    // A negative extra is raised to 0, because a codec adds it to the size of the buffer it
    // allocates.
    return c->decode(bytes.constData(), bytes.size(), valid, std::max<qsizetype>(0, extraCapacity));
}

// A leading U+FEFF is a signature, not content: a member that is not a Unicode form
// leaves it out.
static QStringView withoutSignature(QStringView text, int pos) {
    // Just one mark is dropped, so a text starting with two of them keeps the second. The callers
    // find out whether it happened from the difference in length, 1 or 0.
    if (pos > 6 && !text.isEmpty() && text.front() == QChar(kBom)) return text.sliced(1);
    return text;
}

bool TextEncoding::encode(QStringView text, QByteArray& out, qsizetype* badIndex) const {
    out.clear();
    // This sink never refuses a piece, and out grows by appending, which is why it is cleared
    // first.
    const qsizetype r = encodeTo(text, [&out](const char* p, qsizetype n) {
        out.append(p, n);
        return true;
    });
    // A result of -2 is passed on as -1, so false together with a badIndex of -1 means that no
    // character was to blame, as when the member has no converter.
    if (badIndex) *badIndex = r >= 0 ? r : -1;
    return r == -1;
}

qsizetype TextEncoding::encodeTo(QStringView text, const std::function<bool(const char*, qsizetype)>& sink,
                                 bool atStart) const {
    const EncCodec::Codec* c = codec(pos_);
    // A missing converter is reported as -2 even for an empty text.
    if (!c) return EncCodec::kSinkFailed;
    const QStringView body = atStart ? withoutSignature(text, pos_) : text;
    EncCodec::ByteSink s(sink);
    qsizetype r = EncCodec::kSinkFailed;
    // SinkRefused unwinds out of the encoder's loops and becomes -2 here. Any other exception,
    // such as one thrown by the sink itself, passes through to the caller.
    try {
        r = c->encode(body, s, atStart);
    } catch (const EncCodec::SinkRefused&) {
        return EncCodec::kSinkFailed;
    }
    // The codec counts from the start of body, the caller from the start of text. For WindowsANSI
    // and U+FEFF, "a", U+4E00, the codec stops at 1 and the caller gets 2. Negative results are
    // codes, not indexes, and stay unshifted.
    return r >= 0 ? r + (text.size() - body.size()) : r;
}

qsizetype TextEncoding::pieceEnd(const QByteArray& bytes, qsizetype from, qsizetype want) const {
    const qsizetype left = bytes.size() - from;
    const EncCodec::Codec* c = codec(pos_);
    // The codec's pieceEnd requires 0 < want < n, so other requests are answered here with all
    // that is left. At the end of the bytes that is 0.
    if (!c || want <= 0 || want >= left) return left;
    // from == 0 tells the codec that a byte-order mark may come first in this piece.
    return c->pieceEnd(bytes.constData() + from, left, want, from == 0);
}

TextEncoding TextEncoding::continuation(const QByteArray& bytes) const {
    // The unmarked forms take their byte order from the first bytes, once.
    auto order = [&](int markSize, quint32 be, int bePos, int lePos) {
        // Input shorter than a mark can't hold one and falls through to big-endian, as does input
        // without a mark.
        if (bytes.size() >= markSize) {
            quint32 head = 0;
            // The bytes are joined first byte highest, so FF FE 00 00 gives 0xFFFE0000, the
            // little-endian UTF-32 mark. uchar keeps bytes from 80 up from being sign-extended
            // over the earlier ones.
            for (int i = 0; i < markSize; ++i) head = head << 8 | uchar(bytes.at(i));
            if (head == be) return TextEncoding(bePos);
            const quint32 le = markSize == 2 ? 0xFFFE : 0xFFFE0000;
            if (head == le) return TextEncoding(lePos);
        }
        return TextEncoding(bePos);
    };
    // The last two arguments are the positions of UTF16BE and UTF16LE; a UTF16 text that starts
    // with FF FE continues as position 3.
    if (pos_ == 1) return order(2, 0xFEFF, 2, 3);
    if (pos_ == 4) return order(4, 0x0000FEFF, 5, 6);
    return *this;
}

qsizetype TextEncoding::sequenceTail(QStringView text) const {
    const EncCodec::Codec* c = codec(pos_);
    // Without a converter nothing is held back.
    return c ? c->sequenceTail(text) : 0;
}

qsizetype TextEncoding::firstUnencodable(QStringView text) const {
    const EncCodec::Codec* c = codec(pos_);
    // With no converter the very first unit can't be written, hence index 0; an empty text has no
    // such unit.
    if (!c) return text.isEmpty() ? -1 : 0;
    const QStringView body = withoutSignature(text, pos_);
    const qsizetype r = c->firstUnencodable(body);
    // Shifted back by a dropped signature, as in encodeTo. The text is taken as the start of an
    // output, so a leading U+FEFF isn't reported for a member that drops it.
    return r >= 0 ? r + (text.size() - body.size()) : -1;
}

char32_t TextEncoding::foldCase(char32_t c) { return EncCodec::foldCase(c); }
