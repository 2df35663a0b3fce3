/*
 * Converts between rule-list bytes and the three parallel lists of flags, search texts and
 * replacements. On reading, bytes pass through LineSplitter into text lines, parseRuleLines or
 * pairWordLines turns those into working lists, and buildRuleList settles row 0 and evens out the
 * lengths. Writing goes straight from the lists to UTF-8 and leaves row 0 out. Limits and read
 * errors are reported in the result structures, next to whatever was read so far.
 */
#include "rules/rulefile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "platform/textencoding.h"

namespace Rules {
namespace {

const QString kEncodSrc = QStringLiteral("Encod Src");
const QString kEncodDest = QStringLiteral("Encod Dest");

bool sameIgnoringCase(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QByteArrayView withoutBom(QByteArrayView b) {
    return b.startsWith("\xEF\xBB\xBF") ? b.sliced(3) : b;
}

// Splits bytes into lines as they arrive, so a file is never held whole.
class LineSplitter {
public:
    LineSplitter(LinesRead& out, int maxLines) : out_(out), max_(maxLines) {}

    // Returns false once a limit is passed: nothing more needs reading.
    bool feed(QByteArrayView bytes) {
        if (!headDone_) {
            // A byte-order mark may straddle two reads: hold the first bytes back.
            head_.append(bytes.data(), bytes.size());
            // Input shorter than three bytes in total never gets past this point; finish() hands
            // it on.
            if (head_.size() < 3) return true;
            headDone_ = true;
            return feedPlain(withoutBom(head_));
        }
        return feedPlain(bytes);
    }

    void finish() {
        if (!headDone_) {
            headDone_ = true;
            if (!feedPlain(withoutBom(head_))) return;
        }
        // Only a last line without a line end is still pending here, so "a" and "a" LF both give
        // one line.
        if (!pending_.isEmpty()) push();
    }

private:
    bool feedPlain(QByteArrayView bytes) {
        qsizetype start = 0;
        if (skipLF_ && !bytes.isEmpty()) {
            // The LF of a CR LF split across two reads.
            if (bytes[0] == '\n') start = 1;
            skipLF_ = false;
        }
        // Example: in "ab" CR LF "cd" the CR at index 2 pushes "ab", the LF at 3 is stepped over,
        // start becomes 4, and "cd" waits in pending_ for the next read or for finish().
        for (qsizetype i = start; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (c != '\n' && c != '\r') continue;
            pending_.append(bytes.data() + start, i - start);
            if (!push()) return false;
            if (c == '\r') {
                if (i + 1 == bytes.size())
                    skipLF_ = true;
                else if (bytes[i + 1] == '\n')
                    ++i;
            }
            start = i + 1;
        }
        pending_.append(bytes.data() + start, bytes.size() - start);
        if (pending_.size() > kMaxLineBytes) {
            out_.overLimit = true;
            return false;
        }
        return true;
    }

    bool push() {
        // Tested before appending, so a file of exactly max_ lines is not over the limit; one more
        // line is needed to set the flag.
        if (out_.lines.size() >= max_) {
            out_.overLimit = true;
            return false;
        }
        // Bytes that are not valid UTF-8 are dropped, characters kept whole.
        out_.lines.append(TextEncoding::utf8().decode(pending_));
        pending_.clear();
        return true;
    }

    // A line longer than this is no rule text: reading stops as at the line limit.
    static constexpr qsizetype kMaxLineBytes = qsizetype(1) << 24;

    LinesRead& out_;
    int max_;
    QByteArray head_;
    QByteArray pending_;
    bool headDone_ = false;
    bool skipLF_ = false;
};

}  // namespace

QByteArray formatRuleFile(const QList<bool>& drap, const QStringList& rech, const QStringList& repl, int n) {
    // The smallest last index wins, so an empty list gives -1 and the result is an empty byte
    // array.
    n = std::min<qsizetype>({qsizetype(n), drap.size() - 1, rech.size() - 1, repl.size() - 1});
    QString text;
    for (int i = 1; i <= n; ++i) {
        text += drap[i] ? QStringLiteral("True") : QStringLiteral("False");
        text += QLatin1Char('\t');
        text += rech[i];
        text += QLatin1Char('\t');
        text += repl[i];
        text += QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

LinesRead splitTextLines(QByteArrayView bytes, int maxLines) {
    LinesRead r;
    LineSplitter sp(r, maxLines);
    if (sp.feed(bytes)) sp.finish();
    return r;
}

LinesRead readTextLines(const QString& path, int maxLines) {
    LinesRead r;
    const QFileInfo fi(path);
    QFile f(path);
    if (!fi.isFile() || !f.open(QIODevice::ReadOnly)) {
        r.status = ReadStatus::CannotOpen;
        return r;
    }
    LineSplitter sp(r, maxLines);
    QByteArray buf(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 got = f.read(buf.data(), buf.size());
        if (got < 0) {
            r.status = ReadStatus::ReadError;
            // Keeps the unfinished line read before the error as the last line.
            sp.finish();
            return r;
        }
        if (got == 0) break;
        // Past a limit the status stays Ok; overLimit alone tells the caller that the rest was not
        // read. finish() is skipped so that the cut-off line is not added.
        if (!sp.feed(QByteArrayView(buf.constData(), got))) return r;
    }
    sp.finish();
    return r;
}

WorkLists parseRuleLines(const QStringList& lines) {
    WorkLists w;
    w.drap.reserve(lines.size());
    w.rech.reserve(lines.size());
    w.repl.reserve(lines.size());
    for (const QString& line : lines) {
        // Fields past the third are ignored; a missing field reads as empty.
        const QList<QStringView> f = QStringView(line).split(QLatin1Char('\t'));
        // Splitting an empty line still gives one empty field, so f[0] exists. Anything other than
        // "True", in any letter case, reads as a disabled rule.
        w.drap.append(f[0].compare(QLatin1String("True"), Qt::CaseInsensitive) == 0);
        w.rech.append(f.size() > 1 ? f[1].toString() : QString());
        w.repl.append(f.size() > 2 ? f[2].toString() : QString());
    }
    return w;
}

WorkLists pairWordLines(const QStringList& searches, const QStringList& replacements) {
    WorkLists w;
    w.rech = searches;
    // The flags follow the number of search texts. The replacements may differ in number;
    // buildRuleList cuts the lists to match.
    w.drap = QList<bool>(searches.size(), true);
    w.repl = replacements;
    return w;
}

BuiltList buildRuleList(WorkLists work, bool overLimit) {
    BuiltList b;
    WorkLists& w = work;
    // One empty list is enough to replace all three with the single encoding row.
    if (w.drap.isEmpty() || w.rech.isEmpty() || w.repl.isEmpty()) {
        w.drap = {false};
        w.rech = {kEncodSrc};
        w.repl = {kEncodDest};
    } else if (!(sameIgnoringCase(w.rech[0], kEncodSrc) && sameIgnoringCase(w.repl[0], kEncodDest))) {
        // The row goes in front of all three lists, so each flag stays with its own texts.
        w.drap.prepend(false);
        w.rech.prepend(kEncodSrc);
        w.repl.prepend(kEncodDest);
    }
    // Example: 3 flags, 3 searches and 2 replacements become 4, 4 and 3 when the encoding row is
    // added; 3 rows are kept and truncated is set.
    const qsizetype cF = w.drap.size(), cS = w.rech.size(), cR = w.repl.size();
    const bool equal = cF == cS && cR == cF;
    qsizetype count = std::min({cF, cS, cR});
    bool cut = overLimit;
    // Indexes start at 0, so a last index of 32766 means 32767 rows, the encoding row included.
    if (count > kMaxLastIndex + 1) {
        count = kMaxLastIndex + 1;
        cut = true;
    }
    w.drap.resize(count);
    w.rech.resize(count);
    w.repl.resize(count);
    b.rows = std::move(w);
    b.truncated = !equal || cut;
    return b;
}

}  // namespace Rules
