#include "engine/preview_display.h"

#include <QElapsedTimer>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QVarLengthArray>
#include <optional>
#include <unicode/ubrk.h>

#include "engine/preview_area.h"

namespace {

// One insertion: large enough that the per-call work of the text area does not count, small
// enough (a few milliseconds) to keep each turn near its budget.
constexpr qsizetype kPiece = 32 * 1024;
// One turn of the event loop spends at most about this long on the text.
constexpr qint64 kTurnMs = 20;
// A long line is cut where the wrapping could break it, looked for this far back from the
// most a block holds.
constexpr qsizetype kCutLook = 256;
static_assert(kCutLook < PreviewDisplay::kLongestBlock);

// The length of the line break at i in t, 0 if there is none there: the characters that
// end a block of a text document (CR LF counts as one break).
qsizetype breakAt(const QString& t, qsizetype i) {
    switch (t.at(i).unicode()) {
        case u'\r': return i + 1 < t.size() && t.at(i + 1) == u'\n' ? 2 : 1;
        case u'\n':
        case 0x2029:  // paragraph separator
        case 0xFDD0:  // the document's frame marks
        case 0xFDD1: return 1;
        default: return 0;
    }
}

// ICU's boundaries between characters as a reader sees them (grapheme clusters: a letter
// with its accents, a surrogate pair, the two letters of a flag). Given a block from its
// start, it looks back from the limit as far as the rules need (over a run of accents, or of
// flag letters, which pair up from the first) and never past the start.
class Graphemes {
public:
    Graphemes() {
        UErrorCode status = U_ZERO_ERROR;
        it_ = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
        if (U_FAILURE(status)) close();
    }
    ~Graphemes() { close(); }
    Graphemes(const Graphemes&) = delete;
    Graphemes& operator=(const Graphemes&) = delete;

    // Over t[from, to); false when ICU could not be opened (out of memory).
    bool setText(const QString& t, qsizetype from, qsizetype to) {
        UErrorCode status = U_ZERO_ERROR;
        if (it_) ubrk_setText(it_, reinterpret_cast<const UChar*>(t.constData() + from), int32_t(to - from), &status);
        return it_ && U_SUCCESS(status);
    }
    // The last boundary before `offset` (in the text set), then the one before it...; -1 past
    // the first.
    qsizetype preceding(qsizetype offset) { return ubrk_preceding(it_, int32_t(offset)); }
    qsizetype previous() { return ubrk_previous(it_); }

private:
    void close() {
        ubrk_close(it_);
        it_ = nullptr;
    }
    UBreakIterator* it_ = nullptr;
};

// Where a line with no break in t[start, limit] is cut (start: where its block starts, a line
// start or a cut; limit = start + kLongestBlock, before the end of t): the last place among its
// last kCutLook characters where the wrapping could break it anyway (after a space...) and
// that is a boundary between two characters as a reader sees them; or else the last such
// boundary in the block, so that the cut looks like one more wrap. One of those characters
// too long for a block (a letter with thousands of accents) fills it with no boundary: it is
// cut at the limit, between two code points, never inside a surrogate pair.
// A cut costs at most a block's length; one that falls far back (before a long run of
// accents) makes the next block at least as long as what it left out of its own, so that the
// whole line costs what its length does.
qsizetype cutPoint(const QString& t, qsizetype start, qsizetype limit, Graphemes& graphemes) {
    // The character after the limit, whole, says whether the limit itself is a boundary.
    const bool pairAtLimit = t.at(limit).isHighSurrogate() && limit + 1 < t.size() && t.at(limit + 1).isLowSurrogate();
    const qsizetype to = limit + (pairAtLimit ? 2 : 1);
    const qsizetype atLimit = t.at(limit - 1).isHighSurrogate() && t.at(limit).isLowSurrogate() ? limit - 1 : limit;
    if (!graphemes.setText(t, start, to)) return atLimit;
    // Before `to`, which starts a character: ICU would take an offset inside a surrogate pair
    // for the pair's start, and leave that out.
    const qsizetype last = start + graphemes.preceding(to - start);
    if (last <= start) return atLimit;

    // The break chances of the window and the boundaries, both walked back from the limit:
    // the first place that is both.
    const qsizetype from = limit - kCutLook;
    unsigned char buffer[kCutLook + 3];
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, QStringView(t).mid(from, to - from), buffer, sizeof buffer);
    lines.setPosition(limit + 1 - from);
    qsizetype chance = from + lines.toPreviousBoundary();
    qsizetype boundary = last;
    while (chance > from && boundary > from) {
        if (chance == boundary) return chance;
        if (chance > boundary) chance = from + lines.toPreviousBoundary();
        else boundary = start + graphemes.previous();
    }
    return last;
}

}  // namespace

PreviewDisplay::PreviewDisplay(QPlainTextEdit* area, QObject* parent) : QObject(parent), area_(area) {
    turn_.setSingleShot(true);
    turn_.setInterval(0);
    connect(&turn_, &QTimer::timeout, this, &PreviewDisplay::feed);
    disposal_.setObjectName(QStringLiteral("PreviewDisposal"));
    worker_ = new QObject;
    worker_->moveToThread(&disposal_);
    connect(&disposal_, &QThread::finished, worker_, &QObject::deleteLater);
    disposal_.start();
    doc_ = newDocument();
    area_->setDocument(doc_);
}

PreviewDisplay::~PreviewDisplay() {
    turn_.stop();
    ++generation_;  // a computation still running hands nothing back
    disposal_.quit();
    disposal_.wait();
    // The area, when it outlives this object, gets a document of its own back.
    if (area_ && area_->document() == doc_) area_->setDocument(nullptr);
    delete doc_;
}

QTextDocument* PreviewDisplay::newDocument() const {
    auto* d = new QTextDocument;
    d->setUndoRedoEnabled(false);  // a read-only preview: an undo history would only cost memory
    d->setDocumentLayout(new QPlainTextDocumentLayout(d));
    d->setDefaultFont(area_->font());
    return d;
}

void PreviewDisplay::compute(std::function<Engine::PreviewText()> work,
                             std::function<void(Engine::PreviewText)> apply) {
    turn_.stop();
    const quint64 mine = ++generation_;
    computing_ = true;
    QMetaObject::invokeMethod(worker_, [this, mine, work = std::move(work), apply = std::move(apply)] {
        if (generation_ != mine) return;  // already superseded: not worth working out
        Engine::PreviewText p;
        try {
            p = work();
        } catch (...) {
            // Out of memory on a huge file and the like: handed back as a file that could not
            // be read, so that the window never waits for a result that does not come.
            p = Engine::PreviewText();
            p.readFailed = true;
        }
        QMetaObject::invokeMethod(
            this,
            [this, mine, apply, p = std::move(p)]() mutable {
                if (generation_ != mine) return;
                computing_ = false;
                apply(std::move(p));
            },
            Qt::QueuedConnection);
    });
}

void PreviewDisplay::show(const QString& text) {
    turn_.stop();
    ++generation_;
    computing_ = false;
    text_ = text;
    pos_ = 0;
    lineStart_ = 0;
    if (!doc_->isEmpty()) {
        QTextDocument* const old = doc_;
        doc_ = newDocument();
        area_->setDocument(doc_);
        old->moveToThread(&disposal_);
        old->deleteLater();
    }
    if (text_.isEmpty()) {
        emit whole();
        return;
    }
    feed();
}

void PreviewDisplay::feed() {
    QElapsedTimer spent;
    spent.start();
    QTextCursor end(doc_);
    // One change for the area at the end of the turn; meanwhile no cursor asks for a layout.
    end.beginEditBlock();
    end.movePosition(QTextCursor::End);
    do {
        insertPiece(end);
    } while (pos_ < text_.size() && spent.elapsed() < kTurnMs);
    end.endEditBlock();
    if (pos_ < text_.size()) {
        turn_.start();
        return;
    }
    text_.clear();
    pos_ = 0;
    lineStart_ = 0;
    emit whole();
}

void PreviewDisplay::insertPiece(QTextCursor& end) {
    // Whole lines, or parts of a long one, up to about kPiece characters: never between CR
    // and LF, which would make two line breaks of one.
    const qsizetype size = text_.size();
    const qsizetype stop = qMin(pos_ + kPiece, size);
    const int first = doc_->blockCount() - 1;  // the block the piece goes on
    QVarLengthArray<QStringView, 64> ends;     // the line breaks of the blocks it ends, in turn
    qsizetype from = pos_;                     // not yet inserted
    std::optional<Graphemes> graphemes;        // opened at the first cut
    while (pos_ < stop) {
        // The block holds text_[lineStart_, limit) at most; a break at the limit itself still
        // ends it in time.
        const qsizetype limit = lineStart_ + kLongestBlock;
        const qsizetype scanEnd = qMin(size, limit + 1);
        qsizetype i = pos_;
        qsizetype n = 0;
        while (i < scanEnd && (n = breakAt(text_, i)) == 0) ++i;
        if (n > 0) {
            ends.append(QStringView(text_).mid(i, n));
            pos_ = lineStart_ = i + n;
        } else if (size <= limit) {
            // The rest of the text fits the block. (The scan reaching the end of the text is
            // not enough: it goes one character past the limit.)
            pos_ = size;
        } else {
            // A line longer than a block holds: the document gets a break of its own there.
            if (!graphemes) graphemes.emplace();
            const qsizetype cut = cutPoint(text_, lineStart_, limit, *graphemes);
            end.insertText(text_.mid(from, cut - from));
            end.insertBlock();
            ends.append(QStringView());
            from = pos_ = lineStart_ = cut;
        }
    }
    if (from < pos_) end.insertText(text_.mid(from, pos_ - from));
    QTextBlock block = doc_->findBlockByNumber(first);
    for (const QStringView lineBreak : ends) {
        PreviewArea::setEnd(block, lineBreak);
        block = block.next();
    }
}
