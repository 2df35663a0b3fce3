#include "batch/batchrun.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <fcntl.h>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/localisation.h"
#include "platform/filereplace.h"

namespace Batch {
namespace {

std::function<void(Point, qsizetype)>& testHook() {
    static std::function<void(Point, qsizetype)> hook;
    return hook;
}

void reached(Point p, qsizetype i) {
    if (testHook()) testHook()(p, i);
}

// Unwritable: a character the destination cannot hold (a write failure, reported as one of
// encoding with that character and its line).
enum class Issue { Done, Stopped, ReadFailed, WriteFailed, EncodingFailed, Unwritable };

// The walk over the queue. Files written are handed to one group that puts them in place
// many at a time (see FileReplace::Group); whatever ends the walk first puts in place what
// the group holds, so that the files before a failure or a stop are all converted.
class Walk {
public:
    Walk(const Job& job, std::atomic<bool>& stop, Memory& memory)
        : job_(job), stop_(stop), memory_(memory), group_(memory.group) {}

    Result run() {
        if (!memory_.examined) examine();
        const int n = int(job_.th.ThLBoxDrap.size()) - 1;
        const qsizetype count = job_.queue.size();
        for (qsizetype i = 0; i < count; ++i) {
            const QString& path = job_.queue.at(i);
            Issue issue;
            bool reading = false;
            try {
                issue = convertOne(path, i, n, reading);
            } catch (...) {
                // Out of memory on a huge file and the like: the file was not written (the
                // write is atomic), so it is reported like any other failure of its phase.
                issue = reading ? Issue::ReadFailed : Issue::WriteFailed;
            }
            if (issue == Issue::Stopped) {
                settle();
                break;
            }
            if (issue != Issue::Done) {
                if (settle()) report(issue, i);
                break;
            }
            if (group_.full() && !settle()) break;
            reached(Point::Done, i);
            if (stop_) {
                settle();
                break;
            }
            // No yield between files: the worker is a thread of its own, and the window's
            // thread runs meanwhile anyway.
        }
        settle();
        return std::move(r_);
    }

private:
    void report(Issue issue, qsizetype i) {
        QString message;
        QString name = QFileInfo(job_.queue.at(i)).fileName();
        switch (issue) {
            case Issue::ReadFailed: message = Localisation::Txt_ErreurLectFich(); break;
            case Issue::EncodingFailed: message = Localisation::Txt_ErreurEncodFich(); break;
            case Issue::Unwritable:
                message = Localisation::Txt_ErreurEncodFich();
                name += QStringLiteral("\r\n") + Engine::unwritableText(why_.character, why_.line);
                break;
            default: message = Localisation::Txt_ErreurEcritFich(); break;
        }
        r_.alert = QStringList{message, name};
        stop_ = true;
        r_.handled = i + 1;
    }

    // Puts in place what the group holds. False when one of them could not be: that file's
    // failure is then reported, and it and the files after it stay queued.
    bool settle() {
        if (group_.empty()) return true;
        qsizetype failed = -1;
        bool ok = false;
        try {
            ok = group_.commit(&failed);
        } catch (...) {
            // failed names the first file not put in place; the group cancels the rest when
            // it goes, and the files already in place are not converted a second time.
        }
        if (failed < 0) failed = 0;
        // Those in place are converted; the one that failed is reported, and it and those
        // after it stay queued for a later run ("Continuer"), to be looked at again.
        for (const auto& [tag, twin] : waiting_)
            if (!ok && tag >= failed) memory_.converted.remove(twin);
        waiting_.clear();
        if (ok) return true;
        report(Issue::WriteFailed, failed);
        return false;
    }

    // Finds the entries of the queue that lead to one file, all looked at in one go (one
    // statx each, before any file is replaced).
    void examine() {
        memory_.examined = true;
        std::unordered_map<FileReplace::FileId, qsizetype, FileReplace::FileIdHash> first;
        first.reserve(std::size_t(job_.queue.size()));
        for (qsizetype i = 0; i < job_.queue.size(); ++i) {
            const QByteArray name = QFile::encodeName(job_.queue.at(i));
            struct statx sx {};
            if (name.isEmpty() || ::statx(AT_FDCWD, name.constData(), 0, STATX_TYPE | STATX_INO, &sx) != 0 ||
                !S_ISREG(sx.stx_mode))
                continue;
            const FileReplace::FileId id = FileReplace::fileId(sx);
            const auto [it, added] = first.try_emplace(FileReplace::FileId{id.device, id.inode}, i);
            if (added) continue;
            memory_.twins.insert(job_.queue.at(it->second), it->second);
            memory_.twins.insert(job_.queue.at(i), it->second);
        }
    }

    Issue convertOne(const QString& path, qsizetype i, int n, bool& reading);

    const Job& job_;
    std::atomic<bool>& stop_;
    Memory& memory_;
    FileReplace::Group& group_;
    // The entries whose replacements the group holds, not yet in place, that have twins: the
    // position of each and the first of its twins.
    std::vector<std::pair<qsizetype, qsizetype>> waiting_;
    Engine::WriteFailure why_;  // why the last file's write failed
    Result r_;
};

Issue Walk::convertOne(const QString& path, qsizetype i, int n, bool& reading) {
    const InterfaceTh& th = job_.th;
    // A file this batch converted (queued twice, or through a link; in this run or before a
    // "Continuer"): converted once, this entry counts as handled. A file left untouched or
    // that failed was not written, and is looked at again.
    const qsizetype twin = memory_.twins.isEmpty() ? -1 : memory_.twins.value(path, -1);
    if (twin >= 0 && memory_.converted.contains(twin)) return Issue::Done;
    EncText text{QByteArray(), th.ThEncodSrc};
    Engine::FileDates dates;
    Engine::SourceFile in;
    reading = true;
    if (in.open(path, dates)) return Issue::ReadFailed;
    // Also one that leads to a new file of the batch's that stands at its name.
    if (group_.made(FileReplace::FileId{dates.device, dates.inode, dates.born})) return Issue::Done;
    // No rule applies to a big file: it goes from the file to its replacement piece by piece,
    // never held whole. Smaller ones are quicker read whole; a big one read whole for its
    // rules looks at the stop in every step, as the stream does between its pieces.
    const bool stream = in.size() >= job_.piecesFrom && Engine::convertsInPieces(th, n);
    Engine::Halt halt(stop_);
    if (!stream && in.readAll(text.bytes, &halt) && !halt.seen()) return Issue::ReadFailed;
    reading = false;
    // Its dates are those of the last file read, also when a stop came while it was read
    // (as when one comes at the first piece of a stream).
    r_.haveDates = true;
    r_.dates = dates;
    if (halt.seen()) return Issue::Stopped;
    reached(Point::Read, i);
    if (stop_) return Issue::Stopped;

    const Engine::Outcome o =
        stream ? Engine::ConvertStream(in, path, th, job_.force, dates, &why_, &group_, i, Engine::kStreamPiece,
                                       &stop_)
               : Engine::ConvertWhole(text, n, path, th, job_.force, dates, &why_, &group_, i, &halt);
    switch (o) {
        case Engine::Outcome::Written:
            if (twin >= 0) {
                memory_.converted.insert(twin);
                waiting_.emplace_back(i, twin);
            }
            return Issue::Done;
        case Engine::Outcome::Untouched: return Issue::Done;
        case Engine::Outcome::Stopped: return Issue::Stopped;
        case Engine::Outcome::ReadFailed: return Issue::ReadFailed;
        case Engine::Outcome::EncodingFailed: return Issue::EncodingFailed;
        case Engine::Outcome::WriteFailed: break;
    }
    return why_.kind == Engine::WriteFailure::Unrepresentable ? Issue::Unwritable : Issue::WriteFailed;
}

}  // namespace

Result Run(const Job& job, std::atomic<bool>& stop, Memory& memory) { return Walk(job, stop, memory).run(); }

Result Run(const Job& job, std::atomic<bool>& stop) {
    Memory memory;
    return Run(job, stop, memory);
}

void setTestHook(std::function<void(Point, qsizetype)> hook) { testHook() = std::move(hook); }

QString Resume(bool sameEncoding, bool rules, bool caseSensitive, bool lineEndings) {
    const auto line = [](bool changed, const QString& text) {
        return (changed ? QStringLiteral(" ≠ ") : QStringLiteral(" = ")) + text;
    };
    QStringList lines;
    lines << line(!sameEncoding, Localisation::Txt_Encodage());
    lines << line(rules, Localisation::ChBoxRechRempl());
    if (rules) lines << line(caseSensitive, Localisation::ChBoxCasseSbl());
    lines << line(lineEndings, Localisation::Txt_FinLigne());
    return lines.join(QStringLiteral("\r\n"));  // the platform's line ending
}

}  // namespace Batch
