// Reading a file whole and writing one safely: the write goes to a temporary file in the
// same folder that replaces the target only once everything is written, so a failure
// (a full disk, a character the destination cannot hold) leaves the old file as it was.
#include <QFile>
#include <algorithm>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "engine/conversion.h"
#include "engine/textsearch.h"
#include "platform/filereplace.h"
#include "platform/textencoding_memory.h"

namespace Engine {

namespace {

QDateTime fromStatx(const statx_timestamp& t) {
    // In UTC: a date in local time would make Qt look the time zone up on every file.
    return QDateTime::fromMSecsSinceEpoch(qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000, Qt::UTC);
}

// Reads what fd holds from its start, size bytes expected; a file that grows meanwhile is
// read to its end all the same. False on a read error.
bool readAll(int fd, qint64 size, QByteArray& out) {
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    EncMemory::adviseLarge(bytes.data(), bytes.size());
    qsizetype got = 0;
    char probe[4096];  // past the expected size: finds the end, or what was added since
    for (;;) {
        const bool full = got == bytes.size();
        char* to = full ? probe : bytes.data() + got;
        const ssize_t r = ::read(fd, to, full ? sizeof probe : std::size_t(bytes.size() - got));
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (r == 0) break;
        if (full) {
            bytes.append(probe, r);
            got = bytes.size();
        } else {
            got += r;
        }
    }
    bytes.truncate(got);
    out = std::move(bytes);
    return true;
}

}  // namespace

bool LireFichier(const QString& path, const TextEncoding& src, EncText& text, FileDates& dates) {
    text = EncText{QByteArray(), src};
    try {
        const QByteArray name = QFile::encodeName(path);
        struct statx sx {};
        // Only a regular file is opened: opening a device or a pipe can have effects or wait.
        constexpr unsigned kWanted = STATX_BASIC_STATS | STATX_BTIME;
        if (name.isEmpty() || ::statx(AT_FDCWD, name.constData(), AT_SYMLINK_NOFOLLOW, kWanted, &sx) != 0) return true;
        const bool link = S_ISLNK(sx.stx_mode);
        if (link && ::statx(AT_FDCWD, name.constData(), 0, kWanted, &sx) != 0) return true;
        if (!S_ISREG(sx.stx_mode)) return true;
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) return true;
        QByteArray bytes;
        const bool ok = readAll(fd, qint64(sx.stx_size), bytes);
        ::close(fd);
        if (!ok) return true;
        text.bytes = std::move(bytes);
        dates.created = (sx.stx_mask & STATX_BTIME) ? fromStatx(sx.stx_btime) : QDateTime();
        dates.modified = fromStatx(sx.stx_mtime);
        dates.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
        dates.inode = sx.stx_ino;
        dates.mode = sx.stx_mode;
        dates.links = sx.stx_nlink;
        dates.owner = sx.stx_uid;
        dates.group = sx.stx_gid;
        dates.path = path;
        dates.link = link;
        dates.size = qint64(sx.stx_size);
        dates.mtime = timespec{time_t(sx.stx_mtime.tv_sec), long(sx.stx_mtime.tv_nsec)};
        dates.ctime = timespec{time_t(sx.stx_ctime.tv_sec), long(sx.stx_ctime.tv_nsec)};
        return false;
    } catch (const std::bad_alloc&) {
        text.bytes.clear();
        return true;
    }
}

namespace {

// Line endings in t[0..upTo): CR LF, LF and CR each count once; a CR at upTo - 1 followed by
// an LF at upTo is the first half of a CR LF, not an ending yet.
int lineBreaks(QStringView t, qsizetype upTo) {
    upTo = std::min(upTo, t.size());
    if (upTo <= 0) return 0;
    const char16_t* p = t.utf16();
    qsizetype lines = TextSearch::countLineBreaks(p, upTo);
    if (upTo < t.size() && p[upTo - 1] == u'\r' && p[upTo] == u'\n') --lines;
    return int(lines);
}

// The report of a character that cannot be written: the one at index in text, a piece that
// starts offset units into the whole text, on the given line.
void unrepresentable(WriteFailure* why, const QString& text, qsizetype index, qsizetype offset, int line) {
    if (!why) return;
    why->kind = WriteFailure::Unrepresentable;
    why->index = offset + index;
    const QChar c = text.at(index);
    const bool pair = c.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate();
    why->character = pair ? QChar::surrogateToUcs4(c, text.at(index + 1)) : c.unicode();
    why->line = line;
}

bool fail(WriteFailure* why, WriteFailure::Kind kind, const QString& message) {
    if (why) {
        why->kind = kind;
        why->message = message;
    }
    return true;
}

// The date goes on the temporary file, before it replaces the target: the rename keeps it,
// and a failure still leaves the target untouched. Linux cannot set a creation date; that
// is no failure. True when it failed (the writing is then cancelled).
bool keepDate(FileReplace::Pending& f, bool keepDates, const FileDates& dates, WriteFailure* why) {
    if (!keepDates || !dates.modified.isValid()) return false;
    // The file's own time to the nanosecond where it was read here; a date alone otherwise.
    const bool exact = dates.size >= 0;
    if (exact ? f.setModified(dates.mtime) : f.setModified(dates.modified)) return false;
    const QString message = f.errorString();
    f.cancel();
    return fail(why, WriteFailure::Dates, message);
}

// Puts a written file in place: at once, or through the group that flushes many together.
bool finish(FileReplace::Pending& f, FileReplace::Group* group, qsizetype tag, WriteFailure* why) {
    if (group) {
        group->add(std::move(f), tag);
        return false;
    }
    if (!f.commit()) return fail(why, WriteFailure::Io, f.errorString());
    return false;
}

// Opens the replacement of path. Written back where it was read, the file must still be the
// one read: one changed since by someone else is not replaced. True when it failed.
bool start(FileReplace::Pending& f, const QString& path, const FileDates& dates, WriteFailure* why) {
    const FileReplace::Known known{dates.device, dates.inode, dates.mode,  dates.links, dates.owner,
                                   dates.group,  dates.size,  dates.mtime, dates.ctime, dates.link};
    const bool same = dates.inode != 0 && !dates.path.isEmpty() && dates.path == path;
    if (f.open(path, same ? &known : nullptr)) return false;
    return fail(why, WriteFailure::Io, f.errorString());
}

}  // namespace

bool SauvFichier(const QString& path, const QString& text, const TextEncoding& dest, bool keepDates,
                 const FileDates& dates, WriteFailure* why, FileReplace::Group* group, qsizetype tag) {
    if (why) *why = WriteFailure();
    if (!dest.hasConverter()) return fail(why, WriteFailure::Io, QStringLiteral("no converter"));
    try {
        FileReplace::Pending f;
        if (start(f, path, dates, why)) return true;
        const qsizetype r = dest.encodeTo(text, [&f](const char* p, qsizetype n) { return f.write(p, n); });
        if (r >= 0) {
            f.cancel();
            unrepresentable(why, text, r, 0, 1 + lineBreaks(text, r));
            return true;
        }
        if (r != -1) {
            const QString message = f.errorString();
            f.cancel();
            return fail(why, WriteFailure::Io, message);
        }
        if (keepDate(f, keepDates, dates, why)) return true;
        return finish(f, group, tag, why);
    } catch (const std::bad_alloc&) {
        return fail(why, WriteFailure::Io, QStringLiteral("out of memory"));
    }
}

bool convertsInPieces(const InterfaceTh& th, int n) {
    if (!th.ThDrapRechRemp) return true;
    const qsizetype rows = std::min({th.ThLBoxDrap.size(), th.ThLBoxRech.size(), th.ThLBoxRepl.size()});
    for (qsizetype j = 0; j < rows && j <= std::max(n, 0); ++j)
        if (th.ThLBoxDrap.at(j) && !th.ThLBoxRech.at(j).isEmpty()) return false;
    return true;
}

namespace {

constexpr qsizetype kPieceBytes = 1 << 20;

// Hands f the processed text of text.bytes piece by piece; a CR that ends a piece waits for
// the next one, so that a CR LF pair is never cut. f returns false to stop.
template <class F>
bool forEachPiece(const EncText& text, const InterfaceTh& th, F f, bool* valid = nullptr) {
    const TextEncoding first = th.ThEncodSrc;
    const TextEncoding next = first.continuation(text.bytes);
    const qsizetype n = text.bytes.size();
    QString held;
    for (qsizetype pos = 0; pos < n;) {
        const qsizetype len = (pos == 0 ? first : next).pieceEnd(text.bytes, pos, kPieceBytes);
        bool ok = true;
        const QByteArray bytes = QByteArray::fromRawData(text.bytes.constData() + pos, len);
        QString piece = (pos == 0 ? first : next).decode(bytes, &ok);
        if (valid) *valid = *valid && ok;
        pos += len;
        if (!held.isEmpty()) {
            piece.prepend(held);
            held.clear();
        }
        if (pos < n && !th.ThPopEoF.isEmpty() && piece.endsWith(u'\r')) {
            held = QStringLiteral("\r");
            piece.chop(1);
        }
        if (!f(std::move(piece))) return false;
    }
    if (!held.isEmpty()) return f(std::move(held));
    return true;
}

// out = in with every line ending replaced by eol, written into out's own buffer, which is
// kept from one piece to the next.
void withEndings(QString& out, QStringView in, const QString& eol) {
    // Room for the longest result; resize leaves the new units unset, and the copy writes
    // every unit it keeps.
    out.resize(in.size() * std::max<qsizetype>(eol.size(), 1));
    const qsizetype k = TextSearch::copyWithEndings(in.utf16(), in.size(), QStringView(eol).utf16(), eol.size(),
                                                    reinterpret_cast<char16_t*>(out.data()));
    out.resize(k);
}

}  // namespace

bool piecesChange(const EncText& text, const InterfaceTh& th) {
    if (th.ThPopEoF.isEmpty()) return false;
    bool changed = false;
    forEachPiece(text, th, [&](QString piece) {
        replaceLineEndings(std::move(piece), th.ThPopEoF, &changed);
        return !changed;
    });
    return changed;
}

bool piecesEmpty(const EncText& text, const TextEncoding& src) {
    InterfaceTh th;
    th.ThEncodSrc = src;
    bool empty = true;
    forEachPiece(text, th, [&](const QString& piece) { return (empty = piece.isEmpty()); });
    return empty;
}

bool SauvConversion(const QString& path, const EncText& text, const InterfaceTh& th, const FileDates& dates,
                    WriteFailure* why, bool validOnly, FileReplace::Group* group, qsizetype tag) {
    if (why) *why = WriteFailure();
    const TextEncoding& dest = th.ThEncodDest;
    if (!dest.hasConverter() || !th.ThEncodSrc.hasConverter())
        return fail(why, WriteFailure::Io, QStringLiteral("no converter"));
    try {
        FileReplace::Pending f;
        if (start(f, path, dates, why)) return true;
        qsizetype done = 0;  // units of the processed text written so far
        int line = 1;
        bool started = false;
        qsizetype result = -1;  // as encodeTo's, and -3 for an invalid byte met with validOnly
        bool valid = true;
        QString converted;
        auto writePiece = [&](QString decoded) {
            if (validOnly && !valid) {
                result = -3;
                return false;
            }
            if (!th.ThPopEoF.isEmpty()) withEndings(converted, decoded, th.ThPopEoF);
            const QString& piece = th.ThPopEoF.isEmpty() ? decoded : converted;
            result = dest.encodeTo(piece, [&f](const char* p, qsizetype k) { return f.write(p, k); }, !started);
            if (result >= 0) {
                unrepresentable(why, piece, result, done, line + lineBreaks(piece, result));
                return false;
            }
            if (result != -1) return false;
            started = started || !piece.isEmpty();
            done += piece.size();
            line += lineBreaks(piece, piece.size());
            return true;
        };
        forEachPiece(text, th, writePiece, &valid);
        if (validOnly && !valid) result = -3;  // also when the last piece was the invalid one
        if (result == -3) {
            f.cancel();
            return fail(why, WriteFailure::Invalid, QStringLiteral("not valid in the source encoding"));
        }
        if (result >= 0) {
            f.cancel();
            return true;
        }
        if (result != -1) {
            const QString message = f.errorString();
            f.cancel();
            return fail(why, WriteFailure::Io, message);
        }
        if (keepDate(f, th.ThDrapConsvDates, dates, why)) return true;
        return finish(f, group, tag, why);
    } catch (const std::bad_alloc&) {
        return fail(why, WriteFailure::Io, QStringLiteral("out of memory"));
    }
}

}  // namespace Engine
