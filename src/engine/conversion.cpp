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

std::function<void(Step)>& stepHook() {
    static std::function<void(Step)> hook;
    return hook;
}

}  // namespace

// ---- A stop while a file is converted whole -------------------------------------------

bool Halt::look(Step step) {
    since_ = 0;
    if (stepHook()) stepHook()(step);
    seen_ = seen_ || flag_;
    return seen_;
}

void setStepHook(std::function<void(Step)> hook) { stepHook() = std::move(hook); }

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

namespace {

// replaceLineEndings, with a halt when Halting (the text without one goes at full speed).
template <bool Halting>
QString lineEndingsIn(QString text, const QString& eol, bool* changed, Halt* halt) {
    if (changed) *changed = false;
    if (eol.isEmpty() || text.isEmpty()) return text;
    const char16_t* p = units(std::as_const(text));  // reading must not detach a shared text
    const qsizetype n = text.size();
    const bool toCrLf = eol.size() == 2;
    const char16_t e = eol.at(0).unicode();  // LF or CR for a one-unit ending
    // With a halt, no pass looks further than a block ahead for a line break, so that a text
    // without any still sees the stop; a run longer than that is copied a block at a time.
    const auto limit = [&](qsizetype i) { return Halting ? std::min(n, i + halt->block()) : n; };
    const auto stopped = [halt](qsizetype amount) { return Halting && halt->done(Step::LineEndings, amount); };
    // The next line break from i, or n (also once the stop is seen).
    const auto nextBreak = [&](qsizetype i) {
        for (;;) {
            const qsizetype end = limit(i);
            const qsizetype br = TextSearch::findLineBreak(p, end, i);
            if (stopped(br - i + 1)) return n;
            if (br < end || end == n) return br;
            i = end;
        }
    };
    // First pass: count the endings and see whether any differs from eol.
    qsizetype endings = 0, pairs = 0;
    bool differs = false;
    for (qsizetype i = nextBreak(0); i < n; i = nextBreak(i + 1)) {
        ++endings;
        if (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n') {
            ++pairs;
            ++i;
            differs = differs || !toCrLf;
        } else {
            differs = differs || toCrLf || p[i] != e;
        }
    }
    if (!differs || (Halting && halt->seen())) return text;
    if (changed) *changed = true;
    const qsizetype singles = endings - pairs;
    if (!toCrLf) {
        // Never longer: written in place from the front (detaching first if shared).
        char16_t* o = units(text);
        const char16_t* s = o;
        qsizetype k = 0;
        for (qsizetype i = 0; i < n;) {
            const qsizetype end = limit(i);
            const qsizetype br = TextSearch::findLineBreak(s, end, i);
            if (o + k != s + i) std::memmove(o + k, s + i, size_t(br - i) * 2);
            k += br - i;
            if (stopped(br - i + 1)) return text;
            if (br >= end) {
                i = end;
                continue;
            }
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
            if (stopped(1)) return text;
            continue;
        }
        // Copy the run of ordinary units that ends here.
        const qsizetype from = Halting ? std::max<qsizetype>(0, i - halt->block()) : 0;
        const qsizetype j = from + TextSearch::findLastLineBreak(o + from, i - from) + 1;
        const qsizetype len = i - j;
        k -= len;
        if (k != j) std::memmove(o + k, o + j, size_t(len) * 2);
        i = j;
        if (stopped(len + 1)) return text;
    }
    return text;
}

}  // namespace

QString replaceLineEndings(QString text, const QString& eol, bool* changed, Halt* halt) {
    if (halt) return lineEndingsIn<true>(std::move(text), eol, changed, halt);
    return lineEndingsIn<false>(std::move(text), eol, changed, nullptr);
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
// copy of the text is kept beside it, index for index, and rebuilt with it. With a halt, each
// pass counts the text it goes through, and once the stop is seen the text is left undefined.
class RuleRunner {
public:
    RuleRunner(const std::vector<Rule>& rules, Halt* halt) : rules_(rules), halt_(halt) {
        for (const Rule& r : rules) keepFold_ = keepFold_ || !r.caseSensitive;
    }

    // Returns true when some rule replaced something.
    bool run(std::u16string& text) {
        if (keepFold_) {
            fold_.resize(text.size());
            if (!foldAll(text)) return false;
        }
        bool changed = false;
        for (const Rule& r : rules_) {
            changed = apply(r, text) || changed;
            if (halt_ && halt_->seen()) return false;
        }
        return changed;
    }

private:
    // False when the stop was seen.
    bool foldAll(const std::u16string& text) {
        const auto n = qsizetype(text.size());
        const qsizetype step = halt_ ? halt_->block() : n;
        for (qsizetype i = 0; i < n;) {
            qsizetype end = std::min(n, i + step);
            if (end < n && QChar::isHighSurrogate(text[size_t(end - 1)])) ++end;  // a pair folds whole
            TextSearch::fold(text.data() + i, fold_.data() + i, end - i);
            if (halt_ && halt_->done(Step::Rules, end - i)) return false;
            i = end;
        }
        return true;
    }

    // The next match of r in hay from from, or -1 (also when the stop was seen). With a halt,
    // searched a block at a time.
    qsizetype search(const Rule& r, const std::u16string& hay, qsizetype from) {
        const auto m = qsizetype(r.search.size());
        const auto n = qsizetype(hay.size());
        if (!halt_) return TextSearch::find(hay.data(), n, r.search.data(), m, from);
        for (;;) {
            // Matches that start before from + block; the next search starts where they end.
            const qsizetype end = std::min(n, from + halt_->block() + m - 1);
            const qsizetype at = TextSearch::find(hay.data(), end, r.search.data(), m, from);
            const qsizetype next = at >= 0 ? at + m : std::max(from, end - m + 1);
            if (halt_->done(Step::Rules, next - from + 1)) return -1;
            if (at >= 0 || end >= n) return at;
            from = next;
        }
    }

    bool apply(const Rule& r, std::u16string& text) {
        const std::u16string& hay = r.caseSensitive ? text : fold_;
        const auto m = qsizetype(r.search.size());
        qsizetype at = search(r, hay, 0);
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
            at = search(r, hay, pos);
        }
        if (halt_ && halt_->seen()) return false;
        newText_.append(text, size_t(pos), std::u16string::npos);
        text.swap(newText_);
        if (keepFold_) {
            newFold_.append(fold_, size_t(pos), std::u16string::npos);
            fold_.swap(newFold_);
        }
        return true;
    }

    const std::vector<Rule>& rules_;
    Halt* const halt_;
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

// Appends from[0..n) to out; with a halt, a block at a time. False when the stop was seen.
template <typename Text, typename Unit>
bool appendAll(Text& out, const Unit* from, qsizetype n, Halt* halt) {
    const qsizetype step = halt ? halt->block() : n;
    for (qsizetype i = 0; i < n; i += step) {
        const qsizetype len = std::min(step, n - i);
        out.append(from + i, len);
        if (halt && halt->done(Step::Rules, len)) return false;
    }
    return true;
}

// With a halt, the result is undefined once the stop is seen.
QString applyRules(const QString& text, const std::vector<Rule>& rules, bool lineSafe, bool* changed, Halt* halt) {
    RuleRunner runner(rules, halt);
    const char16_t* p = units(text);
    const qsizetype n = text.size();
    if (!lineSafe || n <= kPiece) {
        std::u16string t;
        t.reserve(size_t(n));
        if (!appendAll(t, p, n, halt) || !runner.run(t)) return text;
        *changed = true;
        QString out;
        out.reserve(qsizetype(t.size()));
        appendAll(out, reinterpret_cast<const QChar*>(t.data()), qsizetype(t.size()), halt);
        return out;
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
            if (cut == pos) {
                // A line longer than a piece: it ends the piece. With a halt, its end is looked
                // for a block at a time, with a look at the stop between two blocks.
                qsizetype from = end, br = n;
                for (;;) {
                    const qsizetype ahead = halt ? std::min(n, from + halt->block()) : n;
                    br = TextSearch::findLineBreak(p, ahead, from);
                    if (br < ahead || ahead == n) break;
                    if (halt->done(Step::Rules, ahead - from)) return text;
                    from = ahead;
                }
                cut = br < n ? br + 1 : n;
            }
            end = cut;
        }
        piece.clear();
        if (!appendAll(piece, p + pos, end - pos, halt)) return text;
        const bool replaced = runner.run(piece);
        if (halt && halt->seen()) return text;
        if (replaced && !any) {
            out.reserve(n + n / 8);
            EncMemory::adviseLarge(out.data(), out.capacity() * 2);
            if (!appendAll(out, text.constData(), pos, halt)) return text;
            any = true;
        }
        if (any) out.append(reinterpret_cast<const QChar*>(piece.data()), qsizetype(piece.size()));
        pos = end;
    }
    if (!any) return text;
    *changed = true;
    return out;
}

QString runRules(const QString& text, int n, const InterfaceTh& th, bool* changed, Halt* halt) {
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
    return applyRules(text, rules, lineSafe, changed, halt);
}

}  // namespace

QString replaceAll(const QString& text, const QString& search, const QString& repl, bool caseSensitive) {
    if (search.isEmpty() || text.isEmpty()) return text;
    bool changed = false;
    return applyRules(text, {makeRule(search, repl, caseSensitive)}, false, &changed, nullptr);
}

QString RecherchRempl(const QString& text, int n, const InterfaceTh& th) {
    bool changed = false;
    return runRules(text, n, th, &changed, nullptr);
}

// ---- Conversion of one text -------------------------------------------------------------

Converted process(QString decoded, int n, const InterfaceTh& th, Halt* halt) {
    Converted c;
    if (!th.ThPopEoF.isEmpty()) {
        decoded = replaceLineEndings(std::move(decoded), th.ThPopEoF, &c.changed, halt);
    }
    if (th.ThDrapRechRemp && !(halt && halt->seen())) {
        bool changed = false;
        decoded = runRules(decoded, n, th, &changed, halt);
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

namespace {

// Decodes bytes as src a block of the halt at a time, each piece ending where no character is
// split, and hands each decoded piece to take (which returns false to go no further). The
// pieces together are the decoded text. False when take said so or the stop was seen.
bool decodeInBlocks(const QByteArray& bytes, const TextEncoding& src, Halt& halt, Step step,
                    const std::function<bool(const QString&, bool valid)>& take) {
    const TextEncoding next = src.continuation(bytes);
    for (qsizetype from = 0; from < bytes.size();) {
        const TextEncoding& enc = from == 0 ? src : next;
        qsizetype len = enc.pieceEnd(bytes, from, halt.block());
        if (len <= 0) len = bytes.size() - from;
        bool valid = true;
        const QString piece = enc.decode(QByteArray::fromRawData(bytes.constData() + from, len), &valid);
        if (!take(piece, valid) || halt.done(step, len)) return false;
        from += len;
    }
    return true;
}

}  // namespace

QString decodeSource(const QByteArray& bytes, const InterfaceTh& th, bool* valid, Halt* halt) {
    checkWholeText(2 * bytes.size());  // two bytes a unit, for most texts at least one unit a byte
    if (!halt || bytes.size() <= halt->block())
        return th.ThEncodSrc.decode(bytes, valid, lineEndingRoom(bytes, th.ThPopEoF));
    // The room the line endings need is counted first, a block at a time as well.
    qsizetype room = 0;
    for (qsizetype from = 0; th.ThPopEoF.size() == 2 && from < bytes.size(); from += halt->block()) {
        const qsizetype len = std::min(halt->block(), bytes.size() - from);
        room += lineEndingRoom(QByteArray::fromRawData(bytes.constData() + from, len), th.ThPopEoF);
        if (halt->done(Step::Decoding, len)) return QString();
    }
    // As the decoder itself would: one unit a byte at most for most members, grown otherwise.
    QString text;
    text.reserve(bytes.size() + room);
    EncMemory::adviseLarge(text.data(), text.capacity() * 2);
    bool allValid = true;
    decodeInBlocks(bytes, th.ThEncodSrc, *halt, Step::Decoding, [&](const QString& piece, bool ok) {
        text.append(piece.constData(), piece.size());
        allValid = allValid && ok;
        return true;
    });
    if (valid) *valid = allValid;
    return text;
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

bool sameText(const EncText& read, const QString& processed, const TextEncoding& src, Halt* halt) {
    if (!halt || read.bytes.size() <= halt->block()) return src.decode(read.bytes) == processed;
    qsizetype at = 0;
    const bool same = decodeInBlocks(read.bytes, src, *halt, Step::Comparing, [&](const QString& piece, bool) {
        if (QStringView(processed).mid(at, piece.size()) != piece) return false;
        at += piece.size();
        return true;
    });
    return same && at == processed.size();
}

}  // namespace Engine
