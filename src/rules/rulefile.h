#pragma once
// The rule-list file and the two-file import, as plain data: formatting rows into the
// file's bytes, reading a file's lines, and turning what was read into the three arrays.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace Rules {

// Rule rows are counted in 16 bits: the last row index stays below the largest Int16, so
// that neither a count nor "+" can overflow. Reading stops there.
inline constexpr int kMaxLastIndex = 32766;

// The reader's working lists, and the arrays they become.
struct WorkLists {
    QList<bool> drap;
    QStringList rech;
    QStringList repl;
};

// Rows 1..n as the file holds them: "True"/"False", TAB, search, TAB, replacement, CR LF.
QByteArray formatRuleFile(const QList<bool>& drap, const QStringList& rech, const QStringList& repl, int n);

enum class ReadStatus { Ok, CannotOpen, ReadError };
struct LinesRead {
    QStringList lines;  // what was read, also after a read error
    ReadStatus status = ReadStatus::Ok;
    bool overLimit = false;  // the file has more than maxLines lines; the rest was not read
};
// UTF-8 lines ended by CR, LF or CR LF; a leading byte-order mark is skipped, bytes that are
// not valid UTF-8 are dropped. Only a regular file (or a link to one) can be opened.
LinesRead readTextLines(const QString& path, int maxLines);
// The same splitting, for bytes already in memory.
LinesRead splitTextLines(QByteArrayView bytes, int maxLines);

// One-file form: each line cut at TAB into flag, search and replacement.
WorkLists parseRuleLines(const QStringList& lines);
// Two-file form: search texts and replacement texts paired by line, every rule enabled.
WorkLists pairWordLines(const QStringList& searches, const QStringList& replacements);

// The working lists made into the rule arrays: the encoding row settled, the lists cut to
// the shortest and to kMaxLastIndex.
struct BuiltList {
    WorkLists rows;
    bool truncated = false;  // lists of unequal length, or a file over the limit
};
BuiltList buildRuleList(WorkLists work, bool overLimit);

}  // namespace Rules
