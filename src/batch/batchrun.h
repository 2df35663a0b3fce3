#pragma once
// One run of the batch worker as a function over its own copies: the snapshot (rule rows
// with their placeholders already replaced), the queue and the force flag. The window's
// worker thread runs it; tests and benchmarks run it without a window.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <unordered_map>

#include "batch/batchlookup.h"
#include "batch/convertedfiles.h"
#include "engine/conversion.h"
#include "platform/filereplace.h"
#include "settings/interfaceth.h"

namespace Batch {

struct Job {
    InterfaceTh th;       // the settings as the launch left them
    QStringList queue;    // absolute paths, in drop order
    bool force = false;   // write text that is not valid in the source encoding, cleaned
    // From this size on, a file that no rule applies to is converted piece by piece, so
    // that its whole decoded text is never held; smaller ones are quicker whole.
    qsizetype piecesFrom = qsizetype(4) << 20;
};

struct Result {
    // Empty, or [the failure message, the file's name]; for a character the destination
    // cannot hold, the name is followed by a line that says which and where (CR LF between).
    QStringList alert;
    qsizetype handled = 0;    // entries at the head of the queue that leave it (failure only)
    bool haveDates = false;   // a file was read: its dates are below
    Engine::FileDates dates;  // dates of the last file read
};

// What a batch has converted so far, kept from one run to the next: "Continuer" starts a new
// run over the rest of the queue, and a file an earlier run converted must not be converted
// a second time (its text would be taken again as the source encoding).
struct Memory {
    Memory();
    ~Memory();  // lookups under way are not waited for
    // Puts the written files in place; it also knows the new files it made.
    FileReplace::Group group;
    ConvertedFiles converted;
    // The mounts by the kernel's number: which server each is, and the names of files within
    // their file systems.
    std::shared_ptr<Plat::MountIds> mounts;
    // The queue as the batch began, and its lookups (see Lookups); each path's first entry in
    // it, made for the runs after the first.
    QStringList queue;
    std::unique_ptr<Lookups> lookups;
    std::unordered_map<QString, qsizetype> places;
};

// Walks the queue from its head. At the first failure it fills the report, sets stop and
// counts the entries handled, the failed one included; a stop request seen after a file
// is read, between two pieces of a file converted in pieces, in any step of a file converted
// whole (every few megabytes of it), or after a file is done ends the walk without a report.
// Each file is converted once in the batch that memory belongs to: an entry that leads to a
// file converted in this run or an earlier one, or whose conversion waits to be put in place
// (see ConvertedFiles), counts as handled. Any other file is read: one left untouched or one
// that failed is looked at again when an entry leads to it again.
// The walk begins once the lookups have answered, all but those held up, and opens an entry
// only once its own answered: while it waits for one that is held up (its mount does not
// answer), the files before it are in place, and a stop request ends the walk. Never throws.
Result Run(const Job& job, std::atomic<bool>& stop, Memory& memory);
// A batch of one run.
Result Run(const Job& job, std::atomic<bool>& stop);

// Test seam: called on the worker thread with the queue position at the two points where
// a stop request is looked for, after the file has been read and after it is done. Set it
// only while no run is going on.
enum class Point { Read, Done };
void setTestHook(std::function<void(Point, qsizetype)> hook);

// The explanation of the batch confirmation: one line per setting that may change the
// files, each marked " = " (left alone) or " ≠ " (changed), joined by CR LF.
QString Resume(bool sameEncoding, bool rules, bool caseSensitive, bool lineEndings);

}  // namespace Batch
