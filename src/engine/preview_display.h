#pragma once
// The preview's text area fed in pieces. A converted file of 50 MB is over a million lines:
// handing it to the text area in one call holds the event loop for seconds. The text goes in
// piece by piece from the event loop instead: the first screen at once, the rest between
// events, each turn bounded in time. The text area lays a block out whole whenever it
// changes: a line longer than kLongestBlock goes in over several blocks, each noting how it
// ends (see PreviewArea), so that the cost stays with the length of the text, whatever the
// length of its lines. The mark and the save never read the text area; they work on the whole
// conversion.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>

#include "engine/preview.h"

class QPlainTextEdit;
class QTextCursor;
class QTextDocument;

class PreviewDisplay : public QObject {
    Q_OBJECT
public:
    // The most characters a block of the area holds: a longer line is cut for display
    // (where the wrapping could break it, when it can within the last few hundred; else
    // between two characters as a reader sees them).
    static constexpr qsizetype kLongestBlock = 4096;

    // area: a read-only plain text area that only this object fills from now on (a
    // PreviewArea, for what is copied from it to be the text).
    PreviewDisplay(QPlainTextEdit* area, QObject* parent);
    ~PreviewDisplay() override;
    PreviewDisplay(const PreviewDisplay&) = delete;
    PreviewDisplay& operator=(const PreviewDisplay&) = delete;

    // Replaces the text shown, from its top. A text still going in, and a preview still
    // being worked out, are dropped for it.
    void show(const QString& text);
    // Works a preview out on the display's own thread, then hands it to apply here, on the
    // window's thread; unless a newer show() or compute() came meanwhile: the newest wins.
    void compute(std::function<Engine::PreviewText()> work, std::function<void(Engine::PreviewText)> apply);
    // Part of the text is still to go in.
    bool feeding() const { return pos_ < text_.size(); }
    // A preview is being worked out.
    bool computing() const { return computing_; }

signals:
    // The whole text is in the area (a text that fits one turn: before show() returns).
    void whole();

private:
    void feed();
    void insertPiece(QTextCursor& end);
    QTextDocument* newDocument() const;

    QPointer<QPlainTextEdit> area_;
    QTextDocument* doc_ = nullptr;  // the area's document, owned here
    QString text_;
    qsizetype pos_ = 0;        // in text_, the first character not yet in the area
    qsizetype lineStart_ = 0;  // in text_, where the area's last block starts
    QTimer turn_;
    std::atomic<quint64> generation_{0};  // of the newest show() or compute()
    bool computing_ = false;
    QObject* worker_ = nullptr;           // lives on disposal_: the context of the computations
    // Freeing a document of a million lines takes a tenth of a second or more: an old one is
    // freed on this thread, where no one else touches it. The previews are worked out there too.
    QThread disposal_;
};
