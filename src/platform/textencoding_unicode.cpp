// The Unicode forms and ASCII. Written here rather than through a general converter
// because they carry every big conversion and their rules (maximal ill-formed
// subsequences, byte-order marks, strict output) must hold exactly.
#include <QtEndian>
#include <cstdlib>
#include <cstring>

#include "platform/textencoding_codec.h"
#include "platform/textencoding_memory.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define ORV_SSE2 1
#endif
#if ORV_SSE2 && (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
// The build targets plain x86-64 (SSE2); the byte shuffles of SSSE3, which every x86-64
// processor of the last fifteen years has, are used where the processor says it has them.
#include <tmmintrin.h>
#define ORV_SSSE3 1
#define ORV_TARGET_SSSE3 __attribute__((target("ssse3")))
#endif

namespace EncCodec {

void ByteSink::write(const char* p, qsizetype n) {
    while (n > 0) {
        if (len_ == kSize) flush();
        const qsizetype k = std::min(n, kSize - len_);
        std::memcpy(buf_.get() + len_, p, size_t(k));
        len_ += k;
        p += k;
        n -= k;
    }
}

bool ByteSink::flush() {
    if (len_ > 0 && !failed_) {
        if (out_) {
            out_->append(buf_.get(), len_);
        } else if (!writer_(buf_.get(), len_)) {
            failed_ = true;
            len_ = 0;
            throw SinkRefused();
        }
    }
    len_ = 0;
    return !failed_;
}

namespace {

inline bool isHigh(char16_t u) { return u >= 0xD800 && u < 0xDC00; }
inline bool isLow(char16_t u) { return u >= 0xDC00 && u < 0xE000; }

#if ORV_SSE2
// The two bytes of each 16-bit lane swapped.
inline __m128i swapBytes(__m128i v) { return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8)); }

// Bit 2j (and 2j + 1) set when unit j of the eight in v is a surrogate.
inline unsigned surrogateMask(__m128i v) {
    return unsigned(_mm_movemask_epi8(
        _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xF800))), _mm_set1_epi16(short(0xD800)))));
}
#endif

// Index of the first unpaired surrogate from `from`, or -1. Text without surrogates, nearly
// all text, is passed over eight units at a time.
qsizetype firstLoneSurrogate(QStringView t, qsizetype from = 0) {
    const char16_t* p = t.utf16();
    const qsizetype n = t.size();
    for (qsizetype i = from; i < n; ++i) {
#if ORV_SSE2
        for (; n - i >= 8; i += 8) {
            const unsigned m = surrogateMask(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
            if (m) {
                i += __builtin_ctz(m) / 2;
                break;
            }
        }
        if (i >= n) break;
#endif
        const char16_t u = p[i];
        if (u < 0xD800 || u >= 0xE000) continue;
        if (isHigh(u) && i + 1 < n && isLow(p[i + 1])) {
            ++i;
            continue;
        }
        return i;
    }
    return -1;
}

// ---- UTF-8 ----------------------------------------------------------------------------

// Length of the well-formed sequence at p (1..4), or, when it is ill-formed, minus the
// length of its maximal ill-formed subsequence (the bytes to drop: at least 1).
inline int utf8Step(const unsigned char* p, const unsigned char* end) {
    const unsigned char b = p[0];
    if (b < 0x80) return 1;
    int len;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        if (b == 0xE0) lo = 0xA0;
        if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F;
    } else {
        return -1;
    }
    for (int k = 1; k < len; ++k) {
        if (p + k >= end) return -k;
        const unsigned char c = p[k];
        if (c < lo || c > hi) return -k;
        lo = 0x80;
        hi = 0xBF;
    }
    return len;
}

// Number of leading bytes that are ASCII.
inline qsizetype asciiPrefix(const unsigned char* p, qsizetype n) {
    qsizetype i = 0;
#if ORV_SSE2
    for (; i + 16 <= n; i += 16) {
        const unsigned mask = unsigned(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i))));
        if (mask) return i + __builtin_ctz(mask);
    }
#endif
    for (; i + 8 <= n; i += 8) {
        quint64 w;
        std::memcpy(&w, p + i, 8);
        if (w & 0x8080808080808080ull) break;
    }
    while (i < n && p[i] < 0x80) ++i;
    return i;
}

// Decodes the character at p, which is not ASCII, to q and moves both past it; an ill-formed
// sequence is skipped whole (its maximal ill-formed subsequence) and clears ok.
[[gnu::always_inline]] inline void decodeOther(const uchar*& p, const uchar* end, char16_t*& q, bool& ok) {
    const uchar b = *p;
    if (b < 0xE0) {
        if (b < 0xC2 || end - p < 2 || (p[1] & 0xC0) != 0x80) {
            p += std::abs(utf8Step(p, end));
            ok = false;
            return;
        }
        *q++ = char16_t(((b & 0x1F) << 6) | (p[1] & 0x3F));
        p += 2;
        return;
    }
    if (b < 0xF0) {
        if (end - p < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80 || (b == 0xE0 && p[1] < 0xA0) ||
            (b == 0xED && p[1] > 0x9F)) {
            p += std::abs(utf8Step(p, end));
            ok = false;
            return;
        }
        const uchar c1 = p[1], c2 = p[2];
        *q++ = char16_t(((b & 0x0F) << 12) | ((c1 & 0x3F) << 6) | (c2 & 0x3F));
        p += 3;
        return;
    }
    if (b > 0xF4 || end - p < 4 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80 || (p[3] & 0xC0) != 0x80 ||
        (b == 0xF0 && p[1] < 0x90) || (b == 0xF4 && p[1] > 0x8F)) {
        p += std::abs(utf8Step(p, end));
        ok = false;
        return;
    }
    const uchar c1 = p[1], c2 = p[2], c3 = p[3];
    const char32_t c = (char32_t(b & 0x07) << 18) | (char32_t(c1 & 0x3F) << 12) | (char32_t(c2 & 0x3F) << 6) | (c3 & 0x3F);
    *q++ = char16_t(0xD800 + ((c - 0x10000) >> 10));
    *q++ = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
    p += 4;
}

// Decodes UTF-8 into o (room for n units), skipping each maximal ill-formed subsequence
// (what the cleaning drops); false when there was one. Runs of ASCII go sixteen at a time.
bool decodeUtf8(const uchar* p, qsizetype n, char16_t* o, qsizetype& written) {
    bool ok = true;
    const uchar* const end = p + n;
    char16_t* q = o;
    while (p < end) {
#if ORV_SSE2
        if (end - p >= 16) {
            // Widen all sixteen (q never runs ahead of p, so there is room), keep the ASCII ones.
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i z = _mm_setzero_si128();
            _mm_storeu_si128(reinterpret_cast<__m128i*>(q), _mm_unpacklo_epi8(v, z));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(q + 8), _mm_unpackhi_epi8(v, z));
            const unsigned mask = unsigned(_mm_movemask_epi8(v));
            if (!mask) {
                p += 16;
                q += 16;
                continue;
            }
            const int k = __builtin_ctz(mask);
            p += k;
            q += k;
        }
#endif
        if (*p < 0x80) {
            *q++ = *p++;
            continue;
        }
        decodeOther(p, end, q, ok);
    }
    written = q - o;
    return ok;
}

#if ORV_SSSE3
// Shuffles that keep the 16-bit lanes of a register whose bit is clear in an 8-bit mask,
// packed to the front; count: how many.
struct LaneKeep {
    alignas(16) uchar shuffle[256][16];
    uchar count[256];
};
constexpr LaneKeep makeLaneKeep() {
    LaneKeep t{};
    for (int m = 0; m < 256; ++m) {
        int k = 0;
        for (int j = 0; j < 8; ++j)
            if (!(m >> j & 1)) {
                t.shuffle[m][k++] = uchar(2 * j);
                t.shuffle[m][k++] = uchar(2 * j + 1);
            }
        t.count[m] = uchar(k / 2);
        while (k < 16) t.shuffle[m][k++] = 0x80;
    }
    return t;
}
constexpr LaneKeep kLaneKeep = makeLaneKeep();

// decodeUtf8 for processors with SSSE3. Sixteen bytes that hold only ASCII and whole two-byte
// sequences (Cyrillic, Greek, Hebrew, Arabic text, Latin text's accented letters) are decoded
// at once: every byte is widened as if it began a character, and the units of the
// continuation bytes are shuffled out. Other bytes go one character at a time to the end of
// the sixteen.
ORV_TARGET_SSSE3 bool decodeUtf8Ssse3(const uchar* p, qsizetype n, char16_t* o, qsizetype& written) {
    bool ok = true;
    const uchar* const end = p + n;
    char16_t* q = o;
    const __m128i z = _mm_setzero_si128();
    while (p < end) {
        if (end - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const unsigned mask = unsigned(_mm_movemask_epi8(v));
            if (!mask) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(q), _mm_unpacklo_epi8(v, z));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(q + 8), _mm_unpackhi_epi8(v, z));
                p += 16;
                q += 16;
                continue;
            }
            // At most two bytes that are not ASCII (Latin text: an accented letter now and then):
            // that character alone, then sixteen more from just after it.
            const unsigned rest = mask & (mask - 1);
            if (!(rest & (rest - 1))) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(q), _mm_unpacklo_epi8(v, z));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(q + 8), _mm_unpackhi_epi8(v, z));
                const int k = __builtin_ctz(mask);
                p += k;
                q += k;
                decodeOther(p, end, q, ok);
                continue;
            }
            // Signed bytes: continuation bytes 80-BF are below C0, the leads C2-DF between C1 and E0.
            const __m128i cont = _mm_cmplt_epi8(v, _mm_set1_epi8(char(0xC0)));
            const __m128i lead =
                _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(char(0xC1))), _mm_cmplt_epi8(v, _mm_set1_epi8(char(0xE0))));
            const unsigned cm = unsigned(_mm_movemask_epi8(cont));
            const unsigned lm = unsigned(_mm_movemask_epi8(lead));
            // Only ASCII, leads and continuation bytes, each continuation right after a lead and
            // each lead before one; a lead in the last byte waits for the next sixteen.
            if ((cm | lm) == mask && cm == ((lm << 1) & 0xFFFF)) {
                const __m128i next = _mm_srli_si128(v, 1);
                const __m128i m1f = _mm_set1_epi16(0x1F), m3f = _mm_set1_epi16(0x3F);
                auto units = [&](__m128i b, __m128i c, __m128i isLead) {
                    const __m128i two = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(b, m1f), 6), _mm_and_si128(c, m3f));
                    return _mm_or_si128(_mm_andnot_si128(isLead, b), _mm_and_si128(isLead, two));
                };
                const __m128i u0 = units(_mm_unpacklo_epi8(v, z), _mm_unpacklo_epi8(next, z), _mm_unpacklo_epi8(lead, lead));
                const __m128i u1 = units(_mm_unpackhi_epi8(v, z), _mm_unpackhi_epi8(next, z), _mm_unpackhi_epi8(lead, lead));
                const unsigned drop = cm | (lm & 0x8000);
                const unsigned d0 = drop & 0xFF, d1 = drop >> 8;
                _mm_storeu_si128(reinterpret_cast<__m128i*>(q),
                                 _mm_shuffle_epi8(u0, _mm_load_si128(reinterpret_cast<const __m128i*>(kLaneKeep.shuffle[d0]))));
                q += kLaneKeep.count[d0];
                _mm_storeu_si128(reinterpret_cast<__m128i*>(q),
                                 _mm_shuffle_epi8(u1, _mm_load_si128(reinterpret_cast<const __m128i*>(kLaneKeep.shuffle[d1]))));
                q += kLaneKeep.count[d1];
                p += (lm & 0x8000) ? 15 : 16;
                continue;
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(q), _mm_unpacklo_epi8(v, z));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(q + 8), _mm_unpackhi_epi8(v, z));
            const int k = __builtin_ctz(mask);
            p += k;
            q += k;
        }
        // Three- and four-byte characters (CJK text), ill-formed bytes: one by one to the end of
        // these sixteen, so that the test above is paid once for several of them.
        const uchar* const stop = end - p > 16 ? p + 16 : end;
        while (p < stop) {
            if (*p < 0x80) {
                *q++ = *p++;
                continue;
            }
            decodeOther(p, end, q, ok);
        }
    }
    written = q - o;
    return ok;
}

// Shuffles that keep the low byte of every 16-bit lane and the high byte of the lanes whose
// bit is clear in an 8-bit mask, packed to the front; count: how many bytes.
struct ByteKeep {
    alignas(16) uchar shuffle[256][16];
    uchar count[256];
};
constexpr ByteKeep makeByteKeep() {
    ByteKeep t{};
    for (int m = 0; m < 256; ++m) {
        int k = 0;
        for (int j = 0; j < 8; ++j) {
            t.shuffle[m][k++] = uchar(2 * j);
            if (!(m >> j & 1)) t.shuffle[m][k++] = uchar(2 * j + 1);
        }
        t.count[m] = uchar(k);
        while (k < 16) t.shuffle[m][k++] = 0x80;
    }
    return t;
}
constexpr ByteKeep kByteKeep = makeByteKeep();

// Eight units below 800 written as UTF-8 at o, which has room for 16 bytes; ascii: bit j set
// when unit j is ASCII. Returns the bytes written. Each unit becomes a lane of its two bytes
// (C0 | u >> 6, 80 | u & 3F), or of itself when ASCII, whose empty high byte is shuffled out.
ORV_TARGET_SSSE3 inline int putBelow800(__m128i u, unsigned ascii, char* o) {
    const __m128i lead = _mm_or_si128(_mm_srli_epi16(u, 6), _mm_set1_epi16(0xC0));
    const __m128i trail = _mm_slli_epi16(_mm_or_si128(_mm_and_si128(u, _mm_set1_epi16(0x3F)), _mm_set1_epi16(0x80)), 8);
    const __m128i isAscii = _mm_cmpeq_epi16(_mm_and_si128(u, _mm_set1_epi16(short(0xFF80))), _mm_setzero_si128());
    const __m128i lanes = _mm_or_si128(_mm_and_si128(isAscii, u), _mm_andnot_si128(isAscii, _mm_or_si128(lead, trail)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                     _mm_shuffle_epi8(lanes, _mm_load_si128(reinterpret_cast<const __m128i*>(kByteKeep.shuffle[ascii]))));
    return int(kByteKeep.count[ascii]);
}

// The same for sixteen units (a, then b; ascii: sixteen bits), into room for 32 bytes.
ORV_TARGET_SSSE3 int putBelow800(__m128i a, __m128i b, unsigned ascii, char* o) {
    const int first = putBelow800(a, ascii & 0xFF, o);
    return first + putBelow800(b, ascii >> 8, o + first);
}

bool hasSsse3() {
    static const bool yes = __builtin_cpu_supports("ssse3");
    return yes;
}
#endif

// A text of n units, its buffer advised for a big text.
QString bigString(qsizetype n) {
    QString r(n, Qt::Uninitialized);
    EncMemory::adviseLarge(r.data(), n * 2);
    return r;
}

// Writes the character at p[i], which is not ASCII, at o + used and adds its length to
// used; returns the units it takes (1, or 2 for a surrogate pair), or 0 for a lone surrogate.
inline int putOther(const char16_t* p, qsizetype i, qsizetype n, char* o, int& used) {
    const char16_t u = p[i];
    if (u < 0x800) {
        o[used] = char(0xC0 | (u >> 6));
        o[used + 1] = char(0x80 | (u & 0x3F));
        used += 2;
        return 1;
    }
    if (u < 0xD800 || u >= 0xE000) {
        o[used] = char(0xE0 | (u >> 12));
        o[used + 1] = char(0x80 | ((u >> 6) & 0x3F));
        o[used + 2] = char(0x80 | (u & 0x3F));
        used += 3;
        return 1;
    }
    if (!isHigh(u) || i + 1 >= n || !isLow(p[i + 1])) return 0;
    const char32_t c = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (p[i + 1] - 0xDC00);
    o[used] = char(0xF0 | (c >> 18));
    o[used + 1] = char(0x80 | ((c >> 12) & 0x3F));
    o[used + 2] = char(0x80 | ((c >> 6) & 0x3F));
    o[used + 3] = char(0x80 | (c & 0x3F));
    used += 4;
    return 2;
}

// Six bits or more of m are set: from there on, a block is cheaper written unit by unit.
inline bool manyOthers(unsigned m) {
    for (int k = 1; k < 6; ++k) m &= m - 1;
    return m != 0;
}

class Utf8Codec final : public Codec {
public:
    bool isValid(const char* s, qsizetype n) const override {
        auto p = reinterpret_cast<const unsigned char*>(s);
        const unsigned char* end = p + n;
        while (p < end) {
            p += asciiPrefix(p, end - p);
            if (p >= end) break;
            const int step = utf8Step(p, end);
            if (step < 0) return false;
            p += step;
        }
        return true;
    }

    void removeInvalid(const char* s, qsizetype n, QByteArray& out) const override {
        auto p = reinterpret_cast<const unsigned char*>(s);
        const unsigned char* end = p + n;
        const unsigned char* run = p;  // start of the bytes kept since the last drop
        while (p < end) {
            p += asciiPrefix(p, end - p);
            if (p >= end) break;
            const int step = utf8Step(p, end);
            if (step > 0) {
                p += step;
                continue;
            }
            out.append(reinterpret_cast<const char*>(run), p - run);
            p += -step;
            run = p;
        }
        out.append(reinterpret_cast<const char*>(run), end - run);
    }

    QString decode(const char* s, qsizetype n, bool* valid, qsizetype extra) const override {
        QString r = bigString(n + extra);
        qsizetype k = 0;
        auto p = reinterpret_cast<const uchar*>(s);
        auto o = reinterpret_cast<char16_t*>(r.data());
#if ORV_SSSE3
        const bool ok = hasSsse3() ? decodeUtf8Ssse3(p, n, o, k) : decodeUtf8(p, n, o, k);
#else
        const bool ok = decodeUtf8(p, n, o, k);
#endif
        if (valid) *valid = ok;
        r.truncate(k);
        return r;
    }

    qsizetype encode(QStringView t, ByteSink& sink, bool) const override {
        const char16_t* p = t.utf16();
        const qsizetype n = t.size();
        qsizetype i = 0;
#if ORV_SSE2
        // Sixteen units at a time. All ASCII: packed to bytes at once. All of one or two bytes
        // (Latin, Greek, Cyrillic text...), with SSSE3: shuffled into place at once. Otherwise,
        // a few others (Latin text, its accented letters between runs of ASCII): the sixteen
        // are packed and stored all the same, those up to the first other unit kept, and that
        // character written alone. Many others (Greek, Cyrillic, CJK): the sixteen one by one,
        // without a branch when they all take one or two bytes. A lone surrogate is left to
        // the careful loop.
        constexpr int kRoom = 1024;
        // The most one block of 16 units can write: fifteen three-byte characters, then a
        // surrogate pair that starts on the last unit and ends past the block.
        constexpr int kBlockMost = 15 * 3 + 4;
        const __m128i zero = _mm_setzero_si128();
#if ORV_SSSE3
        const bool ssse3 = hasSsse3();
#endif
        bool lone = false;
        while (n - i >= 16 && !lone) {
            char* const o = sink.reserve(kRoom);
            int used = 0;
            while (used <= kRoom - kBlockMost && n - i >= 16) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 8));
                const __m128i high = _mm_set1_epi16(short(0xFF80));
                const __m128i ascii =
                    _mm_packs_epi16(_mm_cmpeq_epi16(_mm_and_si128(a, high), zero), _mm_cmpeq_epi16(_mm_and_si128(b, high), zero));
                const unsigned other = ~unsigned(_mm_movemask_epi8(ascii)) & 0xFFFF;
                if (!other) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + used), _mm_packus_epi16(a, b));
                    used += 16;
                    i += 16;
                    continue;
                }
                const __m128i wide = _mm_set1_epi16(short(0xF800));
                const bool below800 =
                    _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(_mm_or_si128(a, b), wide), zero)) == 0xFFFF;
#if ORV_SSSE3
                if (ssse3 && below800) {
                    used += putBelow800(a, b, ~other & 0xFFFF, o + used);
                    i += 16;
                    continue;
                }
#endif
                if (!manyOthers(other)) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + used), _mm_packus_epi16(a, b));
                    const int run = __builtin_ctz(other);
                    used += run;
                    i += run;
                    const int took = putOther(p, i, n, o, used);
                    if (!took) {
                        lone = true;
                        break;
                    }
                    i += took;
                    continue;
                }
                const qsizetype stop = i + 16;
                if (below800) {
                    for (; i < stop; ++i) {
                        const unsigned u = p[i];
                        const bool two = u >= 0x80;
                        const unsigned pair = (0xC0 | (u >> 6)) | ((0x80 | (u & 0x3F)) << 8);
                        const quint16 bytes = quint16(two ? pair : u);
                        std::memcpy(o + used, &bytes, 2);  // little-endian: the first byte first
                        used += 1 + two;
                    }
                    continue;
                }
                while (i < stop) {
                    if (p[i] < 0x80) {
                        o[used++] = char(p[i++]);
                        continue;
                    }
                    const int took = putOther(p, i, n, o, used);
                    if (!took) {
                        lone = true;
                        break;
                    }
                    i += took;
                }
                if (lone) break;
            }
            sink.commit(used);
        }
#endif
        while (i < n) {
            i = asciiRun(p, n, i, sink);
            if (i >= n) break;
            char* o = sink.reserve(4);
            int used = 0;
            const int took = putOther(p, i, n, o, used);
            if (!took) return i;
            sink.commit(used);
            i += took;
        }
        return sink.flush() ? kEncoded : kSinkFailed;
    }

    qsizetype pieceEnd(const char* s, qsizetype n, qsizetype want, bool) const override {
        // Never just before a continuation byte: a sequence is cut only ahead of its lead
        // (three continuation bytes in a row further back are strays, cut anywhere).
        auto follows = [s](qsizetype i) { return (uchar(s[i]) & 0xC0) == 0x80; };
        qsizetype cut = want;
        for (int k = 0; k < 3 && cut > 0 && follows(cut); ++k) --cut;
        if (!follows(cut)) {
            if (cut > 0) return cut;
            // The sequence that starts the piece goes past want: cut right after it (its
            // lead takes three continuation bytes at most).
            qsizetype end = want + 1;
            while (end < std::min<qsizetype>(n, 4) && follows(end)) ++end;
            return std::min(end, n);
        }
        // Continuation bytes up to the start of the piece, which begins a character, or four
        // in a row: strays, each read on its own.
        return want;
    }

    qsizetype firstUnencodable(QStringView t) const override { return firstLoneSurrogate(t); }
};

// ---- UTF-16 ---------------------------------------------------------------------------

class Utf16Codec final : public Codec {
public:
    // bom: the unmarked form (byte order from a leading mark, big-endian without one).
    Utf16Codec(bool bom, bool bigEndian) : bom_(bom), be_(bigEndian) {}

    bool isValid(const char* s, qsizetype n) const override {
        if (n % 2) return false;
        bool be;
        qsizetype i = start(s, n, be);
        auto p = reinterpret_cast<const uchar*>(s);
        for (; i < n; i += 2) {
            const char16_t u = unit(p + i, be);
            if (u < 0xD800 || u >= 0xE000) continue;
            if (isHigh(u) && i + 3 < n && isLow(unit(p + i + 2, be))) {
                i += 2;
                continue;
            }
            return false;
        }
        return true;
    }

    void removeInvalid(const char* s, qsizetype n, QByteArray& out) const override {
        bool be;
        const qsizetype first = start(s, n, be);
        const qsizetype base = out.size();
        out.append(s, first);  // an accepted mark stays: it still gives the byte order
        auto p = reinterpret_cast<const uchar*>(s);
        qsizetype run = first;
        qsizetype i = first;
        for (; i + 1 < n; i += 2) {
            const char16_t u = unit(p + i, be);
            if (u < 0xD800 || u >= 0xE000) continue;
            if (isHigh(u) && i + 3 < n && isLow(unit(p + i + 2, be))) {
                i += 2;
                continue;
            }
            out.append(s + run, i - run);
            run = i + 2;
        }
        out.append(s + run, i - run);  // a trailing odd byte is dropped
        keepOrder(out, base, first);
    }

    QString decode(const char* s, qsizetype n, bool* valid, qsizetype extra) const override {
        bool be;
        qsizetype i = start(s, n, be);
        auto p = reinterpret_cast<const uchar*>(s);
        QString r = bigString((n - i) / 2 + extra);
        char16_t* o = reinterpret_cast<char16_t*>(r.data());
        qsizetype k = 0;
        bool ok = n % 2 == 0;
        for (; i + 1 < n; i += 2) {
#if ORV_SSE2 && Q_BYTE_ORDER == Q_LITTLE_ENDIAN
            // Eight units without a surrogate among them are taken at once (swapped from
            // big-endian); a surrogate is left to the loop.
            while (n - i >= 16) {
                __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
                if (be) v = swapBytes(v);
                if (surrogateMask(v)) break;
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o + k), v);
                k += 8;
                i += 16;
            }
            if (i + 1 >= n) break;
#endif
            const char16_t u = unit(p + i, be);
            if (u >= 0xD800 && u < 0xE000) {
                if (isHigh(u) && i + 3 < n && isLow(unit(p + i + 2, be))) {
                    o[k++] = u;
                    o[k++] = unit(p + i + 2, be);
                    i += 2;
                } else {
                    ok = false;
                }
                continue;
            }
            o[k++] = u;
        }
        r.truncate(k);
        if (valid) *valid = ok;
        return r;
    }

    qsizetype encode(QStringView t, ByteSink& sink, bool start) const override {
        const qsizetype bad = firstLoneSurrogate(t);
        if (bad >= 0) return bad;
        const bool be = bom_ ? false : be_;
        if (bom_ && start && !t.isEmpty()) {
            sink.put(char(0xFF));
            sink.put(char(0xFE));
        }
        const char16_t* p = t.utf16();
        const qsizetype n = t.size();
        // Every unit is written as it is (the lone surrogates were refused above): in the
        // machine's own order, the text's bytes; in the other, the same swapped.
        if (be == (Q_BYTE_ORDER == Q_BIG_ENDIAN)) {
            sink.write(reinterpret_cast<const char*>(p), n * 2);
            return sink.flush() ? kEncoded : kSinkFailed;
        }
        constexpr qsizetype kBlock = 2048;  // units: small beside the sink's buffer, which fills nearly whole
        for (qsizetype i = 0; i < n; i += kBlock) {
            const qsizetype k = std::min(kBlock, n - i);
            char* o = sink.reserve(k * 2);
            qsizetype j = 0;
#if ORV_SSE2
            for (; k - j >= 8; j += 8)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 2 * j),
                                 swapBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + j))));
#endif
            for (; j < k; ++j) {
                if (be)
                    qToBigEndian<quint16>(p[i + j], o + 2 * j);
                else
                    qToLittleEndian<quint16>(p[i + j], o + 2 * j);
            }
            sink.commit(k * 2);
        }
        return sink.flush() ? kEncoded : kSinkFailed;
    }

    qsizetype pieceEnd(const char* s, qsizetype n, qsizetype want, bool first) const override {
        bool be;
        const qsizetype head = first ? start(s, n, be) : (be = be_, 0);
        qsizetype cut = want - (want - head) % 2;
        auto p = reinterpret_cast<const uchar*>(s);
        if (cut - 2 >= head && isHigh(unit(p + cut - 2, be))) cut -= 2;
        if (cut > head) return cut;
        // want falls inside the mark or the first character: the cut comes right after them,
        // and until the bytes held show where the character ends (a high surrogate may be
        // followed by its low one), at their end, which asks the reader for more.
        qsizetype end = head + 2;
        if (end > n) return n;
        if (isHigh(unit(p + head, be))) {
            if (end + 2 > n) return n;
            if (isLow(unit(p + end, be))) end += 2;
        }
        return end;
    }

    qsizetype firstUnencodable(QStringView t) const override { return firstLoneSurrogate(t); }

private:
    char16_t unit(const uchar* p, bool be) const {
        return be ? char16_t((p[0] << 8) | p[1]) : char16_t((p[1] << 8) | p[0]);
    }
    qsizetype start(const char* s, qsizetype n, bool& be) const {
        be = be_;
        if (!bom_ || n < 2) return 0;
        const auto a = uchar(s[0]), b = uchar(s[1]);
        if (a == 0xFE && b == 0xFF) return be = true, 2;
        if (a == 0xFF && b == 0xFE) return be = false, 2;
        be = true;
        return 0;
    }
    // Dropping the units in front of the text must not turn its first kept unit into a
    // byte-order mark: an unmarked text is big-endian, and its cleaning says so with a mark.
    void keepOrder(QByteArray& out, qsizetype base, qsizetype markSize) const {
        bool be;
        if (markSize == 0 && start(out.constData() + base, out.size() - base, be) > 0)
            out.insert(base, "\xFE\xFF", 2);
    }
    bool bom_;
    bool be_;
};

// ---- UTF-32 ---------------------------------------------------------------------------

class Utf32Codec final : public Codec {
public:
    Utf32Codec(bool bom, bool bigEndian) : bom_(bom), be_(bigEndian) {}

    bool isValid(const char* s, qsizetype n) const override {
        if (n % 4) return false;
        bool be;
        auto p = reinterpret_cast<const uchar*>(s);
        for (qsizetype i = start(s, n, be); i < n; i += 4)
            if (!scalar(unit(p + i, be))) return false;
        return true;
    }

    void removeInvalid(const char* s, qsizetype n, QByteArray& out) const override {
        bool be;
        const qsizetype first = start(s, n, be);
        const qsizetype base = out.size();
        out.append(s, first);
        auto p = reinterpret_cast<const uchar*>(s);
        qsizetype run = first;
        qsizetype i = first;
        for (; i + 3 < n; i += 4) {
            if (scalar(unit(p + i, be))) continue;
            out.append(s + run, i - run);
            run = i + 4;
        }
        out.append(s + run, i - run);  // trailing 1 to 3 bytes are dropped
        keepOrder(out, base, first);
    }

    QString decode(const char* s, qsizetype n, bool* valid, qsizetype extra) const override {
        bool be;
        qsizetype i = start(s, n, be);
        auto p = reinterpret_cast<const uchar*>(s);
        QString r = bigString((n - i) / 4 * 2 + extra);
        char16_t* o = reinterpret_cast<char16_t*>(r.data());
        qsizetype k = 0;
        bool ok = n % 4 == 0;
        for (; i + 3 < n; i += 4) {
            const char32_t c = unit(p + i, be);
            if (!scalar(c)) {
                ok = false;
                continue;
            }
            if (c < 0x10000) {
                o[k++] = char16_t(c);
            } else {
                o[k++] = char16_t(0xD800 + ((c - 0x10000) >> 10));
                o[k++] = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
            }
        }
        r.truncate(k);
        if (valid) *valid = ok;
        return r;
    }

    qsizetype encode(QStringView t, ByteSink& sink, bool start) const override {
        const qsizetype bad = firstLoneSurrogate(t);
        if (bad >= 0) return bad;
        const bool be = bom_ ? false : be_;
        if (bom_ && start && !t.isEmpty()) sink.write("\xFF\xFE\0\0", 4);
        const char16_t* p = t.utf16();
        const qsizetype n = t.size();
        for (qsizetype i = 0; i < n; ++i) {
            char32_t c = p[i];
            if (isHigh(p[i])) {
                c = 0x10000 + ((c - 0xD800) << 10) + (p[i + 1] - 0xDC00);
                ++i;
            }
            char* o = sink.reserve(4);
            if (be)
                qToBigEndian<quint32>(c, o);
            else
                qToLittleEndian<quint32>(c, o);
            sink.commit(4);
        }
        return sink.flush() ? kEncoded : kSinkFailed;
    }

    qsizetype pieceEnd(const char* s, qsizetype n, qsizetype want, bool first) const override {
        bool be;
        const qsizetype head = first ? start(s, n, be) : 0;
        const qsizetype cut = want - (want - head) % 4;
        return cut > head ? cut : std::min(head + 4, n);  // else right after the mark and first character
    }

    qsizetype firstUnencodable(QStringView t) const override { return firstLoneSurrogate(t); }

private:
    static bool scalar(char32_t c) { return c < 0xD800 || (c >= 0xE000 && c <= 0x10FFFF); }
    char32_t unit(const uchar* p, bool be) const {
        return be ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
    }
    qsizetype start(const char* s, qsizetype n, bool& be) const {
        be = be_;
        if (!bom_ || n < 4) return 0;
        const auto* p = reinterpret_cast<const uchar*>(s);
        if (qFromBigEndian<quint32>(p) == 0xFEFF) return be = true, 4;
        if (qFromLittleEndian<quint32>(p) == 0xFEFF) return be = false, 4;
        be = true;
        return 0;
    }
    // As for UTF-16: the cleaning of an unmarked text never starts with a mark it did not have.
    void keepOrder(QByteArray& out, qsizetype base, qsizetype markSize) const {
        bool be;
        if (markSize == 0 && start(out.constData() + base, out.size() - base, be) > 0)
            out.insert(base, QByteArrayView("\0\0\xFE\xFF", 4));
    }
    bool bom_;
    bool be_;
};

// ---- ASCII ----------------------------------------------------------------------------

class AsciiCodec final : public Codec {
public:
    bool isValid(const char* s, qsizetype n) const override {
        return asciiPrefix(reinterpret_cast<const uchar*>(s), n) == n;
    }
    void removeInvalid(const char* s, qsizetype n, QByteArray& out) const override {
        qsizetype run = 0;
        for (qsizetype i = 0; i < n; ++i) {
            if (uchar(s[i]) < 0x80) continue;
            out.append(s + run, i - run);
            run = i + 1;
        }
        out.append(s + run, n - run);
    }
    QString decode(const char* s, qsizetype n, bool* valid, qsizetype extra) const override {
        const bool ok = isValid(s, n);
        if (valid) *valid = ok;
        QByteArray clean;
        if (!ok) removeInvalid(s, n, clean);
        const QByteArrayView bytes = ok ? QByteArrayView(s, n) : QByteArrayView(clean);
        QString r = bigString(bytes.size() + extra);
        r.truncate(bytes.size());
        char16_t* o = reinterpret_cast<char16_t*>(r.data());
        for (qsizetype i = 0; i < bytes.size(); ++i) o[i] = uchar(bytes[i]);
        return r;
    }
    qsizetype encode(QStringView t, ByteSink& sink, bool) const override {
        const qsizetype stop = asciiRun(t.utf16(), t.size(), 0, sink);
        if (stop < t.size()) return stop;
        return sink.flush() ? kEncoded : kSinkFailed;
    }
    qsizetype firstUnencodable(QStringView t) const override {
        const char16_t* p = t.utf16();
        for (qsizetype i = 0; i < t.size(); ++i)
            if (p[i] >= 0x80) return i;
        return -1;
    }
    qsizetype pieceEnd(const char*, qsizetype, qsizetype want, bool) const override { return want; }
};

}  // namespace

const Codec* unicodeCodec(Utf form) {
    static const Utf8Codec u8;
    static const Utf16Codec u16(true, true), u16be(false, true), u16le(false, false);
    static const Utf32Codec u32(true, true), u32be(false, true), u32le(false, false);
    switch (form) {
    case Utf::U8: return &u8;
    case Utf::U16: return &u16;
    case Utf::U16BE: return &u16be;
    case Utf::U16LE: return &u16le;
    case Utf::U32: return &u32;
    case Utf::U32BE: return &u32be;
    case Utf::U32LE: return &u32le;
    }
    return nullptr;
}

const Codec* asciiCodec() {
    static const AsciiCodec a;
    return &a;
}

}  // namespace EncCodec
