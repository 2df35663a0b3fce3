#pragma once
// What file each path of a batch's queue leads to, asked of the file systems on threads of
// their own (one statx each), so that a path on a mount that does not answer holds up
// neither the lookups after it nor the worker's files before it. A thread stuck on such a
// mount is never waited for: it ends on its own once the mount answers, and what it writes
// lives as long as it does.

#include <QStringList>
#include <atomic>
#include <chrono>
#include <memory>
#include <sys/types.h>
#include <vector>

#include "platform/filereplace.h"

namespace Batch {

// What the lookup of one path found.
struct Found {
    FileReplace::FileId id;  // device and inode (no birth time)
    bool regular = false;    // a regular file is there
    // Answered before the batch replaced any file on that device: the answers so taken on one
    // device all came while none of its files had gone yet, so two of them that give the
    // same inode name one file, whichever names led to it.
    bool clean = false;
};

class Lookups {
public:
    // Starts looking the paths up, in order.
    explicit Lookups(QStringList paths);
    // Starts no more lookups; a lookup under way is not waited for.
    ~Lookups();
    Lookups(const Lookups&) = delete;
    Lookups& operator=(const Lookups&) = delete;

    // A lookup under way that has not answered for this long is held up: its mount does not
    // answer, or not for now.
    static constexpr std::chrono::milliseconds kHeldUp{1000};

    // Whether the lookup of path i answered; found(i) is then what it found.
    bool answered(qsizetype i) const;
    const Found& found(qsizetype i) const;

    enum class Wait { Answered, HeldUp, Stopped };
    // Waits for the answer for path i, until stop is set, and, when untilHeldUp, no longer
    // than until that lookup is held up (or cannot start, every thread being held up).
    Wait waitFor(qsizetype i, const std::atomic<bool>& stop, bool untilHeldUp);

    // Just before the batch replaces files on these devices: when wait, first lets the lookups
    // under way answer, all but those held up (or until stop is set). An answer that comes
    // after this is not clean when it is on one of the devices.
    void beforeReplacing(const std::vector<dev_t>& devices, const std::atomic<bool>& stop, bool wait);

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Test seam: the lookup threads still running, in the whole process.
int lookupThreads();

}  // namespace Batch
