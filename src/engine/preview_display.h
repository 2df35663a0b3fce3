#pragma once
// The preview's text area fed in pieces. A converted file of 50 MB is over a million lines:
// handing it to the text area in one call holds the event loop for seconds. The text goes in
// piece by piece from the event loop instead: the first screen at once, the rest between
// events, each turn bounded in time. The mark and the save never read the text area; they
// work on the whole conversion.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QTimer>

class QPlainTextEdit;
class QTextDocument;

class PreviewDisplay : public QObject {
    Q_OBJECT
public:
    // area: a read-only plain text area that only this object fills from now on.
    PreviewDisplay(QPlainTextEdit* area, QObject* parent);
    ~PreviewDisplay() override;
    PreviewDisplay(const PreviewDisplay&) = delete;
    PreviewDisplay& operator=(const PreviewDisplay&) = delete;

    // Replaces the text shown, from its top. A text still going in is dropped for it.
    void show(const QString& text);
    // Part of the text is still to go in.
    bool feeding() const { return pos_ < text_.size(); }

signals:
    // The whole text is in the area (a text that fits one turn: before show() returns).
    void whole();

private:
    void feed();
    QTextDocument* newDocument() const;

    QPointer<QPlainTextEdit> area_;
    QTextDocument* doc_ = nullptr;  // the area's document, owned here
    QString text_;
    qsizetype pos_ = 0;
    QTimer turn_;
    // Freeing a document of a million lines takes a tenth of a second or more: an old one is
    // freed on this thread, where no one else touches it.
    QThread disposal_;
};
