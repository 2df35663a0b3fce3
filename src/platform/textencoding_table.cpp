// Single- and double-byte members served from the registry's own tables.
//
// Decoding rejects an unassigned byte; for a lead byte whose pair is unassigned it rejects
// the lead alone when the next byte is ASCII (that byte is read again, so an ASCII
// character is never swallowed) and both bytes otherwise; a lead at the very end is
// rejected. Encoding is the exact inverse of decoding: a character (or a sequence, longest
// first) is written only when some byte string decodes to it.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/textencoding_codec.h"
#include "platform/textencoding_memory.h"

namespace EncCodec {

namespace {

using EncTables::kInvalid;
using EncTables::kLead;
using EncTables::kSeqBase;
using EncTables::kSeqEnd;

inline bool isSeq(char16_t u) { return u >= kSeqBase && u < kSeqEnd; }

class TableCodec final : public Codec {
public:
    explicit TableCodec(const EncTables::Table* t) : t_(t), dbcs_(t->pairs != nullptr) {
        asciiDecode_ = true;
        for (char16_t b = 0; b < 0x80; ++b) asciiDecode_ = asciiDecode_ && t_->singles[b] == b;
        latin1Decode_ = asciiDecode_;
        for (char16_t b = 0xA0; b < 0x100; ++b) latin1Decode_ = latin1Decode_ && t_->singles[b] == b;
        highLeads_ = true;  // so it is for every member here: the lead bytes are 81-FE at most
        for (int b = 0; b < 0x80; ++b) highLeads_ = highLeads_ && t_->singles[b] != kLead;
    }

    bool isValid(const char* s, qsizetype n) const override {
        auto p = reinterpret_cast<const uchar*>(s);
        if (!dbcs_) {
            for (qsizetype i = 0; i < n; ++i)
                if (t_->singles[p[i]] == kInvalid) return false;
            return true;
        }
        for (qsizetype i = 0; i < n;) {
            const int step = this->step(p, i, n);
            if (step <= 0) return false;
            i += step;
        }
        return true;
    }

    void removeInvalid(const char* s, qsizetype n, QByteArray& out) const override {
        auto p = reinterpret_cast<const uchar*>(s);
        qsizetype run = 0;
        for (qsizetype i = 0; i < n;) {
            const int step = dbcs_ ? this->step(p, i, n) : (t_->singles[p[i]] == kInvalid ? -1 : 1);
            if (step > 0) {
                i += step;
                continue;
            }
            out.append(s + run, i - run);
            i += -step;
            run = i;
        }
        out.append(s + run, n - run);
    }

    QString decode(const char* s, qsizetype n, bool* valid, qsizetype extra) const override {
        auto p = reinterpret_cast<const uchar*>(s);
        // One code unit per byte at most, except for sequences (grown then).
        QString r(n + extra, Qt::Uninitialized);
        EncMemory::adviseLarge(r.data(), (n + extra) * 2);
        char16_t* o = reinterpret_cast<char16_t*>(r.data());
        qsizetype k = 0;
        bool ok = true;
        if (!dbcs_ && !t_->seqCount) {
            // One unit per byte: no branch per byte, an unassigned byte just does not advance k.
            const char16_t* map = t_->singles;
            bool bad = false;
            qsizetype i = 0;
            for (; i + 16 <= n; i += 16) {
#if defined(__SSE2__)
                if (asciiDecode_) {
                    // Bytes that stand for themselves (ASCII, and A0-FF for the Latin-1 members)
                    // are widened sixteen at a time.
                    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
                    const __m128i other = latin1Decode_ ? _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(char(0xE0))),
                                                                         _mm_set1_epi8(char(0x80)))
                                                        : v;
                    if (!_mm_movemask_epi8(other)) {
                        const __m128i z = _mm_setzero_si128();
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + k), _mm_unpacklo_epi8(v, z));
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + k + 8), _mm_unpackhi_epi8(v, z));
                        k += 16;
                        continue;
                    }
                }
#endif
                for (int j = 0; j < 16; ++j) {
                    const char16_t u = map[p[i + j]];
                    o[k] = u;
                    k += u != kInvalid;
                    bad |= u == kInvalid;
                }
            }
            for (; i < n; ++i) {
                const char16_t u = map[p[i]];
                o[k] = u;
                k += u != kInvalid;
                bad |= u == kInvalid;
            }
            r.truncate(k);
            if (valid) *valid = !bad;
            return r;
        }
        for (qsizetype i = 0; i < n;) {
#if defined(__SSE2__)
            if (asciiDecode_ && n - i >= 16) {
                // ASCII bytes stand for themselves: widen sixteen at a time (k <= i, so there is room).
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
                const __m128i z = _mm_setzero_si128();
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o + k), _mm_unpacklo_epi8(v, z));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o + k + 8), _mm_unpackhi_epi8(v, z));
                const unsigned mask = unsigned(_mm_movemask_epi8(v));
                const int ascii = mask ? __builtin_ctz(mask) : 16;
                i += ascii;
                k += ascii;
                if (ascii == 16) continue;
            }
#endif
            char16_t u = t_->singles[p[i]];
            int step = 1;
            if (u == kLead) {
                step = this->step(p, i, n);
                u = step > 0 ? pair(p[i], p[i + 1]) : kInvalid;
                if (step < 0) step = -step;
            }
            i += step;
            if (u == kInvalid) {
                ok = false;
                continue;
            }
            if (!isSeq(u)) {
                o[k++] = u;
                continue;
            }
            const char16_t* q = t_->seq + t_->seqOff[u - kSeqBase];
            const int len = q[0];
            // A sequence is longer than its bytes: keep room for one unit per byte left (the
            // wide stores above rely on it), growing by half at least.
            if (k + len + (n - i) > r.size()) {
                r.resize(std::max(k + len + (n - i) + extra + 16, r.size() + r.size() / 2));
                o = reinterpret_cast<char16_t*>(r.data());
            }
            for (int j = 1; j <= len; ++j) o[k++] = q[j];
        }
        r.truncate(k);
        if (valid) *valid = ok;
        return r;
    }

    qsizetype encode(QStringView text, ByteSink& sink, bool) const override {
        const Enc& e = enc();
        const char16_t* p = text.utf16();
        const qsizetype n = text.size();
        qsizetype i = 0;
        if (!e.hasSeq) i = encodeBlocks(e, p, n, sink);
        if (i < 0) return -i - 1;
        while (i < n) {
            if (e.asciiFast) {
                i = asciiRun(p, n, i, sink);
                if (i >= n) break;
            }
            const char16_t u = p[i];
            if (e.hasSeq && e.starts(u)) {
                int used = 0;
                const quint16 code = e.matchSeq(p + i, n - i, used);
                if (used > 0) {
                    put(sink, code);
                    i += used;
                    continue;
                }
            }
            const quint16 code = e.lookup(u);
            if (!code) return i;
            put(sink, code);
            ++i;
        }
        return sink.flush() ? kEncoded : kSinkFailed;
    }

    qsizetype pieceEnd(const char* s, qsizetype n, qsizetype want, bool) const override {
        if (!dbcs_) return want;
        auto p = reinterpret_cast<const uchar*>(s);
        if (!highLeads_) return forwardCut(p, n, want);
        // A byte that cannot begin a pair ends a character however it is read: alone, as the
        // trail of a pair, or as the second of two bytes rejected together. After it (or from
        // s[0], which begins a character), in a run of leads, every character takes two bytes:
        // a lead followed by a byte from 80 up is read with it, as a pair or as two rejected
        // bytes. So characters begin at every second byte of the run, and a text without a
        // single ASCII byte is cut as close to want as any other.
        qsizetype start = want;
        while (start > 0 && t_->singles[p[start - 1]] == kLead) --start;
        const qsizetype cut = start + ((want - start) & ~qsizetype(1));
        return cut > 0 ? cut : forwardCut(p, n, want);
    }

    qsizetype sequenceTail(QStringView text) const override {
        const Enc& e = enc();
        if (!e.hasSeq) return 0;
        const char16_t* p = text.utf16();
        const qsizetype n = text.size();
        // The characters as encode takes them, longest sequence first: only where they
        // start does the next piece continue the same way. The first one near the end that
        // the next piece could make longer is held back, with all after it.
        const qsizetype near = n - (e.longest - 1);
        for (qsizetype i = 0; i < n;) {
            int used = 0;
            if (e.starts(p[i])) {
                if (i >= near && e.beginsLonger(p + i, n - i)) return n - i;
                e.matchSeq(p + i, n - i, used);
            }
            i += used > 0 ? used : 1;
        }
        return 0;
    }

    qsizetype firstUnencodable(QStringView text) const override {
        const Enc& e = enc();
        const char16_t* p = text.utf16();
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n;) {
            if (e.hasSeq && e.starts(p[i])) {
                int used = 0;
                e.matchSeq(p + i, n - i, used);
                if (used > 0) {
                    i += used;
                    continue;
                }
            }
            if (!e.lookup(p[i])) return i;
            ++i;
        }
        return -1;
    }

private:
    char16_t pair(uchar lead, uchar trail) const {
        return t_->pairs[(t_->leads[lead] - 1) * 256 + trail];
    }
    // The last character start at or before want (0 < want < n), found by reading from the start
    // of p, which begins a character; past want only when the first character ends there.
    qsizetype forwardCut(const uchar* p, qsizetype n, qsizetype want) const {
        for (qsizetype i = 0;;) {
            const qsizetype len = std::abs(step(p, i, n));
            if (i + len > want) return i > 0 ? i : len;
            i += len;
        }
    }
    // Length of the character at p[i] (1 or 2), or minus the number of bytes rejected.
    int step(const uchar* p, qsizetype i, qsizetype n) const {
        const char16_t u = t_->singles[p[i]];
        if (u != kLead) return u == kInvalid ? -1 : 1;
        if (i + 1 >= n) return -1;
        if (pair(p[i], p[i + 1]) != kInvalid) return 2;
        return p[i + 1] < 0x80 ? -1 : -2;
    }

    // Encoding side, built on first use. A code is 1 + the byte for a single byte, or
    // lead << 8 | trail for a pair (never below 0x8000); 0 is "cannot be written".
    struct Seq {
        std::u16string text;
        quint16 code;
    };
    struct Enc {
        std::vector<quint16> codes;  // indexed by code unit
        bool asciiFast = false;
        bool latin1Fast = false;  // A0-FF also written as themselves
        bool hasSeq = false;
        qsizetype longest = 0;  // units of the longest sequence
        std::vector<bool> starters;                           // units that begin a sequence
        std::unordered_map<char16_t, std::vector<Seq>> seqs;  // by first unit, longest first
        quint16 lookup(char16_t u) const { return codes[u]; }
        bool starts(char16_t u) const { return starters[u]; }
        quint16 matchSeq(const char16_t* p, qsizetype left, int& used) const {
            const auto it = seqs.find(p[0]);
            if (it != seqs.end())
                for (const Seq& s : it->second) {
                    const auto len = qsizetype(s.text.size());
                    if (len <= left && std::equal(s.text.begin(), s.text.end(), p)) {
                        used = int(len);
                        return s.code;
                    }
                }
            used = 0;
            return 0;
        }
        // p[0..left) is the beginning of a sequence longer than left units.
        bool beginsLonger(const char16_t* p, qsizetype left) const {
            const auto it = seqs.find(p[0]);
            if (it != seqs.end())
                for (const Seq& s : it->second)
                    if (qsizetype(s.text.size()) > left && std::equal(p, p + left, s.text.begin())) return true;
            return false;
        }
    };

    // Without sequences every unit stands alone: eight at a time, packed at once when they are
    // all ASCII. Returns where it stopped (the tail is left to the caller), or -1 - the index
    // of a unit that cannot be written.
    static qsizetype encodeBlocks(const Enc& e, const char16_t* p, qsizetype n, ByteSink& sink) {
        qsizetype i = 0;
        const quint16* codes = e.codes.data();
        while (n - i >= 64) {
            char* o = sink.reserve(64);
            int used = 0;
            for (int b = 0; b < 4; ++b, i += 8) {  // 32 units: at most 64 bytes
#if defined(__SSE2__)
                if (e.asciiFast) {
                    // Units that the table writes as the same byte: ASCII, and for the Latin-1
                    // members also A0-FF. Eight such units are packed at once.
                    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
                    const __m128i zero = _mm_setzero_si128();
                    __m128i same;
                    if (e.latin1Fast) {
                        const __m128i below100 = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xFF00))), zero);
                        const __m128i c1 = _mm_sub_epi16(v, _mm_set1_epi16(0x80));  // 80-9F become 0-1F
                        const __m128i inC1 = _mm_and_si128(_mm_cmpgt_epi16(c1, _mm_set1_epi16(-1)),
                                                           _mm_cmplt_epi16(c1, _mm_set1_epi16(0x20)));
                        same = _mm_andnot_si128(inC1, below100);
                    } else {
                        same = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xFF80))), zero);
                    }
                    if (_mm_movemask_epi8(same) == 0xFFFF) {
                        _mm_storel_epi64(reinterpret_cast<__m128i*>(o + used), _mm_packus_epi16(v, v));
                        used += 8;
                        continue;
                    }
                }
#endif
                for (int j = 0; j < 8; ++j) {
                    const quint16 code = codes[p[i + j]];
                    if (code < 0x8000) {
                        if (!code) {
                            sink.commit(used);
                            return -(i + j) - 1;
                        }
                        o[used++] = char(code - 1);
                    } else {
                        o[used++] = char(code >> 8);
                        o[used++] = char(code & 0xFF);
                    }
                }
            }
            sink.commit(used);
        }
        return i;
    }

    static void put(ByteSink& sink, quint16 code) {
        if (code < 0x8000) {
            sink.put(char(code - 1));
        } else {
            char* o = sink.reserve(2);
            o[0] = char(code >> 8);
            o[1] = char(code & 0xFF);
            sink.commit(2);
        }
    }

    const Enc& enc() const {
        std::call_once(once_, [this] { build(); });
        return enc_;
    }

    void build() const {
        Enc& e = enc_;
        e.codes.assign(0x10000, 0);
        std::map<std::u16string, quint16> seqCodes;
        auto add = [&](char16_t u, quint16 code) {
            if (u == kInvalid || u == kLead) return;
            if (!isSeq(u)) {
                if (!e.codes[u]) e.codes[u] = code;  // the lowest byte string wins
                return;
            }
            const char16_t* q = t_->seq + t_->seqOff[u - kSeqBase];
            const std::u16string s(q + 1, q + 1 + q[0]);
            seqCodes.emplace(s, code);  // keeps the first, the lowest
        };
        for (int b = 0; b < 256; ++b) add(t_->singles[b], quint16(b + 1));
        if (dbcs_)
            for (int l = 0; l < 256; ++l)
                if (t_->leads[l])
                    for (int tr = 0; tr < 256; ++tr) add(pair(uchar(l), uchar(tr)), quint16(l << 8 | tr));
        for (int k = 0; k < t_->preferCount; ++k) {
            const unsigned v = t_->prefer[k];
            const char16_t u = v < 0x100 ? t_->singles[v] : pair(uchar(v >> 8), uchar(v & 0xFF));
            const quint16 code = v < 0x100 ? quint16(v + 1) : quint16(v);
            if (isSeq(u)) {
                const char16_t* q = t_->seq + t_->seqOff[u - kSeqBase];
                seqCodes[std::u16string(q + 1, q + 1 + q[0])] = code;
            } else {
                e.codes[u] = code;
            }
        }
        e.hasSeq = !seqCodes.empty();
        e.starters.assign(e.hasSeq ? 0x10000 : 0, false);
        for (const auto& [text, code] : seqCodes) {
            e.starters[text[0]] = true;
            e.longest = std::max(e.longest, qsizetype(text.size()));
            e.seqs[text[0]].push_back(Seq{text, code});
        }
        for (auto& [first, list] : e.seqs)
            std::sort(list.begin(), list.end(), [](const Seq& a, const Seq& b) {
                return a.text.size() != b.text.size() ? a.text.size() > b.text.size() : a.text < b.text;
            });
        e.asciiFast = true;
        for (char16_t u = 0; u < 0x80; ++u)
            if (e.codes[u] != u + 1 || (e.hasSeq && e.starters[u])) e.asciiFast = false;
        e.latin1Fast = e.asciiFast;
        for (char16_t u = 0xA0; u < 0x100; ++u)
            if (e.codes[u] != u + 1 || (e.hasSeq && e.starters[u])) e.latin1Fast = false;
    }

    const EncTables::Table* t_;
    bool dbcs_;
    bool asciiDecode_;
    bool latin1Decode_;
    bool highLeads_;  // no byte below 80 begins a pair
    mutable std::once_flag once_;
    mutable Enc enc_;
};

}  // namespace

const Codec* tableCodec(const EncTables::Table* table) {
    // Codecs live for the whole run, one per table.
    static std::mutex m;
    static std::unordered_map<const EncTables::Table*, const Codec*> codecs;
    std::lock_guard<std::mutex> lock(m);
    const Codec*& c = codecs[table];
    if (!c) c = new TableCodec(table);
    return c;
}

}  // namespace EncCodec
