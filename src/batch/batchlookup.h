#pragma once
// What file each entry of a batch's queue leads to, asked of the file systems on threads of
// their own (one statx each), so that an entry on a mount that does not answer holds up
// neither the lookups after it nor the worker's files before it. A thread stuck on such a
// mount is never waited for: it ends on its own once the mount answers, and what it writes
// lives as long as it does. Meanwhile no other thread, of this batch or a later one, is sent
// to an entry whose path goes through that mount (by its text), a mount has at most 8 lookups
// in flight that have gone 20 ms without an answer, and the program never has more than 32
// lookup threads: the entries they would take wait, as they would on the mount.

#include <QStringList>
#include <atomic>
#include <chrono>
#include <memory>
#include <sys/types.h>
#include <vector>

#include "platform/filereplace.h"

namespace Batch {

// What the lookup of one entry found.
struct Found {
    FileReplace::FileId id;  // device and inode (no birth time)
    bool regular = false;    // a regular file is there
    // Answered before the batch replaced any file on that device: the answers so taken on one
    // device all came while none of its files had gone yet, so two of them that give the
    // same inode name one file, whichever names led to it.
    bool clean = false;
    // The entry that stands for every entry by the same path (the first of them answered).
    qsizetype first = -1;
};

class Lookups {
public:
    // Starts looking up the entries of the queue, in order.
    explicit Lookups(QStringList queue);
    // Starts no more lookups; a lookup under way is not waited for.
    ~Lookups();
    Lookups(const Lookups&) = delete;
    Lookups& operator=(const Lookups&) = delete;

    // A lookup under way that has not answered for this long is held up: its mount does not
    // answer, or not for now.
    static constexpr std::chrono::milliseconds kHeldUp{1000};

    // Whether the lookup of entry i answered; found(i) is then what it found.
    bool answered(qsizetype i) const;
    const Found& found(qsizetype i) const;
    // Whether another entry may lead to the same file as entry i by clean answers: false only
    // once every lookup answered and none other did (i answered and clean).
    bool mayShare(qsizetype i) const;
    // Every lookup answered, and every answer was clean: no entry leads to a file the batch
    // knows only from after it replaced files.
    bool allClean() const;

    enum class Wait { Answered, HeldUp, Stopped };
    // Waits for the answer for entry i, until stop is set, and, when untilHeldUp, no longer
    // than until that lookup is held up (or cannot start, every thread being held up).
    Wait waitFor(qsizetype i, const std::atomic<bool>& stop, bool untilHeldUp);

    // Waits until every lookup has answered, all but those held up (and those that wait for
    // a thread while every one is held up), or until stop is set.
    void awaitAll(const std::atomic<bool>& stop);

    // Just before the batch replaces files on these devices: when wait, first awaitAll(). An
    // answer that comes after this is not clean when it is on one of the devices.
    void beforeReplacing(const std::vector<dev_t>& devices, const std::atomic<bool>& stop, bool wait);

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Test seam: the lookup threads still running, in the whole process.
int lookupThreads();

}  // namespace Batch
