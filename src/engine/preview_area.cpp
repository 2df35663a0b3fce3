#include "engine/preview_area.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>

// A block's user state holds its line break: its one or two UTF-16 units (the second in
// the upper half), 0 for a cut; -1, the state of a block never noted, stands for LF.
namespace {

constexpr int kCut = 0;
constexpr int kLf = -1;

void appendEnd(QString& out, int state) {
    if (state == kLf) {
        out += u'\n';
    } else if (state != kCut) {
        out += QChar(char16_t(state & 0xFFFF));
        if (state >> 16) out += QChar(char16_t(state >> 16));
    }
}

}  // namespace

PreviewArea::PreviewArea(QWidget* parent) : QPlainTextEdit(parent) {}

void PreviewArea::setEnd(QTextBlock block, QStringView lineBreak) {
    int state = kCut;
    if (lineBreak == u"\n") state = kLf;
    else if (lineBreak.size() == 1) state = lineBreak.at(0).unicode();
    else if (lineBreak.size() == 2) state = lineBreak.at(0).unicode() | (lineBreak.at(1).unicode() << 16);
    block.setUserState(state);
}

QString PreviewArea::text(const QTextCursor& selection) {
    // The selected characters, each block separator as U+2029; they stand for the line
    // breaks of the blocks in turn, from the one where the selection starts.
    const QString raw = selection.selectedText();
    QTextBlock block = selection.document()->findBlock(selection.selectionStart());
    QString out;
    out.reserve(raw.size() + raw.size() / 16);
    qsizetype from = 0;
    for (qsizetype i = raw.indexOf(QChar::ParagraphSeparator); i >= 0;
         i = raw.indexOf(QChar::ParagraphSeparator, from)) {
        out += QStringView(raw).mid(from, i - from);
        appendEnd(out, block.userState());
        block = block.next();
        from = i + 1;
    }
    out += QStringView(raw).mid(from);
    return out;
}

QMimeData* PreviewArea::createMimeDataFromSelection() const {
    auto* data = new QMimeData;
    data->setText(text(textCursor()));
    return data;
}
