#include "batch/batchlookup.h"

#include <QFile>
#include <optional>
#include <algorithm>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "platform/mounts.h"

namespace Batch {
namespace {

using Clock = std::chrono::steady_clock;

// A lookup that has not answered for this long, with entries left to look up: another
// thread takes them on.
constexpr std::chrono::milliseconds kSpread{20};
// At most that many lookup threads in the program, whatever the batches that started them:
// beyond, the entries left wait.
constexpr int kMaxThreads = 32;
// How often a wait looks at the stop request and at the threads.
constexpr std::chrono::milliseconds kPoll{10};

std::atomic<int> threadsRunning{0};

// The lookups under way that have gone kSpread without an answer, in every batch of the
// program, each with the mount point its path enters last (Plat::mountPointOf) and when it
// began. No lookup thread is started for an entry under a mount point where one of them has
// gone kHeldUp (the mount does not answer: the new thread would wait there too), or where
// kPerMount of them wait (enough requests in flight for a slow one), whichever batch they
// belong to. A batch that ended leaves its lookups there until they answer, so that a later
// batch does not send more threads to a mount that still does not answer. slowLock is taken
// inside a batch's own lock, never the other way round.
constexpr int kPerMount = 8;
struct Slow {
    const void* batch;
    std::size_t runner;
    QByteArray mount;
    Clock::time_point since;
};
std::mutex slowLock;
std::vector<Slow> slowLookups;

void noteSlow(const void* batch, std::size_t runner, QByteArray mount, Clock::time_point since) {
    std::lock_guard lock(slowLock);
    slowLookups.push_back({batch, runner, std::move(mount), since});
}

void forgetSlow(const void* batch, std::size_t runner) noexcept {
    std::lock_guard lock(slowLock);
    for (auto it = slowLookups.begin(); it != slowLookups.end(); ++it)
        if (it->batch == batch && it->runner == runner) {
            slowLookups.erase(it);
            return;
        }
}

bool anySlow() {
    std::lock_guard lock(slowLock);
    return !slowLookups.empty();
}

// No new lookup thread for that mount point, now.
bool barredMount(const QByteArray& mount, Clock::time_point now) {
    std::lock_guard lock(slowLock);
    int waiting = 0;
    for (const Slow& s : slowLookups)
        if (s.mount == mount && (now - s.since >= Lookups::kHeldUp || ++waiting >= kPerMount)) return true;
    return false;
}

Found lookUp(const QString& path) noexcept {
    Found f;
    try {
        const QByteArray name = QFile::encodeName(path);
        struct statx sx {};
        if (name.isEmpty() || ::statx(AT_FDCWD, name.constData(), 0, STATX_TYPE | STATX_INO, &sx) != 0 ||
            !S_ISREG(sx.stx_mode))
            return f;
        const FileReplace::FileId id = FileReplace::fileId(sx);
        f.id = FileReplace::FileId{id.device, id.inode};
        f.regular = true;
    } catch (...) {
        // Out of memory for the name: nothing found, the worker's own open says more.
    }
    return f;
}

}  // namespace

struct Lookups::State : std::enable_shared_from_this<State> {
    explicit State(QStringList p)
        : paths(std::move(p)),
          count(std::size_t(paths.size())),
          done(new std::atomic<bool>[count]()),
          shared(new std::atomic<bool>[count]()),
          found(new Found[count]) {}

    const QStringList paths;
    const std::size_t count;
    const std::unique_ptr<std::atomic<bool>[]> done;
    const std::unique_ptr<std::atomic<bool>[]> shared;  // another clean answer gave that file
    const std::unique_ptr<Found[]> found;  // found[i] is written before done[i] is set
    std::atomic<bool> allAnswered{false};
    std::atomic<bool> unclean{false};  // an answer that is not clean, set before its done[i]
    // Set when the batch is over: no lookup is started after it. Set without taking m, so
    // that the end of a batch waits for nothing.
    std::atomic<bool> cancelled{false};

    std::mutex m;
    std::condition_variable change;  // an answer, or a thread ended
    // The rest is guarded by m.
    std::size_t next = 0;  // the first entry no thread took yet
    std::size_t answers = 0;
    struct Runner {
        enum { Starting, Looking, Ended } state = Starting;
        qsizetype entry = -1;     // the one it looks up, once Looking
        Clock::time_point since;  // when it was started, or began that lookup
        bool slow = false;        // that lookup is among slowLookups
    };
    // Only added to: threads end once every entry was taken, and only then.
    std::vector<Runner> runners;
    std::size_t alive = 0;
    // The last thread asked for was not started: its entry's mount point is barred (see
    // slowLookups), or the program has kMaxThreads of them. The entry then waits for one, as
    // it would on that mount.
    bool barred = false;
    std::optional<QList<Plat::MountEntry>> table;  // read when first needed
    std::vector<dev_t> replacing;  // devices where the batch has replaced files
    // The entry answered first for each path, and for each file by clean answers.
    std::unordered_map<QString, qsizetype> byPath;
    std::unordered_map<FileReplace::FileId, qsizetype, FileReplace::FileIdHash> byFile;
    int waiting = 0;     // waits for one answer: woken at each
    int waitingAll = 0;  // waits for them all: woken at the last, polling meanwhile

    // All of them with m held; m is never held across a call to a file system.
    static bool heldUp(const Runner& r, Clock::time_point now) {
        return r.state == Runner::Looking && now - r.since >= kHeldUp;
    }

    // Some thread goes on looking up: one not held up.
    bool underWay(Clock::time_point now) const {
        for (const Runner& r : runners)
            if (r.state != Runner::Ended && !heldUp(r, now)) return true;
        return false;
    }

    // The mount point entry i's path enters last.
    QByteArray mountOf(std::size_t i) {
        if (!table) table = Plat::mountTable();
        return Plat::mountPointOf(QFile::encodeName(paths.at(qsizetype(i))), *table);
    }

    // Starts a thread for the next entry, unless it may not have one (barred).
    void spawn() {
        if (cancelled || next >= count) return;
        barred = true;
        if (threadsRunning.load() >= kMaxThreads) return;
        try {
            if (anySlow() && barredMount(mountOf(next), Clock::now())) return;
        } catch (...) {
            return;  // no memory to tell: no thread
        }
        barred = false;
        const std::size_t me = runners.size();
        try {
            runners.push_back({Runner::Starting, -1, Clock::now()});
            ++threadsRunning;
            std::thread(run, shared_from_this(), me).detach();
        } catch (...) {
            // No thread to be had, or no memory: the waits do without it.
            if (runners.size() > me) {
                runners.resize(me);
                --threadsRunning;
            }
            return;
        }
        ++alive;
    }

    // Notes the lookups that became slow, for every batch to see; then another thread when
    // every one has been on its entry for a while (a slow mount, or one that does not answer),
    // so that the entries after it are looked up meanwhile. Only the waits call it: a lookup
    // that becomes slow after its batch ended is not noted.
    void spread(Clock::time_point now) {
        bool allSlow = true;
        for (std::size_t k = 0; k < runners.size(); ++k) {
            Runner& r = runners[k];
            if (r.state == Runner::Starting || (r.state == Runner::Looking && now - r.since < kSpread)) {
                allSlow = false;
            } else if (r.state == Runner::Looking && !r.slow) {
                try {
                    noteSlow(this, k, mountOf(std::size_t(r.entry)), r.since);
                    r.slow = true;
                } catch (...) {
                    // No memory to note it: the bound of the program still holds.
                }
            }
        }
        if (allSlow) spawn();
    }

    // Takes the next entry and looks it up, as runner me (npos: the caller's own thread),
    // with m unlocked meanwhile.
    void lookUpNext(std::unique_lock<std::mutex>& lock, std::size_t me) {
        const std::size_t i = next++;
        if (me != npos) runners[me] = {Runner::Looking, qsizetype(i), Clock::now()};
        lock.unlock();
        const QString& path = paths.at(qsizetype(i));
        Found f = lookUp(path);
        lock.lock();
        if (me != npos && runners[me].slow) {
            forgetSlow(this, me);
            runners[me].slow = false;
        }
        f.clean = f.regular && std::find(replacing.begin(), replacing.end(), f.id.device) == replacing.end();
        try {
            f.first = byPath.try_emplace(path, qsizetype(i)).first->second;
            if (f.clean) {
                const auto [it, added] = byFile.try_emplace(f.id, qsizetype(i));
                if (!added) {
                    shared[std::size_t(it->second)].store(true, std::memory_order_relaxed);
                    shared[i].store(true, std::memory_order_relaxed);
                }
            }
        } catch (...) {
            // No memory to note it: this answer is taken as not clean, so that nothing is
            // taken for one file that was not compared.
            f.clean = false;
            if (f.first < 0) f.first = qsizetype(i);
        }
        found[i] = f;
        if (!f.clean) unclean.store(true, std::memory_order_relaxed);
        done[i].store(true, std::memory_order_release);
        if (++answers == count) allAnswered.store(true, std::memory_order_release);
        if (waiting || (waitingAll && answers == count)) change.notify_all();
    }
    static constexpr std::size_t npos = std::size_t(-1);

    static void run(std::shared_ptr<State> s, std::size_t me) {
        {
            // Between two lookups the thread holds m: it is never seen idle.
            std::unique_lock lock(s->m);
            while (!s->cancelled && s->next < s->count) s->lookUpNext(lock, me);
            s->runners[me].state = Runner::Ended;
            --s->alive;
            if (s->waiting || s->waitingAll) s->change.notify_all();
        }
        s.reset();  // the last one out frees it
        --threadsRunning;
    }
};

Lookups::Lookups(QStringList queue) : state_(std::make_shared<State>(std::move(queue))) {
    std::lock_guard lock(state_->m);
    if (state_->count) state_->spawn();
}

Lookups::~Lookups() { state_->cancelled = true; }

bool Lookups::answered(qsizetype i) const { return state_->done[std::size_t(i)].load(std::memory_order_acquire); }

const Found& Lookups::found(qsizetype i) const { return state_->found[std::size_t(i)]; }

bool Lookups::mayShare(qsizetype i) const {
    // Once every answer is in, so are the marks they left.
    return !state_->allAnswered.load(std::memory_order_acquire) ||
           state_->shared[std::size_t(i)].load(std::memory_order_relaxed);
}

bool Lookups::allClean() const {
    return state_->allAnswered.load(std::memory_order_acquire) && !state_->unclean.load(std::memory_order_relaxed);
}

Lookups::Wait Lookups::waitFor(qsizetype i, const std::atomic<bool>& stop, bool untilHeldUp) {
    State& s = *state_;
    if (answered(i)) return Wait::Answered;
    std::unique_lock lock(s.m);
    ++s.waiting;
    Wait w = Wait::Answered;
    for (;;) {
        if (answered(i)) break;
        if (stop) {
            w = Wait::Stopped;
            break;
        }
        const Clock::time_point now = Clock::now();
        s.spread(now);
        if (std::size_t(i) >= s.next && s.alive == 0 && !s.barred) {
            // No thread could be had from the system: looked up here, as the worker's open
            // would be.
            s.lookUpNext(lock, State::npos);
            continue;
        }
        if (untilHeldUp) {
            bool held = false;
            if (std::size_t(i) < s.next) {
                for (const State::Runner& r : s.runners)
                    if (r.state == State::Runner::Looking && r.entry == i) held = State::heldUp(r, now);
            } else {
                // Every thread held up on an entry before it, or none may be started for it.
                held = !s.underWay(now);
            }
            if (held) {
                w = Wait::HeldUp;
                break;
            }
        }
        s.change.wait_for(lock, kPoll);
    }
    --s.waiting;
    return w;
}

void Lookups::awaitAll(const std::atomic<bool>& stop) {
    State& s = *state_;
    if (s.allAnswered.load(std::memory_order_acquire)) return;
    std::unique_lock lock(s.m);
    ++s.waitingAll;
    while (s.answers < s.count && !stop) {
        const Clock::time_point now = Clock::now();
        s.spread(now);
        if (!s.underWay(now)) break;  // those left are held up, or wait for a thread held up
        s.change.wait_for(lock, kPoll);
    }
    --s.waitingAll;
}

void Lookups::beforeReplacing(const std::vector<dev_t>& devices, const std::atomic<bool>& stop, bool wait) {
    if (wait) awaitAll(stop);
    State& s = *state_;
    std::lock_guard lock(s.m);
    for (const dev_t d : devices)
        if (std::find(s.replacing.begin(), s.replacing.end(), d) == s.replacing.end()) s.replacing.push_back(d);
}

int lookupThreads() { return threadsRunning.load(); }

}  // namespace Batch
