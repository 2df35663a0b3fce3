// Reading a file and writing one safely: the write goes to a temporary file in the same
// folder that replaces the target only once everything is written, so a failure (a full
// disk, a character the destination cannot hold) leaves the old file as it was. A file
// converted without rules goes from one to the other piece by piece.
#include <QFile>
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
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

std::atomic<qsizetype> wholeTextLimit{0};

std::function<void(qint64)>& pieceHook() {
    static std::function<void(qint64)> hook;
    return hook;
}

// Between two pieces of a file converted in pieces: the test seam, then whether a stop was
// asked for. A stop need not wait for the rest of a file of many gigabytes.
bool stopAsked(const std::atomic<bool>* stop, qint64& pieces) {
    ++pieces;
    if (pieceHook()) pieceHook()(pieces);
    return stop && *stop;
}

}  // namespace

void setPieceHook(std::function<void(qint64)> hook) { pieceHook() = std::move(hook); }

void setWholeTextLimit(qsizetype bytes) { wholeTextLimit = bytes; }

void checkWholeText(qsizetype bytes) {
    const qsizetype limit = wholeTextLimit;
    if (limit > 0 && bytes > limit) throw std::bad_alloc();
}

SourceFile::~SourceFile() { close(); }

void SourceFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    mount_ = -1;
    size_ = got_ = 0;
    racy_ = false;
    digest_.clear();
}

QByteArray SourceFile::location() const {
    if (fd_ < 0) return {};
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd_);
    char name[PATH_MAX];
    const ssize_t n = ::readlink(link, name, sizeof name);
    if (n <= 0 || std::size_t(n) >= sizeof name || name[0] != '/') return {};
    QByteArray out(name, qsizetype(n));
    // The system adds this to the name of a file removed since it was opened (by that name:
    // another link may keep it); a file may also be named so. Only a name that holds the open
    // file itself is its name.
    static constexpr char kRemoved[] = " (deleted)";
    if (out.endsWith(kRemoved)) {
        struct statx there {}, open {};
        if (::statx(AT_FDCWD, out.constData(), AT_SYMLINK_NOFOLLOW, STATX_INO, &there) != 0 ||
            ::statx(fd_, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_INO, &open) != 0 ||
            there.stx_ino != open.stx_ino || there.stx_dev_major != open.stx_dev_major ||
            there.stx_dev_minor != open.stx_dev_minor)
            return {};
    }
    return out;
}

bool SourceFile::open(const QString& path, FileDates& dates) {
    close();
    const QByteArray name = QFile::encodeName(path);
    struct statx sx {};
    // Only a regular file is opened: opening a device or a pipe can have effects or wait.
    constexpr unsigned kWanted = STATX_BASIC_STATS | STATX_BTIME;
    if (name.isEmpty() || ::statx(AT_FDCWD, name.constData(), AT_SYMLINK_NOFOLLOW, kWanted, &sx) != 0) return true;
    const bool link = S_ISLNK(sx.stx_mode);
    if (link && ::statx(AT_FDCWD, name.constData(), 0, kWanted, &sx) != 0) return true;
    if (!S_ISREG(sx.stx_mode)) return true;
    fd_ = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) return true;
    // The dates and size are those of the file opened, which the path may no longer name, as
    // its file system has them: one in user space or on the network may otherwise serve what
    // the kernel still holds (the check before the rename asks it the same way).
    if (::statx(fd_, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, kWanted | STATX_MNT_ID, &sx) != 0 ||
        !S_ISREG(sx.stx_mode)) {
        close();
        return true;
    }
    mount_ = (sx.stx_mask & STATX_MNT_ID) && sx.stx_mnt_id <= quint64(INT_MAX) ? int(sx.stx_mnt_id) : -1;
    size_ = qint64(sx.stx_size);
    dates.created = (sx.stx_mask & STATX_BTIME) ? fromStatx(sx.stx_btime) : QDateTime();
    dates.modified = fromStatx(sx.stx_mtime);
    const FileReplace::FileId id = FileReplace::fileId(sx);
    dates.device = id.device;
    dates.inode = id.inode;
    dates.born = id.born;
    dates.mode = sx.stx_mode;
    dates.links = sx.stx_nlink;
    dates.owner = sx.stx_uid;
    dates.group = sx.stx_gid;
    dates.path = path;
    dates.link = link;
    dates.size = size_;
    dates.mtime = timespec{time_t(sx.stx_mtime.tv_sec), long(sx.stx_mtime.tv_nsec)};
    dates.ctime = timespec{time_t(sx.stx_ctime.tv_sec), long(sx.stx_ctime.tv_nsec)};
    // The coarsest tick of the usual file systems is 2 s (vfat); a second more for the clock
    // the file system takes its times from.
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    constexpr qint64 kRacy = qint64(3) * 1000000000;
    const qint64 modified = qint64(sx.stx_mtime.tv_sec) * 1000000000 + sx.stx_mtime.tv_nsec;
    racy_ = modified > qint64(now.tv_sec) * 1000000000 + now.tv_nsec - kRacy;
    dates.racy = racy_;
    return false;
}

qsizetype SourceFile::read(char* to, qsizetype n) {
    if (fd_ < 0) return -1;
    n = qsizetype(std::min<qint64>(n, size_ - got_));
    qsizetype k = 0;
    while (k < n) {
        const ssize_t r = ::read(fd_, to + k, std::size_t(n - k));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return -1;  // an error, or the file is shorter than it was
        k += r;
    }
    got_ += k;
    if (racy_) digest_.add(to, k);
    return k;
}

bool SourceFile::changedAtEnd() {
    if (fd_ < 0) return true;
    char probe;
    ssize_t r;
    do r = ::read(fd_, &probe, 1);
    while (r < 0 && errno == EINTR);
    return r != 0 || changedSize();
}

bool SourceFile::changedSize() const {
    struct stat st {};
    return fd_ < 0 || ::fstat(fd_, &st) != 0 || qint64(st.st_size) != size_;
}

bool SourceFile::rewind() {
    if (fd_ < 0 || ::lseek(fd_, 0, SEEK_SET) != 0) return false;
    got_ = 0;
    digest_.clear();
    return true;
}

bool SourceFile::readAll(QByteArray& out, Halt* halt) {
    try {
        checkWholeText(qsizetype(size_));
        if (size_ > std::numeric_limits<qsizetype>::max() / 2 || !rewind()) return true;
        QByteArray bytes(qsizetype(size_), Qt::Uninitialized);
        EncMemory::adviseLarge(bytes.data(), bytes.size());
        const qsizetype step = halt ? halt->block() : bytes.size();
        for (qsizetype k = 0; k < bytes.size(); k += step) {
            const qsizetype n = std::min(step, bytes.size() - k);
            if (read(bytes.data() + k, n) != n || (halt && halt->done(Step::Reading, n))) return true;
        }
        if (changedAtEnd()) return true;
        out = std::move(bytes);
        return false;
    } catch (const std::bad_alloc&) {
        return true;
    }
}

bool LireFichier(const QString& path, const TextEncoding& src, EncText& text, FileDates& dates) {
    text = EncText{QByteArray(), src};
    SourceFile in;
    FileDates read;
    if (in.open(path, read) || in.readAll(text.bytes)) return true;
    dates = read;
    return false;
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
void unrepresentable(WriteFailure* why, const QString& text, qsizetype index, qsizetype offset, qint64 line) {
    if (!why) return;
    why->kind = WriteFailure::Unrepresentable;
    why->index = offset + index;
    const QChar c = text.at(index);
    const bool pair = c.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate();
    why->character = pair ? QChar::surrogateToUcs4(c, text.at(index + 1)) : c.unicode();
    why->line = int(std::min<qint64>(line, std::numeric_limits<int>::max()));  // past that, the last line counted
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
    // The file's own time to the nanosecond where it is known and is still the date to keep
    // (the same millisecond); a date alone otherwise.
    const qint64 ms = qint64(dates.mtime.tv_sec) * 1000 + dates.mtime.tv_nsec / 1000000;
    const bool exact = (dates.mtime.tv_sec != 0 || dates.mtime.tv_nsec != 0) && dates.modified.toMSecsSinceEpoch() == ms;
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

// Written back where it was read.
bool writtenBack(const QString& path, const FileDates& dates) {
    return dates.inode != 0 && !dates.path.isEmpty() && dates.path == path;
}

// Opens the replacement of path. Written back where it was read, the file must still be the
// one read: one changed since by someone else is not replaced. True when it failed.
bool start(FileReplace::Pending& f, const QString& path, const FileDates& dates, WriteFailure* why) {
    const FileReplace::Known known{dates.device, dates.inode, dates.mode,  dates.links, dates.owner,
                                   dates.group,  dates.size,  dates.mtime, dates.ctime, dates.link};
    if (f.open(path, writtenBack(path, dates) ? &known : nullptr)) return false;
    return fail(why, WriteFailure::Io, f.errorString());
}

// A file modified just before it was read is also compared byte for byte before it is
// replaced: an edit within the file system's tick keeps its size and times.
void sameBytes(FileReplace::Pending& f, const QString& path, const FileDates& dates, quint64 digest) {
    if (dates.racy && writtenBack(path, dates)) f.expectContent(digest);
}

// SauvFichier; with content, the digest of the bytes read, compared again before the rename
// when the file was modified just before it was read.
bool save(const QString& path, const QString& text, const TextEncoding& dest, bool keepDates, const FileDates& dates,
          const quint64* content, WriteFailure* why, FileReplace::Group* group, qsizetype tag, Halt* halt) {
    if (why) *why = WriteFailure();
    if (!dest.hasConverter()) return fail(why, WriteFailure::Io, QStringLiteral("no converter"));
    try {
        FileReplace::Pending f;
        if (start(f, path, dates, why)) return true;
        const qsizetype r = dest.encodeTo(text, [&f, halt](const char* p, qsizetype n) {
            return f.write(p, n) && !(halt && halt->done(Step::Writing, n));
        });
        if (r >= 0) {
            f.cancel();
            unrepresentable(why, text, r, 0, 1 + lineBreaks(text, r));
            return true;
        }
        if (r != -1) {
            const QString message = f.errorString();
            f.cancel();  // a stop drops the new file as a failure does
            if (halt && halt->seen()) return true;
            return fail(why, WriteFailure::Io, message);
        }
        if (keepDate(f, keepDates, dates, why)) return true;
        if (content) sameBytes(f, path, dates, *content);
        return finish(f, group, tag, why);
    } catch (const std::bad_alloc&) {
        return fail(why, WriteFailure::Io, QStringLiteral("out of memory"));
    }
}

}  // namespace

QString unwritableText(char32_t character, int line) {
    // The code as Unicode writes it, upper case, at least four digits.
    const QString code = QStringLiteral("U+%1").arg(uint(character), 4, 16, QLatin1Char('0')).toUpper();
    // The character itself only where it shows as itself: not a space, a control or format
    // character, a combining mark (it would sit on the quote), a surrogate, or an unassigned
    // or private code. French quotes, with the no-break spaces French puts inside them.
    QString nom = code;
    switch (QChar::category(character)) {
        case QChar::Mark_NonSpacing: case QChar::Mark_SpacingCombining: case QChar::Mark_Enclosing:
        case QChar::Separator_Space: case QChar::Separator_Line: case QChar::Separator_Paragraph:
        case QChar::Other_Control: case QChar::Other_Format: case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse: case QChar::Other_NotAssigned: break;
        default:
            nom = QStringLiteral("\u00AB\u00A0") + QString::fromUcs4(&character, 1) + QStringLiteral("\u00A0\u00BB (") +
                  code + QLatin1Char(')');
    }
    return QStringLiteral("Le caract\u00E8re %1 de la ligne %2 n'existe pas dans l'encodage de destination.")
        .arg(nom)
        .arg(line);
}

bool SauvFichier(const QString& path, const QString& text, const TextEncoding& dest, bool keepDates,
                 const FileDates& dates, WriteFailure* why, FileReplace::Group* group, qsizetype tag, Halt* halt) {
    return save(path, text, dest, keepDates, dates, nullptr, why, group, tag, halt);
}

bool convertsInPieces(const InterfaceTh& th, int n) {
    if (!th.ThDrapRechRemp) return true;
    const qsizetype rows = std::min({th.ThLBoxDrap.size(), th.ThLBoxRech.size(), th.ThLBoxRepl.size()});
    for (qsizetype j = 0; j < rows && j <= std::max(n, 0); ++j)
        if (th.ThLBoxDrap.at(j) && !th.ThLBoxRech.at(j).isEmpty()) return false;
    return true;
}

namespace {

// The decoded text of a file, piece by piece: each piece of bytes ends where no character is
// split, and a CR that ends a piece waits for the next one, so that a CR LF pair is never cut
// (neither its conversion nor the line count may see it as two endings).
class Pieces {
public:
    Pieces(SourceFile& in, const TextEncoding& src, qsizetype pieceBytes)
        : in_(in), first_(src), want_(std::max<qsizetype>(pieceBytes, 1)) {}

    // The next piece (perhaps empty, when every byte of it is rejected); false at the end of
    // the file or on a read failure (failed() tells which). *valid: no byte was rejected.
    bool next(QString& text, bool& valid) {
        valid = true;
        if (ended_) return false;
        qsizetype want = want_;
        qsizetype cut = 0;
        for (;;) {
            // One byte past want shows whether a cut there would split a character.
            if (!fill(want + 1)) return false;
            if (len_ <= want) {
                cut = len_;  // the end of the file
                break;
            }
            cut = (isFirst_ ? first_ : next_).pieceEnd(QByteArray::fromRawData(buf_.data(), len_), 0, want);
            if (cut < len_ || in_.atEnd()) break;
            want = len_ + want_;  // no character ends in what is held: take more
        }
        if (cut == 0) {
            ended_ = true;
            if (in_.changedAtEnd()) return !(failed_ = true);
            if (held_.isEmpty()) return false;
            text = std::move(held_);
            held_.clear();
            return true;
        }
        // The byte order of the later pieces, from a mark that the first piece holds whole
        // (the bytes read first may be fewer than a mark when pieces are small).
        if (isFirst_) next_ = first_.continuation(QByteArray::fromRawData(buf_.data(), len_));
        text = (isFirst_ ? first_ : next_).decode(QByteArray::fromRawData(buf_.data(), cut), &valid);
        isFirst_ = false;
        std::memmove(buf_.data(), buf_.data() + cut, std::size_t(len_ - cut));
        len_ -= cut;
        if (!held_.isEmpty()) {
            text.prepend(held_);
            held_.clear();
        }
        if (text.endsWith(u'\r') && (len_ > 0 || !in_.atEnd())) {
            held_ = QStringLiteral("\r");
            text.chop(1);
        }
        return true;
    }

    bool failed() const { return failed_; }

private:
    // Holds at least n bytes, or all that is left of the file. False on a read failure.
    bool fill(qsizetype n) {
        if (buf_.size() < n) buf_.resize(n);
        while (len_ < n && !in_.atEnd()) {
            const qsizetype r = in_.read(buf_.data() + len_, n - len_);
            if (r < 0) {
                ended_ = failed_ = true;
                return false;
            }
            len_ += r;
        }
        return true;
    }

    SourceFile& in_;
    const TextEncoding first_;  // the first piece: a byte-order mark may open it
    TextEncoding next_;         // the later ones: the byte order the mark gave, if any
    const qsizetype want_;
    QByteArray buf_;
    qsizetype len_ = 0;
    bool isFirst_ = true;
    bool ended_ = false;
    bool failed_ = false;
    QString held_;
};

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

Outcome withoutConverter(bool empty, bool force) {
    // Nothing decodes: an empty file stays as it is; forced, any other would come out empty,
    // which is never written over a file.
    if (empty) return Outcome::Untouched;
    return force ? Outcome::WriteFailed : Outcome::EncodingFailed;
}

Outcome emptyResult(WriteFailure* why) {
    fail(why, WriteFailure::Empty, QStringLiteral("the converted text is empty"));
    return Outcome::WriteFailed;
}

// Looks through a file that may be left untouched, without writing: Untouched when every
// byte is valid and no line ending changes, EncodingFailed at the first invalid byte when
// not forced, ReadFailed; Written when it is to be written (something changes, or an invalid
// byte is forced through).
Outcome lookThrough(SourceFile& in, const InterfaceTh& th, bool force, qsizetype pieceBytes,
                    const std::atomic<bool>* stop, qint64& count) {
    Pieces pieces(in, th.ThEncodSrc, pieceBytes);
    QString piece, converted;
    bool ok = true;
    while (pieces.next(piece, ok)) {
        if (stopAsked(stop, count)) return Outcome::Stopped;
        if (!ok) {
            if (in.changedSize()) return Outcome::ReadFailed;
            return force ? Outcome::Written : Outcome::EncodingFailed;
        }
        if (th.ThPopEoF.isEmpty()) continue;
        withEndings(converted, piece, th.ThPopEoF);
        if (converted != piece) return in.changedSize() ? Outcome::ReadFailed : Outcome::Written;
    }
    return pieces.failed() ? Outcome::ReadFailed : Outcome::Untouched;
}

}  // namespace

Outcome ConvertWhole(EncText& read, int n, const QString& target, const InterfaceTh& th, bool force,
                     const FileDates& dates, WriteFailure* why, FileReplace::Group* group, qsizetype tag,
                     Halt* halt) {
    if (why) *why = WriteFailure();
    const TextEncoding& src = th.ThEncodSrc;
    const bool empty = read.bytes.isEmpty();
    if (!src.hasConverter()) return withoutConverter(empty, force);
    const auto stopped = [halt] { return halt && halt->seen(); };
    Converted c;
    bool stay = false;
    FileReplace::Digest content;
    if (dates.racy && writtenBack(target, dates)) content.add(read.bytes.constData(), read.bytes.size());
    try {
        // Decoding skips the bytes the source rejects: forced, that is the text of the cleaned
        // bytes, which the registry guarantees valid.
        bool valid = true;
        QString decoded = decodeSource(read.bytes, th, &valid, halt);
        if (stopped()) return Outcome::Stopped;
        if (!valid && !force) return Outcome::EncodingFailed;
        stay = valid && (empty || th.ThDrapMemeEncod);
        if (!stay) read.bytes = QByteArray();  // one whole copy of a big file in memory is enough
        c = process(std::move(decoded), n, th, halt);
        if (stopped()) return Outcome::Stopped;
        if (stay && (!c.changed || sameText(read, c.text, src, halt))) return Outcome::Untouched;
        if (stopped()) return Outcome::Stopped;
    } catch (const std::bad_alloc&) {
        // Too big for memory: nothing was written, and the file was read no further than
        // memory allowed.
        return Outcome::ReadFailed;
    }
    if (c.text.isEmpty()) return emptyResult(why);
    const quint64 digest = content.value();
    if (save(target, c.text, th.ThEncodDest, th.ThDrapConsvDates, dates, &digest, why, group, tag, halt))
        return stopped() ? Outcome::Stopped : Outcome::WriteFailed;
    return Outcome::Written;
}

Outcome ConvertStream(SourceFile& in, const QString& target, const InterfaceTh& th, bool force,
                      const FileDates& dates, WriteFailure* why, FileReplace::Group* group, qsizetype tag,
                      qsizetype pieceBytes, const std::atomic<bool>* stop) {
    if (why) *why = WriteFailure();
    const TextEncoding& src = th.ThEncodSrc;
    const TextEncoding& dest = th.ThEncodDest;
    if (!src.hasConverter()) return withoutConverter(in.size() == 0, force);
    qint64 count = 0;  // pieces read, both passes together
    try {
        if (in.size() == 0 || th.ThDrapMemeEncod) {
            // Most such files stay as they are: they are looked through before anything is
            // written, and written (from their start again) only when they are to change.
            const Outcome o = lookThrough(in, th, force, pieceBytes, stop, count);
            if (o != Outcome::Written) return o;
            if (!in.rewind()) return Outcome::ReadFailed;
        }
        FileReplace::Pending f;
        WriteFailure failure;    // the first write failure; later pieces are still decoded
        bool opened = false;     // the temporary file is made at the first text to write
        bool valid = true;
        qsizetype done = 0;      // units of the processed text so far
        qint64 line = 1;  // a streamed file may hold more lines than an int counts
        QString piece, converted;
        QString carry;  // the end of the last piece, which the next may complete (see sequenceTail)
        auto put = [&](const QString& text) {
            if (text.isEmpty()) return;
            if (!opened) {
                opened = true;
                if (!dest.hasConverter()) fail(&failure, WriteFailure::Io, QStringLiteral("no converter"));
                else start(f, target, dates, &failure);
            }
            if (failure.kind == WriteFailure::None) {
                const qsizetype r =
                    dest.encodeTo(text, [&f](const char* p, qsizetype k) { return f.write(p, k); }, done == 0);
                if (r >= 0) unrepresentable(&failure, text, r, done, line + lineBreaks(text, r));
                else if (r != -1) fail(&failure, WriteFailure::Io, f.errorString());
                if (failure.kind != WriteFailure::None) f.cancel();
            }
            done += text.size();
            line += lineBreaks(text, text.size());
        };
        bool ok = true;
        Pieces pieces(in, src, pieceBytes);
        while (pieces.next(piece, ok)) {
            // Stopped: f goes unwritten, and with it the new file.
            if (stopAsked(stop, count)) return Outcome::Stopped;
            valid = valid && ok;
            // Whole, the text is tested before anything is written: an invalid byte refuses
            // the file unless forced, whatever came before it.
            if (!valid && !force) break;
            if (failure.kind != WriteFailure::None) continue;  // not forced: only the validity is left
            if (!th.ThPopEoF.isEmpty()) withEndings(converted, piece, th.ThPopEoF);
            QString& text = th.ThPopEoF.isEmpty() ? piece : converted;
            if (!carry.isEmpty()) text.prepend(carry);
            carry = text.right(dest.sequenceTail(text));
            text.chop(carry.size());
            put(text);
            // Forced, a failed write is the outcome; otherwise an invalid byte further on
            // would still make it a refusal.
            if (failure.kind != WriteFailure::None && force) break;
        }
        if (pieces.failed() || in.changedSize()) return Outcome::ReadFailed;
        if (!valid && !force) return Outcome::EncodingFailed;
        if (failure.kind == WriteFailure::None) put(carry);
        if (failure.kind != WriteFailure::None) {
            if (why) *why = failure;
            return Outcome::WriteFailed;
        }
        if (done == 0) return emptyResult(why);
        if (keepDate(f, th.ThDrapConsvDates, dates, why)) return Outcome::WriteFailed;
        sameBytes(f, target, dates, in.digest());
        return finish(f, group, tag, why) ? Outcome::WriteFailed : Outcome::Written;
    } catch (const std::bad_alloc&) {
        fail(why, WriteFailure::Io, QStringLiteral("out of memory"));
        return Outcome::WriteFailed;
    }
}

}  // namespace Engine
