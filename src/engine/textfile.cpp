// Reading a file whole and writing one safely: the write goes to a temporary file in the
// same folder that replaces the target only once everything is written, so a failure
// (a full disk, a character the destination cannot hold) leaves the old file as it was.
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <new>

#include "engine/conversion.h"
#include "platform/textencoding_memory.h"

namespace Engine {

bool LireFichier(const QString& path, const TextEncoding& src, EncText& text, FileDates& dates) {
    text = EncText{QByteArray(), src};
    try {
        const QFileInfo info(path);
        if (path.isEmpty() || !info.isFile()) return true;  // missing, a folder, a device, a pipe
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return true;
        // Read straight into a buffer of the file's size; a file that grows meanwhile is read
        // to its end all the same.
        QByteArray bytes(f.size(), Qt::Uninitialized);
        EncMemory::adviseLarge(bytes.data(), bytes.size());
        qint64 got = 0;
        while (got < bytes.size()) {
            const qint64 r = f.read(bytes.data() + got, bytes.size() - got);
            if (r < 0) return true;
            if (r == 0) break;
            got += r;
        }
        bytes.truncate(got);
        if (got == f.size()) {
            const QByteArray more = f.readAll();
            if (f.error() != QFileDevice::NoError) return true;
            bytes += more;
        }
        f.close();
        text.bytes = std::move(bytes);
        const QFileInfo after(path);
        dates.created = after.birthTime();
        dates.modified = after.lastModified();
        return false;
    } catch (const std::bad_alloc&) {
        text.bytes.clear();
        return true;
    }
}

namespace {

// Line (from 1) of the UTF-16 index in text; CR LF, LF and CR each end a line.
int lineOf(const QString& text, qsizetype index) {
    int line = 1;
    for (qsizetype i = 0; i < index && i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\n' || (c == u'\r' && !(i + 1 < text.size() && text.at(i + 1) == u'\n'))) ++line;
    }
    return line;
}

bool fail(WriteFailure* why, WriteFailure::Kind kind, const QString& message) {
    if (why) {
        why->kind = kind;
        why->message = message;
    }
    return true;
}

}  // namespace

bool SauvFichier(const QString& path, const QString& text, const TextEncoding& dest, bool keepDates,
                 const FileDates& dates, WriteFailure* why) {
    if (why) *why = WriteFailure();
    if (!dest.hasConverter()) return fail(why, WriteFailure::Io, QStringLiteral("no converter"));
    try {
        const QFileInfo target(path);
        if (path.isEmpty() || (target.exists() && !target.isFile()))
            return fail(why, WriteFailure::Io, QStringLiteral("not a regular file"));
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return fail(why, WriteFailure::Io, f.errorString());
        if (target.exists()) f.setPermissions(target.permissions());
        const qsizetype r = dest.encodeTo(text, [&f](const char* p, qsizetype n) { return f.write(p, n) == n; });
        if (r >= 0) {
            f.cancelWriting();
            if (why) {
                why->kind = WriteFailure::Unrepresentable;
                why->index = r;
                const QChar c = text.at(r);
                why->character = (c.isHighSurrogate() && r + 1 < text.size() && text.at(r + 1).isLowSurrogate())
                                     ? QChar::surrogateToUcs4(c, text.at(r + 1))
                                     : c.unicode();
                why->line = lineOf(text, r);
            }
            return true;
        }
        if (r != -1) {
            const QString message = f.errorString();
            f.cancelWriting();
            return fail(why, WriteFailure::Io, message);
        }
        // The date goes on the temporary file, before it replaces the target: the rename
        // keeps it, and a failure still leaves the target untouched. Linux cannot set a
        // creation date; that is no failure.
        if (keepDates && dates.modified.isValid()) {
            if (!f.flush() || !f.setFileTime(dates.modified, QFileDevice::FileModificationTime)) {
                const QString message = f.errorString();
                f.cancelWriting();
                return fail(why, WriteFailure::Dates, message);
            }
        }
        if (!f.commit()) return fail(why, WriteFailure::Io, f.errorString());
        return false;
    } catch (const std::bad_alloc&) {
        return fail(why, WriteFailure::Io, QStringLiteral("out of memory"));
    }
}

}  // namespace Engine
