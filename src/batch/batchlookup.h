#pragma once
// Whether each entry of a batch's queue can be reached, asked of the file systems on threads of
// their own, so that an entry on a mount that does not answer holds up neither the lookups
// after it nor the worker's files before it. A lookup walks its path one folder at a time,
// links followed as the system would, and each step goes through the program's MountGate to
// the server the kernel asks for it: a server that does not answer holds up only the lookups
// that go through it, and keeps a bounded number of threads. A thread stuck on such a server
// is never waited for: it ends on its own once the server answers, and what it uses lives as
// long as it does. An entry whose step may not go to its server now waits, as it would on
// that server, and is taken up again once the server may be asked. The worker never looks an
// entry up itself: with no thread to be had, the entry waits for one.

#include <QStringList>
#include <atomic>
#include <memory>

#include "batch/mountgate.h"
#include "platform/mounts.h"

namespace Batch {

class Lookups {
public:
    // Starts looking up the entries of the queue, in order; mounts says which server a mount
    // is (shared with the threads, which may outlive this).
    Lookups(QStringList queue, std::shared_ptr<Plat::MountIds> mounts);
    // Starts no more lookups, nor steps of them; a step under way is not waited for.
    ~Lookups();
    Lookups(const Lookups&) = delete;
    Lookups& operator=(const Lookups&) = delete;

    // Whether the lookup of entry i answered: its path was walked to its end (what is there,
    // if anything, is the worker's open to say).
    bool answered(qsizetype i) const;

    enum class Wait { Answered, HeldUp, Stopped };
    // Waits for the answer for entry i, until stop is set, and, when untilHeldUp, no longer
    // than until that lookup is held up (a step of it has gone MountGate::kHeldUp, or it waits for a
    // server that may not be asked now, or for a thread while every one is held up).
    Wait waitFor(qsizetype i, const std::atomic<bool>& stop, bool untilHeldUp);

    // Waits until every lookup has answered, all but those held up, or until stop is set.
    void awaitAll(const std::atomic<bool>& stop);

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Test seam: the lookup threads still running, in the whole process.
int lookupThreads();

// Test seam: walks paths as a lookup thread does (the folder of the last path kept, each step
// through the program's gate) and gives, for each step, the mount point of the mount it asks,
// in turn.
class StepTrace {
public:
    StepTrace();
    ~StepTrace();
    QList<QByteArray> walk(const QString& path);

private:
    struct Walk;
    std::unique_ptr<Walk> walk_;
};

}  // namespace Batch
