#pragma once
// Internal to the registry: one codec per kind of member (Unicode forms, tables, ASCII).

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <functional>
#include <memory>

#include "platform/textencoding_tables.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace EncCodec {

// Thrown by a sink whose writer refused a piece, so that the encoder goes no further: a
// refused write (a full disk, a stop) need not wait for the rest of a big text to be encoded
// for nothing. TextEncoding::encodeTo catches it.
struct SinkRefused {};

// Gathers encoded bytes in a buffer and hands them on in pieces.
class ByteSink {
public:
    using Writer = std::function<bool(const char*, qsizetype)>;
    // Into a byte array (grown as needed).
    explicit ByteSink(QByteArray* out) : out_(out), buf_(new char[kSize]) {}
    // Through a writer that returns false to stop.
    explicit ByteSink(Writer w) : writer_(std::move(w)), buf_(new char[kSize]) {}
    ByteSink(const ByteSink&) = delete;
    ByteSink& operator=(const ByteSink&) = delete;

    void put(char c) {
        if (len_ == kSize) flush();
        buf_[len_++] = c;
    }
    char* reserve(qsizetype n) {  // n <= kSize
        if (len_ + n > kSize) flush();
        return buf_.get() + len_;
    }
    void commit(qsizetype n) { len_ += n; }
    void write(const char* p, qsizetype n);
    bool flush();
    bool failed() const { return failed_; }

private:
    static constexpr qsizetype kSize = 1 << 16;
    QByteArray* out_ = nullptr;
    Writer writer_;
    qsizetype len_ = 0;
    bool failed_ = false;
    std::unique_ptr<char[]> buf_;
};

// Writes the run of ASCII units of p that starts at i, one byte each, and returns the index
// of the first unit that is not ASCII (or n).
inline qsizetype asciiRun(const char16_t* p, qsizetype n, qsizetype i, ByteSink& sink) {
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi16(short(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    while (n - i >= 64) {
        char* o = sink.reserve(64);
        int j = 0;
        for (; j < 64; j += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + j));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), zero)) != 0xFFFF) break;
            _mm_storel_epi64(reinterpret_cast<__m128i*>(o + j), _mm_packus_epi16(v, v));
        }
        sink.commit(j);
        i += j;
        if (j < 64) break;
    }
#endif
    while (i < n && p[i] < 0x80) {
        const qsizetype k = std::min<qsizetype>(64, n - i);
        char* o = sink.reserve(k);
        qsizetype j = 0;
        while (j < k && p[i + j] < 0x80) {
            o[j] = char(p[i + j]);
            ++j;
        }
        sink.commit(j);
        i += j;
    }
    return i;
}

// Result of encode: every character written, or the index of the first that cannot be.
constexpr qsizetype kEncoded = -1;
constexpr qsizetype kSinkFailed = -2;

class Codec {
public:
    virtual ~Codec() = default;
    virtual bool isValid(const char* p, qsizetype n) const = 0;
    // Appends the bytes the decoder accepts, in order, to out.
    virtual void removeInvalid(const char* p, qsizetype n, QByteArray& out) const = 0;
    // Decodes, skipping the bytes the decoder rejects; *valid (when given) tells whether
    // there were none. The text gets room for extra more units, unused.
    virtual QString decode(const char* p, qsizetype n, bool* valid, qsizetype extra = 0) const = 0;
    // Strict: kEncoded, kSinkFailed, or the UTF-16 index of the first character that cannot
    // be written (what was written before it is to be thrown away). A U+FEFF at the start
    // has been dealt with by the caller. start: text begins the output (a byte-order mark
    // may go first); false for the later pieces of a text written in pieces.
    virtual qsizetype encode(QStringView text, ByteSink& sink, bool start = true) const = 0;
    virtual qsizetype firstUnencodable(QStringView text) const = 0;
    // Where bytes[0..n) may be cut at or before want (0 < want < n) without splitting a
    // character; bytes[0] begins a character (the start of the text, or an earlier cut), and
    // the first piece starts the text (a byte-order mark comes first). When want falls inside
    // the mark and first character, the cut comes right after them.
    virtual qsizetype pieceEnd(const char* bytes, qsizetype n, qsizetype want, bool first) const = 0;
    // Writing a text in pieces: how many units at the end of text may begin a run of units
    // that this member writes as one byte string, so that the next piece may complete it.
    virtual qsizetype sequenceTail(QStringView) const { return 0; }
};

enum class Utf { U8, U16, U16BE, U16LE, U32, U32BE, U32LE };
const Codec* unicodeCodec(Utf form);
const Codec* asciiCodec();
// A codec over a table; table must outlive it. Built once per table by the registry.
const Codec* tableCodec(const EncTables::Table* table);
// The table of an ICU converter (all its single bytes and lead/trail pairs), built on first
// use; null when ICU does not have the converter.
const EncTables::Table* icuTable(const char* converterName, const char* member);
// Unicode simple case folding of one code point.
char32_t foldCase(char32_t c);

}  // namespace EncCodec
