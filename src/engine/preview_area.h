#pragma once
// The preview's text area, filled by PreviewDisplay. Its document holds the text as it was
// given, save that each line break is one block separator and that a very long line may be
// cut over several blocks (the area lays a block out whole at each change, so a line of
// megabytes would cost seconds each time). Each block notes how it ended in the text: what
// is copied or dragged from the area is the text itself, its line breaks as they were and
// no cut.

#include <QPlainTextEdit>
#include <QStringView>

class QTextBlock;
class QTextCursor;

class PreviewArea : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit PreviewArea(QWidget* parent = nullptr);

    // Notes that `block` ended in the text with `lineBreak`: CR, LF, CR LF or another
    // character that ends a block (U+2029...); empty: a long line cut here, that goes on in
    // the next block. A block noted nothing ended with LF.
    static void setEnd(QTextBlock block, QStringView lineBreak);
    // The selected part of the text as it was given.
    static QString text(const QTextCursor& selection);

protected:
    QMimeData* createMimeDataFromSelection() const override;
};
