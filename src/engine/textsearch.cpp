#include "engine/textsearch.h"

#include <array>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/textencoding.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define ORV_SSE2 1
#endif

namespace TextSearch {

namespace {

inline int ctz(unsigned v) { return __builtin_ctz(v); }

}  // namespace

qsizetype find(const char16_t* hay, qsizetype n, const char16_t* needle, qsizetype m, qsizetype from) {
    if (m <= 0 || from < 0 || n - from < m) return -1;
    const char16_t first = needle[0];
    const char16_t last = needle[m - 1];
    const qsizetype lastStart = n - m;  // last position where a match can begin
    qsizetype i = from;
#if ORV_SSE2
    // Compare the first and the last unit of the needle at eight positions at once; only
    // where both agree is the whole needle compared.
    const __m128i vf = _mm_set1_epi16(short(first));
    const __m128i vl = _mm_set1_epi16(short(last));
    for (; i + 8 <= lastStart + 1; i += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i + m - 1));
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(a, vf), _mm_cmpeq_epi16(b, vl))));
        while (mask) {
            const int bit = ctz(mask);
            const qsizetype pos = i + bit / 2;
            if (m <= 2 || std::memcmp(hay + pos + 1, needle + 1, size_t(m - 2) * 2) == 0) return pos;
            mask &= ~(3u << bit);
        }
    }
#endif
    for (; i <= lastStart; ++i)
        if (hay[i] == first && hay[i + m - 1] == last &&
            (m <= 2 || std::memcmp(hay + i + 1, needle + 1, size_t(m - 2) * 2) == 0))
            return i;
    return -1;
}

#if ORV_SSE2
namespace {

// One bit per unit of the sixteen in a then b: set where the unit is CR or LF.
inline unsigned breakMask16(__m128i a, __m128i b) {
    const __m128i cr = _mm_set1_epi16('\r');
    const __m128i lf = _mm_set1_epi16('\n');
    const __m128i ma = _mm_or_si128(_mm_cmpeq_epi16(a, cr), _mm_cmpeq_epi16(a, lf));
    const __m128i mb = _mm_or_si128(_mm_cmpeq_epi16(b, cr), _mm_cmpeq_epi16(b, lf));
    return unsigned(_mm_movemask_epi8(_mm_packs_epi16(ma, mb)));
}

inline unsigned breakMask16(const char16_t* p) {
    return breakMask16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8)));
}

}  // namespace
#endif

qsizetype findLineBreak(const char16_t* p, qsizetype n, qsizetype from) {
    qsizetype i = from;
#if ORV_SSE2
    for (; i + 16 <= n; i += 16)
        if (const unsigned mask = breakMask16(p + i)) return i + ctz(mask);
#endif
    for (; i < n; ++i)
        if (p[i] == '\r' || p[i] == '\n') return i;
    return n;
}

qsizetype countLineBreaks(const char16_t* p, qsizetype n) {
    qsizetype count = 0;
    qsizetype i = 0;
#if ORV_SSE2
    // An ending is an LF, or a CR whose next unit is not an LF: sixteen units and their
    // sixteen successors at a time. The per-byte tallies (0 or -1 each) are summed in bytes
    // and folded into count before they can wrap.
    const __m128i cr = _mm_set1_epi16('\r');
    const __m128i lf = _mm_set1_epi16('\n');
    const __m128i zero = _mm_setzero_si128();
    while (i + 17 <= n) {
        __m128i tally = zero;
        for (int round = 0; round < 255 && i + 17 <= n; ++round, i += 16) {
            auto at = [&](qsizetype k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k)); };
            const __m128i a0 = at(i), a1 = at(i + 8), b0 = at(i + 1), b1 = at(i + 9);
            const __m128i isLf = _mm_packs_epi16(_mm_cmpeq_epi16(a0, lf), _mm_cmpeq_epi16(a1, lf));
            const __m128i isCr = _mm_packs_epi16(_mm_cmpeq_epi16(a0, cr), _mm_cmpeq_epi16(a1, cr));
            const __m128i nextLf = _mm_packs_epi16(_mm_cmpeq_epi16(b0, lf), _mm_cmpeq_epi16(b1, lf));
            tally = _mm_sub_epi8(tally, _mm_or_si128(isLf, _mm_andnot_si128(nextLf, isCr)));
        }
        const __m128i sums = _mm_sad_epu8(tally, zero);
        count += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums));
    }
#endif
    for (; i < n; ++i)
        if (p[i] == '\n' || (p[i] == '\r' && !(i + 1 < n && p[i + 1] == '\n'))) ++count;
    return count;
}

qsizetype copyWithEndings(const char16_t* in, qsizetype n, const char16_t* eol, qsizetype m, char16_t* out) {
    qsizetype i = 0, k = 0;
    auto ending = [&] {
        for (qsizetype j = 0; j < m; ++j) out[k + j] = eol[j];
        k += m;
        i += (in[i] == '\r' && i + 1 < n && in[i + 1] == '\n') ? 2 : 1;
    };
#if ORV_SSE2
    // Sixteen units are copied whole, then only those before the first ending are kept.
    // Each unit read so far has given at most max(m, 1) units, so the copy stays in the room.
    while (i + 16 <= n) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k + 8), b);
        const unsigned mask = breakMask16(a, b);
        if (!mask) {
            i += 16;
            k += 16;
            continue;
        }
        const int run = ctz(mask);
        i += run;
        k += run;
        ending();
    }
#endif
    while (i < n) {
        const char16_t u = in[i];
        if (u == '\r' || u == '\n') {
            ending();
        } else {
            out[k++] = u;
            ++i;
        }
    }
    return k;
}

qsizetype findLastLineBreak(const char16_t* p, qsizetype to) {
    qsizetype i = to;
#if ORV_SSE2
    const __m128i cr = _mm_set1_epi16('\r');
    const __m128i lf = _mm_set1_epi16('\n');
    for (; i >= 8; i -= 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i - 8));
        const unsigned mask = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(a, cr), _mm_cmpeq_epi16(a, lf))));
        if (mask) return i - 8 + (31 - __builtin_clz(mask)) / 2;
    }
#endif
    while (i > 0) {
        --i;
        if (p[i] == '\r' || p[i] == '\n') return i;
    }
    return -1;
}

namespace {

// Folding of every unit of the Basic Multilingual Plane, built once from the platform's
// case folding; a unit whose folding leaves the plane keeps itself (lengths must stay).
const char16_t* bmpFold() {
    static std::once_flag once;
    static std::unique_ptr<char16_t[]> table;
    std::call_once(once, [] {
        table.reset(new char16_t[0x10000]);
        for (char32_t c = 0; c < 0x10000; ++c) {
            const char32_t f = (c >= 0xD800 && c < 0xE000) ? c : TextEncoding::foldCase(c);
            table[c] = f < 0x10000 ? char16_t(f) : char16_t(c);
        }
    });
    return table.get();
}

}  // namespace

void fold(const char16_t* src, char16_t* dst, qsizetype n) {
    const char16_t* t = nullptr;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = src[i];
        if (u < 0x80) {
            dst[i] = (u >= 'A' && u <= 'Z') ? char16_t(u + 32) : u;
            continue;
        }
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < n && src[i + 1] >= 0xDC00 && src[i + 1] < 0xE000) {
            const char32_t c = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (src[i + 1] - 0xDC00);
            char32_t f = TextEncoding::foldCase(c);
            if (f < 0x10000) f = c;
            dst[i] = char16_t(0xD800 + ((f - 0x10000) >> 10));
            dst[i + 1] = char16_t(0xDC00 + ((f - 0x10000) & 0x3FF));
            ++i;
            continue;
        }
        if (!t) t = bmpFold();
        dst[i] = t[u];
    }
}

}  // namespace TextSearch
