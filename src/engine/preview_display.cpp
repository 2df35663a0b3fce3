#include "engine/preview_display.h"

#include <QElapsedTimer>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// One insertion: large enough that the per-call work of the text area does not count, small
// enough (a few milliseconds) to keep each turn near its budget.
constexpr qsizetype kPiece = 32 * 1024;
// One turn of the event loop spends at most about this long on the text.
constexpr qint64 kTurnMs = 20;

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
    end.movePosition(QTextCursor::End);
    do {
        qsizetype stop = qMin(pos_ + kPiece, text_.size());
        // Never between CR and LF, which would make two line breaks of one, nor inside a
        // surrogate pair.
        if (stop < text_.size() &&
            ((text_.at(stop - 1) == u'\r' && text_.at(stop) == u'\n') || text_.at(stop - 1).isHighSurrogate()))
            ++stop;
        end.insertText(text_.mid(pos_, stop - pos_));
        pos_ = stop;
    } while (pos_ < text_.size() && spent.elapsed() < kTurnMs);
    if (pos_ < text_.size()) {
        turn_.start();
        return;
    }
    text_.clear();
    pos_ = 0;
    emit whole();
}
