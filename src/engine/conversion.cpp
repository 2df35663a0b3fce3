#include "engine/conversion.h"

#include <algorithm>
#include <vector>

#include "engine/textsearch.h"
#include "platform/textencoding_memory.h"

namespace Engine {

namespace {

inline const char16_t* units(const QString& s) { return reinterpret_cast<const char16_t*>(s.constData()); }
inline char16_t* units(QString& s) { return reinterpret_cast<char16_t*>(s.data()); }

bool hasLineBreak(const QString& s) { return TextSearch::findLineBreak(units(s), s.size()) < s.size(); }

}  // namespace

// ---- Validity and cleaning ------------------------------------------------------------

QByteArray cleanInvalid(const QByteArray& bytes, const TextEncoding& enc, bool* stillInvalid) {
    QByteArray k = enc.removeInvalid(bytes);
    if (stillInvalid) *stillInvalid = !enc.isValidData(k);
    return k;
}

QString cleanUnencodable(const QString& text, const TextEncoding& enc) {
    qsizetype bad = enc.firstUnencodable(text);
    if (bad < 0) return text;
    QString out;
    out.reserve(text.size());
    qsizetype pos = 0;
    const QStringView all(text);
    while (bad >= 0) {
        out += all.sliced(pos, bad - pos);
        pos = bad + ((all[bad].isHighSurrogate() && bad + 1 < all.size() && all[bad + 1].isLowSurrogate()) ? 2 : 1);
        const QStringView rest = all.sliced(pos);
        // The encoder takes a U+FEFF at the start of what it is given for a signature; here
        // it is inside the text, where a member that is not a Unicode form cannot hold it.
        if (!enc.isUnicode() && !rest.isEmpty() && rest.front() == QChar(0xFEFF)) {
            bad = pos;
            continue;
        }
        const qsizetype r = enc.firstUnencodable(rest);
        bad = r < 0 ? -1 : pos + r;
    }
    out += all.sliced(pos);
    return out;
}

// ---- Line endings ---------------------------------------------------------------------

QString replaceLineEndings(QString text, const QString& eol, bool* changed) {
    if (changed) *changed = false;
    if (eol.isEmpty() || text.isEmpty()) return text;
    const char16_t* p = units(std::as_const(text));  // reading must not detach a shared text
    const qsizetype n = text.size();
    const bool toCrLf = eol.size() == 2;
    const char16_t e = eol.at(0).unicode();  // LF or CR for a one-unit ending
    // First pass: count the endings and see whether any differs from eol.
    qsizetype endings = 0, pairs = 0;
    bool differs = false;
    for (qsizetype i = TextSearch::findLineBreak(p, n); i < n; i = TextSearch::findLineBreak(p, n, i + 1)) {
        ++endings;
        if (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n') {
            ++pairs;
            ++i;
            differs = differs || !toCrLf;
        } else {
            differs = differs || toCrLf || p[i] != e;
        }
    }
    if (!differs) return text;
    if (changed) *changed = true;
    const qsizetype singles = endings - pairs;
    if (!toCrLf) {
        // Never longer: written in place from the front (detaching first if shared).
        char16_t* o = units(text);
        const char16_t* s = o;
        qsizetype k = 0;
        for (qsizetype i = 0; i < n;) {
            const qsizetype br = TextSearch::findLineBreak(s, n, i);
            if (o + k != s + i) std::memmove(o + k, s + i, size_t(br - i) * 2);
            k += br - i;
            if (br >= n) break;
            i = br + ((s[br] == '\r' && br + 1 < n && s[br + 1] == '\n') ? 2 : 1);  // before o overwrites it
            o[k++] = e;
        }
        text.truncate(k);
        return text;
    }
    // CR LF: grown by one unit per lone ending, filled from the back.
    const qsizetype newSize = n + singles;
    text.resize(newSize);
    char16_t* o = units(text);
    qsizetype k = newSize;
    for (qsizetype i = n; i > 0;) {
        const char16_t u = o[i - 1];
        if (u == '\n' || u == '\r') {
            if (u == '\n' && i >= 2 && o[i - 2] == '\r') i -= 2;
            else i -= 1;
            o[--k] = '\n';
            o[--k] = '\r';
            continue;
        }
        // Copy the run of ordinary units that ends here.
        const qsizetype j = TextSearch::findLastLineBreak(o, i) + 1;
        const qsizetype len = i - j;
        k -= len;
        if (k != j) std::memmove(o + k, o + j, size_t(len) * 2);
        i = j;
    }
    return text;
}

// ---- Rules ------------------------------------------------------------------------------

namespace {

struct Rule {
    std::u16string search;  // folded when !caseSensitive
    std::u16string repl;
    std::u16string replFolded;
    bool caseSensitive;
};

// Applies the rules in order to one piece of text. When some rule ignores case, a folded
// copy of the text is kept beside it, index for index, and rebuilt with it.
class RuleRunner {
public:
    explicit RuleRunner(const std::vector<Rule>& rules) : rules_(rules) {
        for (const Rule& r : rules) keepFold_ = keepFold_ || !r.caseSensitive;
    }

    // Returns true when some rule replaced something.
    bool run(std::u16string& text) {
        if (keepFold_) {
            fold_.resize(text.size());
            TextSearch::fold(text.data(), fold_.data(), qsizetype(text.size()));
        }
        bool changed = false;
        for (const Rule& r : rules_) changed = apply(r, text) || changed;
        return changed;
    }

private:
    bool apply(const Rule& r, std::u16string& text) {
        const std::u16string& hay = r.caseSensitive ? text : fold_;
        const auto m = qsizetype(r.search.size());
        const auto n = qsizetype(hay.size());
        qsizetype at = TextSearch::find(hay.data(), n, r.search.data(), m);
        if (at < 0) return false;
        newText_.clear();
        newFold_.clear();
        qsizetype pos = 0;
        while (at >= 0) {
            newText_.append(text, size_t(pos), size_t(at - pos));
            newText_ += r.repl;
            if (keepFold_) {
                newFold_.append(fold_, size_t(pos), size_t(at - pos));
                newFold_ += r.replFolded;
            }
            pos = at + m;
            at = TextSearch::find(hay.data(), n, r.search.data(), m, pos);
        }
        newText_.append(text, size_t(pos), std::u16string::npos);
        text.swap(newText_);
        if (keepFold_) {
            newFold_.append(fold_, size_t(pos), std::u16string::npos);
            fold_.swap(newFold_);
        }
        return true;
    }

    const std::vector<Rule>& rules_;
    bool keepFold_ = false;
    std::u16string fold_, newText_, newFold_;
};

std::u16string toU16(const QString& s) { return std::u16string(units(s), size_t(s.size())); }

std::u16string folded(const QString& s) {
    std::u16string f = toU16(s);
    TextSearch::fold(f.data(), f.data(), qsizetype(f.size()));
    return f;
}

Rule makeRule(const QString& search, const QString& repl, bool caseSensitive) {
    Rule r{caseSensitive ? toU16(search) : folded(search), toU16(repl), {}, caseSensitive};
    r.replFolded = folded(repl);
    return r;
}

// Pieces of about this many code units are run through every rule in turn, so the text is
// read from memory once rather than once per rule.
constexpr qsizetype kPiece = 16 * 1024;

QString applyRules(const QString& text, const std::vector<Rule>& rules, bool lineSafe, bool* changed) {
    RuleRunner runner(rules);
    const char16_t* p = units(text);
    const qsizetype n = text.size();
    if (!lineSafe || n <= kPiece) {
        std::u16string t(p, size_t(n));
        if (!runner.run(t)) return text;
        *changed = true;
        return QString(reinterpret_cast<const QChar*>(t.data()), qsizetype(t.size()));
    }
    // No rule can match or make a line break, so no match can cross one: each piece, cut
    // right after a line break, gives the same result alone as inside the whole text.
    QString out;
    bool any = false;
    std::u16string piece;
    for (qsizetype pos = 0; pos < n;) {
        qsizetype end = pos + kPiece;
        if (end >= n) {
            end = n;
        } else {
            qsizetype cut = end;
            while (cut > pos && p[cut - 1] != '\n' && p[cut - 1] != '\r') --cut;
            end = cut > pos ? cut : std::min(n, TextSearch::findLineBreak(p, n, end) + 1);
        }
        piece.assign(p + pos, size_t(end - pos));
        if (runner.run(piece)) {
            if (!any) {
                out.reserve(n + n / 8);
                EncMemory::adviseLarge(out.data(), out.capacity() * 2);
                out.append(text.constData(), pos);
                any = true;
            }
        }
        if (any) out.append(reinterpret_cast<const QChar*>(piece.data()), qsizetype(piece.size()));
        pos = end;
    }
    if (!any) return text;
    *changed = true;
    return out;
}

QString runRules(const QString& text, int n, const InterfaceTh& th, bool* changed) {
    const qsizetype rows = std::min({th.ThLBoxDrap.size(), th.ThLBoxRech.size(), th.ThLBoxRepl.size()});
    std::vector<Rule> rules;
    bool lineSafe = true;
    auto add = [&](qsizetype j, bool caseSensitive) {
        const QString& s = th.ThLBoxRech.at(j);
        if (!th.ThLBoxDrap.at(j) || s.isEmpty()) return;
        rules.push_back(makeRule(s, th.ThLBoxRepl.at(j), caseSensitive));
        lineSafe = lineSafe && !hasLineBreak(s) && !hasLineBreak(th.ThLBoxRepl.at(j));
    };
    if (rows > 0) add(0, false);  // the encoding row ignores case whatever the option says
    for (qsizetype j = 1; j <= n && j < rows; ++j) add(j, th.ThDrapCasseSbl);
    if (rules.empty()) return text;
    return applyRules(text, rules, lineSafe, changed);
}

}  // namespace

QString replaceAll(const QString& text, const QString& search, const QString& repl, bool caseSensitive) {
    if (search.isEmpty() || text.isEmpty()) return text;
    bool changed = false;
    return applyRules(text, {makeRule(search, repl, caseSensitive)}, false, &changed);
}

QString RecherchRempl(const QString& text, int n, const InterfaceTh& th) {
    bool changed = false;
    return runRules(text, n, th, &changed);
}

// ---- Conversion of one text -------------------------------------------------------------

Converted process(QString decoded, int n, const InterfaceTh& th) {
    Converted c;
    if (!th.ThPopEoF.isEmpty()) {
        decoded = replaceLineEndings(std::move(decoded), th.ThPopEoF, &c.changed);
    }
    if (th.ThDrapRechRemp) {
        bool changed = false;
        decoded = runRules(decoded, n, th, &changed);
        c.changed = c.changed || changed;
    }
    c.text = std::move(decoded);
    return c;
}

qsizetype lineEndingRoom(const QByteArray& bytes, const QString& eol) {
    // Converting to CR LF adds one unit per lone ending: reserved at decoding, the text then
    // grows in place instead of being copied. Every ending holds a CR or LF byte, so their
    // count is enough room.
    if (eol.size() != 2) return 0;
    return std::count(bytes.cbegin(), bytes.cend(), '\n') + std::count(bytes.cbegin(), bytes.cend(), '\r');
}

QString decodeSource(const QByteArray& bytes, const InterfaceTh& th, bool* valid) {
    checkWholeText(2 * bytes.size());  // two bytes a unit, for most texts at least one unit a byte
    return th.ThEncodSrc.decode(bytes, valid, lineEndingRoom(bytes, th.ThPopEoF));
}

Converted ReEncLFtexte(const EncText& text, int n, const InterfaceTh& th) {
    if (!th.ThEncodSrc.hasConverter()) {
        Converted c;
        c.text = QString::fromUtf8(text.bytes);
        c.hasConverter = false;
        return c;
    }
    bool valid = true;
    QString decoded = decodeSource(text.bytes, th, &valid);
    Converted c = process(std::move(decoded), n, th);
    c.valid = valid;
    return c;
}

bool sameText(const EncText& read, const QString& processed, const TextEncoding& src) {
    return src.decode(read.bytes) == processed;
}

}  // namespace Engine
