#include "batch/batchrun.h"

#include <QFileInfo>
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
        examine();
        // The files are converted once the lookups have answered, all but those held up: the
        // worker's own calls do not then compete with them.
        memory_.lookups->awaitAll(stop_);
        const int n = int(job_.th.ThLBoxDrap.size()) - 1;
        const qsizetype count = job_.queue.size();
        for (qsizetype i = 0; i < count; ++i) {
            if (!lookedUp(i)) break;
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
        memory_.converted.settled(ok ? -1 : failed);
        if (ok) return true;
        report(Issue::WriteFailed, failed);
        return false;
    }

    // The place of each entry of this run's queue in the queue the batch began with (-1 for
    // a path that was not in it); for the first run of a batch, starts looking them all up,
    // off the worker's thread.
    void examine() {
        const qsizetype count = job_.queue.size();
        places_.assign(std::size_t(count), -1);
        if (!memory_.lookups) {
            for (qsizetype i = 0; i < count; ++i) places_[std::size_t(i)] = i;
            memory_.queue = job_.queue;
            memory_.lookups = std::make_unique<Lookups>(job_.queue, memory_.mounts);
            return;
        }
        auto& known = memory_.places;
        if (known.empty()) {
            known.reserve(std::size_t(memory_.queue.size()));
            for (qsizetype i = 0; i < memory_.queue.size(); ++i) known.try_emplace(memory_.queue.at(i), i);
        }
        for (qsizetype i = 0; i < count; ++i) {
            const auto it = known.find(job_.queue.at(i));
            if (it != known.end()) places_[std::size_t(i)] = it->second;
        }
    }

    // Waits for the lookup of entry i. One held up waits on a mount that does not answer, as
    // the entry's own open would: the files before it are put in place first, and the wait
    // then lasts until it answers or a stop is asked for. False when the walk ends there (a
    // stop, or a file before it that could not be put in place, reported).
    bool lookedUp(qsizetype i) {
        const qsizetype place = places_[std::size_t(i)];
        Lookups& lookups = *memory_.lookups;
        if (place < 0 || lookups.answered(place)) return true;
        Lookups::Wait w = lookups.waitFor(place, stop_, true);
        if (w == Lookups::Wait::HeldUp) {
            if (!settle()) return false;
            w = lookups.waitFor(place, stop_, false);
        }
        if (w == Lookups::Wait::Answered) return true;
        settle();
        return false;
    }

    Issue convertOne(const QString& path, qsizetype i, int n, bool& reading);

    const Job& job_;
    std::atomic<bool>& stop_;
    Memory& memory_;
    FileReplace::Group& group_;
    std::vector<qsizetype> places_;  // see examine()
    Engine::WriteFailure why_;    // why the last file's write failed
    Result r_;
};

Issue Walk::convertOne(const QString& path, qsizetype i, int n, bool& reading) {
    const InterfaceTh& th = job_.th;
    // A file this batch converted (queued twice, or through a link; in this run or before a
    // "Continuer"): converted once, this entry counts as handled. A file left untouched or
    // that failed was not written, and is looked at again.
    ConvertedFiles& converted = memory_.converted;
    EncText text{QByteArray(), th.ThEncodSrc};
    Engine::FileDates dates;
    Engine::SourceFile in;
    reading = true;
    if (in.open(path, dates)) return Issue::ReadFailed;
    const FileReplace::FileId file{dates.device, dates.inode, dates.born};
    // Its name within its file system: one name whatever mount, or links, it is reached through.
    const QByteArray name = memory_.mounts->withinFileSystem(in.location(), in.mountId());
    if (converted.opened(group_, file, name)) return Issue::Done;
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
        case Engine::Outcome::Written: converted.written(i, name, file); return Issue::Done;
        case Engine::Outcome::Untouched: return Issue::Done;
        case Engine::Outcome::Stopped: return Issue::Stopped;
        case Engine::Outcome::ReadFailed: return Issue::ReadFailed;
        case Engine::Outcome::EncodingFailed: return Issue::EncodingFailed;
        case Engine::Outcome::WriteFailed: break;
    }
    return why_.kind == Engine::WriteFailure::Unrepresentable ? Issue::Unwritable : Issue::WriteFailed;
}

}  // namespace

Memory::Memory() : mounts(std::make_shared<Plat::MountIds>()) {}
Memory::~Memory() = default;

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
