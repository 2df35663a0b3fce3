#pragma once
// A named text encoding of the program's registry, and a text held as bytes plus the
// encoding they were read in.
//
// The registry has 89 members in the order of the encoding table. A member that can be
// read, checked and written has a non-empty internet name; the others (no mapping exists
// for them here) have none and no converter. Every operation below is thread-safe: the
// worker thread uses the same members as the window.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <functional>

class TextEncoding {
public:
    TextEncoding() = default;  // none
    // Member at a registry position (0..88, in the order of the encoding table); none outside.
    static TextEncoding member(int position);
    // Member by its name ("WindowsANSI"), letter case ignored; none when there is no such member.
    static TextEncoding byName(QStringView name);
    static TextEncoding utf8();
    static int memberCount();

    bool isNull() const { return pos_ < 0; }
    int position() const { return pos_; }
    QString name() const;          // member name, e.g. "WindowsANSI" (empty for none)
    quint32 code() const;          // classic numeric code (0 for none)
    QString internetName() const;  // e.g. "windows-1252"; empty when not offered
    // The member can be decoded and encoded (exactly when its internet name is not empty).
    bool hasConverter() const;
    // UTF-8, UTF-16 or UTF-32 in any byte order: every character can be written.
    bool isUnicode() const;

    // Every byte of the string decodes under this member's mapping (see the rules of the
    // registry: unassigned bytes, ill-formed UTF-8, unpaired surrogates, a truncated last
    // sequence or a trailing odd byte make it invalid). Always false without a converter,
    // except for the empty string.
    bool isValidData(const QByteArray& bytes) const;
    // The bytes less exactly those the decoder rejects, in one linear pass; multi-byte
    // characters are kept whole. The result is always valid. Without a converter: the bytes.
    QByteArray removeInvalid(const QByteArray& bytes) const;

    // Decodes bytes to Unicode. Rejected bytes are skipped, so decode(b) equals
    // decode(removeInvalid(b)). Byte-order marks: UTF16 and UTF32 consume a leading one
    // (it gives the byte order; big-endian without one); every other member keeps it as
    // U+FEFF. Without a converter: an empty text. *valid (when given) receives
    // isValidData(bytes), found in the same pass. extraCapacity: room left behind the text
    // for growing it in place (line endings that become two units).
    QString decode(const QByteArray& bytes, bool* valid = nullptr, qsizetype extraCapacity = 0) const;

    // Strict encoding: true and the bytes when every character can be written. Otherwise
    // false, out unspecified and *badIndex (when given) the UTF-16 index of the first
    // character that cannot be. A U+FEFF at the very start is a signature: dropped for a
    // member that is not a Unicode form. UTF16 and UTF32 write a byte-order mark and then
    // little-endian; no other member adds a mark.
    bool encode(QStringView text, QByteArray& out, qsizetype* badIndex = nullptr) const;
    // The same, handing the bytes to sink piece by piece (sink returns false to stop), so a
    // big text needs no second copy in memory. Returns -1 when everything was written, the
    // UTF-16 index of the first character that cannot be (the pieces already given are to
    // be thrown away), or -2 when sink stopped or the member has no converter.
    // atStart false: text continues one given before (a big text written in pieces): no
    // signature is dropped and no byte-order mark is written.
    qsizetype encodeTo(QStringView text, const std::function<bool(const char*, qsizetype)>& sink,
                       bool atStart = true) const;
    // Writing a text in pieces (encodeTo with atStart false for the later ones): the number
    // of units at the end of text to hold back and put in front of the next piece, because
    // they may begin a run of characters that this member writes as one byte string. The
    // last piece is written whole.
    qsizetype sequenceTail(QStringView text) const;
    // UTF-16 index of the first character that this member cannot write (by the rules of
    // encode), or -1 when it can write them all.
    qsizetype firstUnencodable(QStringView text) const;
    bool canEncode(QStringView text) const { return firstUnencodable(text) < 0; }

    // Reading a big text in pieces: the length of the piece of bytes that starts at from (the
    // start of the text or the end of an earlier piece), at most want bytes (more only when
    // the mark and first character are longer), that splits no character, whatever bytes the
    // text holds (a piece never grows to the rest of the text). The first piece is decoded by this member, the next ones by
    // continuation(bytes): for UTF16 and UTF32, the member of the byte order the start of
    // the text gives; for every other member, itself.
    qsizetype pieceEnd(const QByteArray& bytes, qsizetype from, qsizetype want) const;
    TextEncoding continuation(const QByteArray& bytes) const;

    // Unicode simple case folding of one code point (the comparisons that ignore case).
    static char32_t foldCase(char32_t c);

    bool operator==(const TextEncoding& o) const { return pos_ == o.pos_; }
    bool operator!=(const TextEncoding& o) const { return pos_ != o.pos_; }

private:
    explicit TextEncoding(int pos) : pos_(pos) {}
    int pos_ = -1;
};

// A text as read from a file: its bytes and the encoding they are in.
struct EncText {
    QByteArray bytes;
    TextEncoding enc;
};
