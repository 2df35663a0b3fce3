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

qsizetype findLineBreak(const char16_t* p, qsizetype n, qsizetype from) {
    qsizetype i = from;
#if ORV_SSE2
    const __m128i cr = _mm_set1_epi16('\r');
    const __m128i lf = _mm_set1_epi16('\n');
    for (; i + 8 <= n; i += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const unsigned mask = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(a, cr), _mm_cmpeq_epi16(a, lf))));
        if (mask) return i + ctz(mask) / 2;
    }
#endif
    for (; i < n; ++i)
        if (p[i] == '\r' || p[i] == '\n') return i;
    return n;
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
