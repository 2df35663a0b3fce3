// libFuzzer target for the encoding registry: decoding, validity, cleaning, strict encoding
// and the conversion of big texts in pieces, on every member that has a converter.
//
// Input: byte 0 picks the member the rest is read in, byte 1 the member it is written to,
// byte 2 the size of the pieces; the rest is the text's bytes. Any broken promise aborts.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/conversion.h"
#include "platform/textencoding.h"

namespace {

struct Member {
    TextEncoding enc;
    // Every byte string that decodes reads as a text no other byte string reads as, so that
    // writing back a valid text gives its very bytes (the unmarked UTF16 and UTF32 write a
    // mark and little-endian: their promise is on the text).
    bool roundTrip;
};

[[noreturn]] void broken(const char* what, const TextEncoding& e, const QByteArray& bytes) {
    std::fprintf(stderr, "%s: %s, bytes %s\n", what, qPrintable(e.name()), bytes.toHex(' ').constData());
    std::abort();
}

// Whether two of the byte strings of one or two bytes decode to the same text.
bool hasTwins(const TextEncoding& e) {
    QHash<QString, QByteArray> seen;
    auto check = [&](const QByteArray& b) {
        if (!e.isValidData(b)) return false;
        const QString t = e.decode(b);
        const auto it = seen.constFind(t);
        if (it != seen.cend() && *it != b) return true;
        seen.insert(t, b);
        return false;
    };
    for (int b = 0; b < 256; ++b)
        if (check(QByteArray(1, char(b)))) return true;
    for (int b = 0x80; b < 0x10000; ++b) {
        const char two[2] = {char(b >> 8), char(b & 0xFF)};
        // A valid pair of two valid single bytes is their concatenation: not a twin.
        if (e.isValidData(QByteArray(1, two[0]))) continue;
        if (check(QByteArray(two, 2))) return true;
    }
    return false;
}

const QVector<Member>& members() {
    static const QVector<Member> list = [] {
        QVector<Member> l;
        for (int i = 0; i < TextEncoding::memberCount(); ++i) {
            const TextEncoding e = TextEncoding::member(i);
            if (!e.hasConverter()) continue;
            const bool unmarked = e.name() == u"UTF16" || e.name() == u"UTF32";
            l.append({e, !unmarked && (e.isUnicode() || !hasTwins(e))});
            if (!l.last().roundTrip) std::fprintf(stderr, "checked without byte round trip: %s\n", qPrintable(e.name()));
        }
        return l;
    }();
    return list;
}

// The pieces a big file is read in, decoded one by one, joined. As the reader asks: holding
// one byte past want, and more while the cut comes at the end of what it holds.
QString decodeInPieces(const TextEncoding& e, const QByteArray& b, qsizetype want, bool* valid) {
    const TextEncoding next = e.continuation(b);
    QString out;
    *valid = true;
    for (qsizetype pos = 0; pos < b.size();) {
        qsizetype len = 0;
        for (qsizetype more = 1;; more += want) {
            const qsizetype held = std::min(b.size(), pos + want + more);
            len = (pos == 0 ? e : next).pieceEnd(QByteArray::fromRawData(b.constData(), held), pos, want);
            if (len < held - pos || held == b.size()) break;
        }
        if (len <= 0 || pos + len > b.size()) broken("pieceEnd out of range", e, b);
        bool ok = true;
        out += (pos == 0 ? e : next).decode(QByteArray::fromRawData(b.constData() + pos, len), &ok);
        *valid = *valid && ok;
        pos += len;
    }
    return out;
}

// text written in pieces of about `want` units, never inside a surrogate pair (as the decoded
// pieces of a file), each piece's sequence tail carried to the next: the bytes, or the index
// of the first character that cannot be written.
qsizetype encodeInPieces(const TextEncoding& e, const QString& text, qsizetype want, QByteArray& out) {
    auto sink = [&out](const char* p, qsizetype n) {
        out.append(p, n);
        return true;
    };
    QString carry;
    qsizetype done = 0;
    bool started = false;
    auto write = [&](const QString& piece) {
        const qsizetype r = e.encodeTo(piece, sink, !started);
        if (r >= 0) return done + r;
        started = started || !piece.isEmpty();
        done += piece.size();
        return qsizetype(-1);
    };
    for (qsizetype pos = 0; pos < text.size();) {
        qsizetype len = std::min(want, text.size() - pos);
        if (pos + len < text.size() && text.at(pos + len - 1).isHighSurrogate()) ++len;
        QString piece = carry + text.mid(pos, len);
        pos += len;
        carry = piece.right(e.sequenceTail(piece));
        piece.chop(carry.size());
        const qsizetype r = write(piece);
        if (r >= 0) return r;
    }
    return carry.isEmpty() ? -1 : write(carry);
}

void checkMember(const Member& m, const Member& dest, const QByteArray& b, qsizetype want) {
    const TextEncoding& e = m.enc;
    bool valid = false;
    const QString text = e.decode(b, &valid);
    if (valid != e.isValidData(b)) broken("decode and isValidData disagree", e, b);

    const QByteArray clean = e.removeInvalid(b);
    if (!e.isValidData(clean)) broken("cleaning left an invalid text", e, b);
    if (e.decode(clean) != text) broken("the cleaning changed the text", e, b);
    if (e.removeInvalid(clean) != clean) broken("cleaning twice changed the bytes", e, b);
    if (valid && clean != b) broken("a valid text was cleaned", e, b);

    bool piecesValid = false;
    if (decodeInPieces(e, b, want, &piecesValid) != text) broken("pieces decode to another text", e, b);
    if (piecesValid != valid) broken("pieces and whole disagree on validity", e, b);

    QByteArray again;
    qsizetype bad = 0;
    if (!e.encode(text, again, &bad)) broken("a decoded text cannot be written back", e, b);
    if (valid && m.roundTrip && again != b) broken("a valid text does not round-trip", e, b);
    if (e.decode(again) != text && !(!e.isUnicode() && text.startsWith(QChar(0xFEFF))))
        broken("writing back changed the text", e, b);

    QByteArray ownPieces;
    if (encodeInPieces(e, text, want, ownPieces) != -1 || ownPieces != again)
        broken("written back in pieces, other bytes", e, b);

    // The same text written to another member, whole and in pieces.
    const TextEncoding& d = dest.enc;
    QByteArray whole;
    qsizetype wholeBad = -1;
    d.encode(text, whole, &wholeBad);
    if (wholeBad != d.firstUnencodable(text)) broken("encode and firstUnencodable disagree", d, b);
    QByteArray pieces;
    const qsizetype piecesBad = encodeInPieces(d, text, want, pieces);
    if (piecesBad != wholeBad) broken("pieces and whole stop at another character", d, b);
    if (wholeBad < 0 && pieces != whole) broken("pieces and whole write other bytes", d, b);
    const QString writable = Engine::cleanUnencodable(text, d);
    if (!d.canEncode(writable)) broken("cleaned text still cannot be written", d, b);
}

}  // namespace

// The members and their round-trip promise are worked out once, before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    members();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const QVector<Member>& list = members();
    const Member& src = list.at(data[0] % list.size());
    const Member& dest = list.at(data[1] % list.size());
    const qsizetype want = 1 + data[2] % 32;
    const QByteArray b(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3));
    checkMember(src, dest, b, want);
    return 0;
}
