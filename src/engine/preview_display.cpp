#include "engine/preview_display.h"

#include <QElapsedTimer>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QVarLengthArray>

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

// Where a line with no break in t[limit - kLongestBlock, limit] is cut, at limit at most:
// the last place where the wrapping could break it anyway (after a space...), or else the
// last boundary between two characters as a reader sees them, so that the cut looks like
// one more wrap and never parts a surrogate pair, or a letter from its accents.
qsizetype cutPoint(const QString& t, qsizetype limit) {
    const qsizetype from = limit - kCutLook;
    // The character after the limit says whether the limit itself is such a place.
    const QStringView window = QStringView(t).mid(from, kCutLook + 1);
    unsigned char buffer[kCutLook + 2];
    for (const auto type : {QTextBoundaryFinder::Line, QTextBoundaryFinder::Grapheme}) {
        QTextBoundaryFinder finder(type, window, buffer, sizeof buffer);
        finder.setPosition(window.size());
        const qsizetype at = finder.toPreviousBoundary();
        if (at > 0) return from + at;
    }
    return t.at(limit - 1).isHighSurrogate() && t.at(limit).isLowSurrogate() ? limit - 1 : limit;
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
            const qsizetype cut = cutPoint(text_, limit);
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
