#include "batch/batchlookup.h"

#include <QFile>
#include <cerrno>
#include <climits>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/mounts.h"

namespace Batch {
namespace {

using Clock = MountGate::Clock;

// A lookup thread whose step has not answered for this long, with entries left to look up:
// another thread takes them on.
constexpr std::chrono::milliseconds kSpread{20};
// How often a wait looks at the stop request and at the threads.
constexpr std::chrono::milliseconds kPoll{10};
// As the system: at most that many links followed for one path.
constexpr int kMaxLinks = 40;

qint64 ticks(Clock::time_point t) { return qint64(t.time_since_epoch().count()); }
Clock::time_point fromTicks(qint64 t) { return Clock::time_point(Clock::duration(t)); }

std::deque<QByteArray> names(const QByteArray& path) {
    std::deque<QByteArray> out;
    for (const QByteArray& n : path.split('/'))
        if (!n.isEmpty()) out.push_back(n);
    return out;
}

// Where a walk stands: a descriptor that opens nothing (O_PATH), the mount it is on and the
// server of that mount, as the kernel keeps them for the descriptor.
struct Folder {
    int fd = -1;
    int mount = -1;
    quint64 server = 0;

    Folder() = default;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder() { close(); }
    void close() noexcept {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    bool copy(const Folder& o) {
        close();
        fd = o.fd >= 0 ? ::fcntl(o.fd, F_DUPFD_CLOEXEC, 0) : -1;
        mount = o.mount;
        server = o.server;
        return fd >= 0;
    }
    void take(Folder& o) noexcept {
        close();
        fd = std::exchange(o.fd, -1);
        mount = o.mount;
        server = o.server;
    }
};

// Walks paths as the system would, one call to a file system at a time, each let through the
// program's gate to the server the kernel asks for it: a name is looked up by the file system
// of the folder it is in, a step onto a mount point included (the kernel then stands on the
// mounted file system's root, which it holds without asking it); a path that ends at a folder
// ends with a look at it, by its own file system, as the worker's open would ask. Which mount
// a folder is on is what the kernel keeps for its descriptor, whatever was mounted or unmounted
// since the batch began; the mount table only says which mounts one server answers for. Keeps
// the folder of the last path, for the next path in the same folder (a drop's files mostly are).
class Walker {
public:
    enum class Reach { Answered, Barred, Cancelled };

    // since, when given, is set to the start of each step for as long as it lasts (0 between);
    // trace, when given, gets the mount point of the mount each step asks, in turn.
    Walker(Plat::MountIds& mounts, const std::atomic<bool>& cancelled, std::atomic<qint64>* since,
           QList<QByteArray>* trace = nullptr)
        : mounts_(mounts), cancelled_(cancelled), since_(since), trace_(trace) {}
    Walker(const Walker&) = delete;
    Walker& operator=(const Walker&) = delete;

    // Walks path to its end. Answered also for a path that leads nowhere (the worker's open
    // says what is wrong with it); Barred when a step may not go to barredServer() now.
    Reach walk(const QByteArray& path) {
        outcome_ = Reach::Answered;
        if (!path.startsWith('/')) return Reach::Answered;
        const qsizetype slash = path.lastIndexOf('/');
        const QByteArrayView folder = QByteArrayView(path).first(slash);
        if (!cached_ || cachedText_ != folder) {
            cached_ = false;
            cachedLinks_ = 0;
            if (!root(cache_) || !folders(cache_, names(folder.toByteArray()), cachedLinks_)) return outcome_;
            cachedText_ = folder.toByteArray();
            cached_ = true;
        }
        // The links on the way to the folder count, as for the system, with those after it.
        int links = cachedLinks_;
        // The file's name, as it stands in the path (which ends with a NUL).
        return last(cache_, path.constData() + slash + 1, links);
    }
    quint64 barredServer() const { return barred_; }

private:
    // The mount and server of what f's descriptor stands on, as the kernel keeps them.
    void describe(Folder& f) {
        f.mount = Plat::MountIds::of(f.fd);
        f.server = mounts_.server(f.mount);
    }

    bool root(Folder& f) {
        if (root_.fd < 0) {
            root_.fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (root_.fd < 0) return false;
            describe(root_);
        }
        return f.copy(root_);
    }

    // A step that asks the server of at (a call to its file system).
    bool enter(const Folder& at) {
        if (cancelled_.load(std::memory_order_relaxed)) {
            outcome_ = Reach::Cancelled;
            return false;
        }
        const Clock::time_point now = Clock::now();
        step_ = MountGate::program().enter(at.server, now);
        if (!step_) {
            outcome_ = Reach::Barred;
            barred_ = at.server;
            return false;
        }
        if (trace_) {
            Plat::MountIds::Mount m;
            trace_->append(mounts_.find(at.mount, m) ? m.point : QByteArray("?"));
        }
        if (since_) since_->store(ticks(now), std::memory_order_relaxed);
        return true;
    }
    void leave() noexcept {
        if (since_) since_->store(0, std::memory_order_relaxed);
        MountGate::program().leave(step_);
    }

    // Opens name in at (O_PATH, links not followed), asking at's server. -1 when it fails
    // (errno says why) or when the step may not go there (outcome_ says so).
    int open(const Folder& at, const char* name, int flags, Folder& out) {
        if (!enter(at)) return -1;
        const int fd = ::openat(at.fd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC | flags);
        const int error = errno;
        leave();
        if (fd < 0) {
            errno = error;
            return -1;
        }
        out.close();
        out.fd = fd;
        describe(out);
        return fd;
    }

    // Where the link at name in at (at itself when name is empty) leads, asking at's server.
    // False when the walk ends there.
    bool readLink(const Folder& at, const char* name, QByteArray& target) {
        if (!enter(at)) return false;
        char buf[PATH_MAX];
        const ssize_t n = ::readlinkat(at.fd, name, buf, sizeof buf);
        leave();
        if (n <= 0 || std::size_t(n) >= sizeof buf) return false;
        target = QByteArray(buf, n);
        return true;
    }

    // The look that the worker's open asks of where a path ends, asked here of its own
    // server: at's own attributes (for a folder, with the system's look up of "." in it).
    Reach end(const Folder& at, bool folder) {
        if (!enter(at)) return outcome_;
        struct statx sx {};
        ::statx(at.fd, folder ? "." : "", (folder ? 0 : AT_EMPTY_PATH) | AT_SYMLINK_NOFOLLOW, STATX_TYPE, &sx);
        leave();
        return Reach::Answered;
    }

    // Goes from at through the folders named, links followed. False when the walk ends on the
    // way (outcome_ says why). "." and ".." are looked up as the system does, by the folder's
    // own file system: ".." from a mount's root leads out of it.
    bool folders(Folder& at, std::deque<QByteArray> todo, int& links) {
        Folder next;
        while (!todo.empty()) {
            const QByteArray name = std::move(todo.front());
            todo.pop_front();
            if (open(at, name.constData(), O_DIRECTORY, next) >= 0) {
                at.take(next);
                continue;
            }
            // Not a folder: a link (to be followed) or the end of the walk.
            QByteArray target;
            if (outcome_ != Reach::Answered || (errno != ENOTDIR && errno != ELOOP) ||
                !readLink(at, name.constData(), target) || ++links > kMaxLinks)
                return false;
            if (target.startsWith('/') && !root(at)) return false;
            std::deque<QByteArray> more = names(target);
            todo.insert(todo.begin(), more.begin(), more.end());
        }
        return true;
    }

    // The last name of the path, in folder from: a link there is followed to its end.
    Reach last(const Folder& from, const char* first, int links) {
        const Folder* at = &from;
        Folder own;
        QByteArray target;
        for (const char* name = first;;) {
            // The path ends at a folder: at itself, or its parent.
            if (!*name || !std::strcmp(name, ".")) return end(*at, true);
            if (!std::strcmp(name, "..")) {
                Folder up;
                if (open(*at, name, O_DIRECTORY, up) < 0) return outcome_;
                return end(up, true);
            }
            // Its type, and whether something is mounted on it, from the lookup alone: the
            // attributes the kernel holds are enough (AT_STATX_DONT_SYNC), so that what is
            // mounted there is not asked on at's behalf. (A file system that asks its server
            // even so, 9p without a cache, is asked here on at's behalf for what is mounted on
            // one of at's names.)
            if (!enter(*at)) return outcome_;
            struct statx sx {};
            int r = ::statx(at->fd, name, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC, STATX_TYPE | STATX_MNT_ID, &sx);
            leave();
            if (r != 0) return Reach::Answered;
            const bool mountedOn = (sx.stx_mask & STATX_MNT_ID) && sx.stx_mnt_id != quint64(at->mount);
            if (S_ISDIR(sx.stx_mode) || mountedOn) {
                // A folder, or what is mounted on the name: its own server is asked for it.
                Folder there;
                if (open(*at, name, 0, there) < 0) return outcome_;
                if (!S_ISLNK(sx.stx_mode)) return end(there, S_ISDIR(sx.stx_mode));
                if (!readLink(there, "", target)) return outcome_;
            } else if (S_ISLNK(sx.stx_mode)) {
                if (!readLink(*at, name, target)) return outcome_;
            } else {
                // A file: its attributes, as the worker's open asks them of the same server.
                if (!enter(*at)) return outcome_;
                ::statx(at->fd, name, AT_SYMLINK_NOFOLLOW, STATX_TYPE, &sx);
                leave();
                return Reach::Answered;
            }
            if (++links > kMaxLinks) return Reach::Answered;  // the system's open fails as well
            std::deque<QByteArray> todo = names(target);
            if (todo.empty()) {  // the root
                Folder top;
                return root(top) ? end(top, true) : outcome_;
            }
            lastName_ = todo.back();
            name = lastName_.constData();
            todo.pop_back();
            Folder next;
            if (!(target.startsWith('/') ? root(next) : next.copy(*at)) || !folders(next, std::move(todo), links))
                return outcome_;
            own.take(next);
            at = &own;
        }
    }

    Plat::MountIds& mounts_;
    const std::atomic<bool>& cancelled_;
    std::atomic<qint64>* const since_;
    QList<QByteArray>* const trace_;
    Folder root_;
    bool cached_ = false;
    QByteArray cachedText_;
    int cachedLinks_ = 0;
    Folder cache_;
    std::uint64_t step_ = 0;
    Reach outcome_ = Reach::Answered;
    quint64 barred_ = 0;
    QByteArray lastName_;  // kept for its room
};

}  // namespace

struct Lookups::State : std::enable_shared_from_this<State> {
    State(QStringList p, std::shared_ptr<Plat::MountIds> m)
        : paths(std::move(p)),
          mounts(std::move(m)),
          count(std::size_t(paths.size())),
          done(new std::atomic<bool>[count]()),
          status(count, Free) {}

    const QStringList paths;
    const std::shared_ptr<Plat::MountIds> mounts;
    const std::size_t count;
    const std::unique_ptr<std::atomic<bool>[]> done;
    std::atomic<bool> allAnswered{false};
    // Set when the batch is over: no lookup, nor step of one, is started after it. Set
    // without taking m, so that the end of a batch waits for nothing.
    std::atomic<bool> cancelled{false};

    std::mutex m;
    std::condition_variable change;  // an answer, an entry that waits for its server, a thread ended
    // The rest is guarded by m, but Runner::since. m is never held across a call to a file
    // system; the gate's lock is taken inside it, never the other way round.
    enum : unsigned char { Free, Taken, Waiting, Done };
    std::vector<unsigned char> status;
    std::size_t next = 0;  // no entry before it is Free
    // The entries a step of which may not go to its server for now, by that server.
    std::map<quint64, std::set<std::size_t>> waitingFor;
    std::size_t answers = 0;
    struct Runner {
        bool ended = false;
        qsizetype entry = -1;           // the entry it walks (-1: none for now)
        std::atomic<qint64> since{0};   // when its step began (0: in none), its thread's alone to write
    };
    std::deque<Runner> runners;  // only added to: references stay
    int waiting = 0;             // waits for one answer: woken at each change
    int waitingAll = 0;

    static bool slowFor(const Runner& r, Clock::time_point now, Clock::duration d) {
        const qint64 since = r.since.load(std::memory_order_relaxed);
        return !r.ended && since != 0 && now - fromTicks(since) >= d;
    }

    // Some thread goes on looking up: one not held up.
    bool underWay(Clock::time_point now) const {
        for (const Runner& r : runners)
            if (!r.ended && !slowFor(r, now, MountGate::kHeldUp)) return true;
        return false;
    }

    // An entry may be taken now: one no thread took yet, or one whose server may be asked again.
    bool available(Clock::time_point now) {
        while (next < count && status[next] != Free) ++next;
        if (next < count) return true;
        for (const auto& [server, entries] : waitingFor)
            if (!entries.empty() && !MountGate::program().barred(server, now)) return true;
        return false;
    }

    // The next entry to look up: first those that waited for a server that may now be asked.
    std::optional<std::size_t> pick() {
        const Clock::time_point now = Clock::now();
        for (auto it = waitingFor.begin(); it != waitingFor.end();) {
            if (it->second.empty()) {
                it = waitingFor.erase(it);
                continue;
            }
            if (!MountGate::program().barred(it->first, now)) {
                const std::size_t i = *it->second.begin();
                it->second.erase(it->second.begin());
                status[i] = Taken;
                return i;
            }
            ++it;
        }
        while (next < count && status[next] != Free) ++next;
        if (next >= count) return std::nullopt;
        status[next] = Taken;
        return next++;
    }

    void finish(std::size_t i, Walker::Reach reach, quint64 server) {
        if (reach == Walker::Reach::Barred) {
            try {
                waitingFor[server].insert(i);
                status[i] = Waiting;
            } catch (...) {
                reach = Walker::Reach::Cancelled;  // no memory to note it: taken up as new
            }
        }
        if (reach == Walker::Reach::Cancelled) {
            status[i] = Free;
            next = std::min(next, i);
        } else if (reach == Walker::Reach::Answered) {
            status[i] = Done;
            done[i].store(true, std::memory_order_release);
            if (++answers == count) allAnswered.store(true, std::memory_order_release);
        }
        // One who waits for them all is woken at the last (it polls meanwhile).
        if (waiting || (waitingAll && answers == count)) change.notify_all();
    }

    // Walks entry i's path (never throws: without memory it counts as answered, and the
    // worker's own open says more).
    Walker::Reach walk(Walker& walker, std::size_t i) noexcept {
        try {
            return walker.walk(QFile::encodeName(paths.at(qsizetype(i))));
        } catch (...) {
            return Walker::Reach::Answered;
        }
    }

    // Starts a thread, unless the program has as many as it may.
    void spawn() {
        if (cancelled) return;
        MountGate& gate = MountGate::program();
        if (!gate.addThread()) return;  // tried again at the next poll
        const std::size_t me = runners.size();
        try {
            runners.emplace_back();
            std::thread(run, shared_from_this(), me).detach();
        } catch (...) {
            // No thread to be had, or no memory: the waits do without it.
            if (runners.size() > me) runners.pop_back();
            gate.threadEnded();
        }
    }

    // Another thread when there is none, or when every one is in a step that has gone kSpread
    // (a slow server, or one that does not answer), so that the entries after it are looked
    // up meanwhile.
    void spread(Clock::time_point now) {
        for (const Runner& r : runners)
            if (!r.ended && !slowFor(r, now, kSpread)) return;
        if (available(now)) spawn();
    }

    static void run(std::shared_ptr<State> s, std::size_t me) {
        {
            std::unique_lock lock(s->m);
            Runner& r = s->runners[me];
            Walker walker(*s->mounts, s->cancelled, &r.since);
            while (!s->cancelled) {
                std::optional<std::size_t> i;
                try {
                    i = s->pick();
                } catch (...) {
                }
                if (!i) break;
                r.entry = qsizetype(*i);
                lock.unlock();
                const Walker::Reach reach = s->walk(walker, *i);
                lock.lock();
                r.entry = -1;
                s->finish(*i, reach, walker.barredServer());
            }
            r.ended = true;
            if (s->waiting || s->waitingAll) s->change.notify_all();
        }
        s.reset();  // the last one out frees it
        MountGate::program().threadEnded();
    }
};

Lookups::Lookups(QStringList queue, std::shared_ptr<Plat::MountIds> mounts)
    : state_(std::make_shared<State>(std::move(queue), std::move(mounts))) {
    std::lock_guard lock(state_->m);
    if (state_->count) state_->spawn();
}

Lookups::~Lookups() { state_->cancelled = true; }

bool Lookups::answered(qsizetype i) const { return state_->done[std::size_t(i)].load(std::memory_order_acquire); }

Lookups::Wait Lookups::waitFor(qsizetype i, const std::atomic<bool>& stop, bool untilHeldUp) {
    State& s = *state_;
    if (answered(i)) return Wait::Answered;
    const std::size_t k = std::size_t(i);
    std::unique_lock lock(s.m);
    ++s.waiting;
    Wait w = Wait::Answered;
    for (;;) {
        if (answered(i)) break;
        if (stop) {
            w = Wait::Stopped;
            break;
        }
        Clock::time_point now = Clock::now();
        // The worker never looks an entry up itself: a step may wait where no stop reaches it.
        // With no thread to be had (the program's are all held up), the entry waits for one.
        s.spread(now);
        if (untilHeldUp) {
            bool held = false;
            switch (s.status[k]) {
                case State::Waiting: held = true; break;  // for a server that may not be asked
                case State::Taken:
                    for (const State::Runner& r : s.runners)
                        if (r.entry == i) held = State::slowFor(r, now, MountGate::kHeldUp);
                    break;
                default: held = !s.underWay(now);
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
        // Those left are held up, wait for a server that may not be asked, or for a thread.
        if (!s.underWay(now)) break;
        s.change.wait_for(lock, kPoll);
    }
    --s.waitingAll;
}

int lookupThreads() { return MountGate::program().threads(); }

struct StepTrace::Walk {
    Plat::MountIds mounts;
    std::atomic<bool> cancelled{false};
    QList<QByteArray> trace;
    Walker walker{mounts, cancelled, nullptr, &trace};
};

StepTrace::StepTrace() : walk_(std::make_unique<Walk>()) {}
StepTrace::~StepTrace() = default;

QList<QByteArray> StepTrace::walk(const QString& path) {
    walk_->trace.clear();
    walk_->walker.walk(QFile::encodeName(path));
    return walk_->trace;
}

}  // namespace Batch
