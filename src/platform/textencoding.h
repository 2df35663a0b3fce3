#pragma once
// A named text encoding of the program's registry, and a text held as bytes plus the
// encoding they were read in.

#include <QByteArray>
#include <QString>

class TextEncoding {
public:
    TextEncoding() = default;  // none
    // Member at a registry position (0..88, in the order of the encoding table); none outside.
    static TextEncoding member(int position);
    static TextEncoding utf8();
    static int memberCount();

    bool isNull() const { return pos_ < 0; }
    int position() const { return pos_; }
    QString name() const;          // member name, e.g. "WindowsANSI" (empty for none)
    quint32 code() const;          // classic numeric code (0 for none)
    QString internetName() const;  // e.g. "windows-1252"; empty when not offered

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
