#include "batch/batchlookup.h"

#include <QFile>
#include <QSet>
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

// Which mount a step of a walk asks, by the mount table's text (no file system is asked). A
// folder is known by its path with every link resolved ("" for the root), so the text says
// which mount it is on.
class MountMap {
public:
    MountMap() : table_(Plat::mountTable()) {
        for (const Plat::MountEntry& e : table_) {
            if (e.mountPoint == "/" || !e.mountPoint.startsWith('/')) continue;
            points_.insert(e.mountPoint);
            parents_.insert(e.mountPoint.left(e.mountPoint.lastIndexOf('/')));
        }
        root_ = Plat::mountPointOf("/", table_);
    }
    const QByteArray& root() const { return root_; }
    // The mount of a folder.
    QByteArray of(const QByteArray& folder) const {
        return Plat::mountPointOf(folder.isEmpty() ? QByteArray("/") : folder, table_);
    }
    // Something is mounted right in that folder.
    bool hasMountsIn(const QByteArray& folder) const { return parents_.contains(folder); }
    bool isMountPoint(const QByteArray& path) const { return points_.contains(path); }

private:
    QList<Plat::MountEntry> table_;
    QSet<QByteArray> points_, parents_;
    QByteArray root_;
};

std::deque<QByteArray> names(const QByteArray& path) {
    std::deque<QByteArray> out;
    for (const QByteArray& n : path.split('/'))
        if (!n.isEmpty()) out.push_back(n);
    return out;
}

// A folder a walk stands in: a descriptor that opens nothing (O_PATH), its path with every
// link resolved, and its mount.
struct Folder {
    int fd = -1;
    QByteArray path;
    QByteArray mount;
    bool underMounts = false;  // something is mounted right in it

    Folder() = default;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    Folder& operator=(Folder&& o) noexcept {
        if (this != &o) {
            close();
            fd = std::exchange(o.fd, -1);
            path = std::move(o.path);
            mount = std::move(o.mount);
            underMounts = o.underMounts;
        }
        return *this;
    }
    ~Folder() { close(); }
    void close() noexcept {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    bool copy(const Folder& o) {
        close();
        fd = ::fcntl(o.fd, F_DUPFD_CLOEXEC, 0);
        path = o.path;
        mount = o.mount;
        underMounts = o.underMounts;
        return fd >= 0;
    }
};

// Walks paths as the system would, one call to a file system at a time, each let through the
// program's gate to the mount it asks. Keeps the folder of the last path, for the next path
// in the same folder (a drop's files mostly are).
class Walker {
public:
    enum class Reach { Answered, Barred, Cancelled };

    // since, when given, is set to the start of each step for as long as it lasts (0 between).
    Walker(const MountMap& map, const std::atomic<bool>& cancelled, std::atomic<qint64>* since)
        : map_(map), cancelled_(cancelled), since_(since) {}
    ~Walker() {
        if (root_ >= 0) ::close(root_);
    }
    Walker(const Walker&) = delete;
    Walker& operator=(const Walker&) = delete;

    // Walks path to its end. Answered also for a path that leads nowhere (the worker's open
    // says what is wrong with it); Barred when a step may not go to barredMount() now.
    Reach walk(const QByteArray& path) {
        outcome_ = Reach::Answered;
        if (!path.startsWith('/')) return Reach::Answered;
        const qsizetype slash = path.lastIndexOf('/');
        const QByteArrayView folder = QByteArrayView(path).first(slash);
        int links = 0;
        if (!cached_ || cachedText_ != folder) {
            cached_ = false;
            if (!root(cache_) || !folders(cache_, names(folder.toByteArray()), links)) return outcome_;
            cachedText_ = folder.toByteArray();
            cached_ = true;
        }
        // The file's name, as it stands in the path (which ends with a NUL).
        return last(cache_, path.constData() + slash + 1, links);
    }
    const QByteArray& barredMount() const { return barred_; }

private:
    bool root(Folder& f) {
        if (root_ < 0) root_ = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        f.close();
        f.fd = root_ >= 0 ? ::fcntl(root_, F_DUPFD_CLOEXEC, 0) : -1;
        f.path.clear();
        f.mount = map_.root();
        f.underMounts = map_.hasMountsIn(f.path);
        return f.fd >= 0;
    }

    bool enter(const QByteArray& mount) {
        if (cancelled_.load(std::memory_order_relaxed)) {
            outcome_ = Reach::Cancelled;
            return false;
        }
        const Clock::time_point now = Clock::now();
        step_ = MountGate::program().enter(mount, now);
        if (!step_) {
            outcome_ = Reach::Barred;
            barred_ = mount;
            return false;
        }
        if (since_) since_->store(ticks(now), std::memory_order_relaxed);
        return true;
    }
    void leave() noexcept {
        if (since_) since_->store(0, std::memory_order_relaxed);
        MountGate::program().leave(step_);
    }

    // Where the link name in at leads. False when the walk ends there.
    bool readLink(const Folder& at, const char* name, const QByteArray& mount, QByteArray& target) {
        if (!enter(mount)) return false;
        char buf[PATH_MAX];
        const ssize_t n = ::readlinkat(at.fd, name, buf, sizeof buf);
        leave();
        if (n <= 0 || std::size_t(n) >= sizeof buf) return false;
        target = QByteArray(buf, n);
        return true;
    }

    // Goes from at through the folders named, links followed. False when the walk ends on the
    // way (outcome_ says why).
    bool folders(Folder& at, std::deque<QByteArray> todo, int& links) {
        while (!todo.empty()) {
            const QByteArray name = std::move(todo.front());
            todo.pop_front();
            if (name == ".") continue;
            if (name == "..") {
                if (at.path.isEmpty()) continue;  // the root's parent is the root
                if (!enter(at.mount)) return false;
                const int fd = ::openat(at.fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
                leave();
                if (fd < 0) return false;
                at.close();
                at.fd = fd;
                at.path.truncate(at.path.lastIndexOf('/'));
                at.mount = map_.of(at.path);
                at.underMounts = map_.hasMountsIn(at.path);
                continue;
            }
            const QByteArray mount = stepTo(at, name.constData());
            if (!enter(mount)) return false;
            const int fd = ::openat(at.fd, name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            const int error = errno;
            leave();
            if (fd >= 0) {
                at.close();
                at.fd = fd;
                at.path += '/' + name;
                at.mount = mount;
                at.underMounts = map_.hasMountsIn(at.path);
                continue;
            }
            // Not a folder: a link (to be followed) or the end of the walk.
            QByteArray target;
            if ((error != ENOTDIR && error != ELOOP) || !readLink(at, name.constData(), mount, target) ||
                ++links > kMaxLinks)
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
            if (!*name || !std::strcmp(name, ".") || !std::strcmp(name, "..")) return Reach::Answered;  // a folder
            const QByteArray& mount = stepTo(*at, name);
            if (!enter(mount)) return outcome_;
            struct statx sx {};
            const int r = ::statx(at->fd, name, AT_SYMLINK_NOFOLLOW, STATX_TYPE, &sx);
            leave();
            if (r != 0 || !S_ISLNK(sx.stx_mode)) return Reach::Answered;
            if (!readLink(*at, name, mount, target) || ++links > kMaxLinks) return outcome_;
            std::deque<QByteArray> todo = names(target);
            if (todo.empty()) return Reach::Answered;  // the root
            lastName_ = todo.back();
            name = lastName_.constData();
            todo.pop_back();
            Folder next;
            if (!(target.startsWith('/') ? root(next) : next.copy(*at)) || !folders(next, std::move(todo), links))
                return outcome_;
            own = std::move(next);
            at = &own;
        }
    }

    // The mount a step from folder at to name goes to: the folder's, or name's own when
    // something is mounted there.
    const QByteArray& stepTo(const Folder& at, const char* name) {
        if (!at.underMounts) return at.mount;
        child_ = at.path + '/' + name;
        return map_.isMountPoint(child_) ? child_ : at.mount;
    }

    const MountMap& map_;
    const std::atomic<bool>& cancelled_;
    std::atomic<qint64>* const since_;
    int root_ = -1;
    bool cached_ = false;
    QByteArray cachedText_;
    Folder cache_;
    std::uint64_t step_ = 0;
    Reach outcome_ = Reach::Answered;
    QByteArray barred_;
    QByteArray child_, lastName_;  // kept for their room
};

}  // namespace

struct Lookups::State : std::enable_shared_from_this<State> {
    explicit State(QStringList p)
        : paths(std::move(p)),
          count(std::size_t(paths.size())),
          done(new std::atomic<bool>[count]()),
          status(count, Free) {}

    const QStringList paths;
    const std::size_t count;
    const MountMap mounts;
    const std::unique_ptr<std::atomic<bool>[]> done;
    std::atomic<bool> allAnswered{false};
    // Set when the batch is over: no lookup, nor step of one, is started after it. Set
    // without taking m, so that the end of a batch waits for nothing.
    std::atomic<bool> cancelled{false};

    std::mutex m;
    std::condition_variable change;  // an answer, an entry that waits for its mount, a thread ended
    // The rest is guarded by m, but Runner::since. m is never held across a call to a file
    // system; the gate's lock is taken inside it, never the other way round.
    enum : unsigned char { Free, Taken, Waiting, Done };
    std::vector<unsigned char> status;
    std::size_t next = 0;  // no entry before it is Free
    // The entries a step of which may not go to their mount for now, by that mount.
    std::map<QByteArray, std::set<std::size_t>> waitingFor;
    std::size_t answers = 0;
    struct Runner {
        bool ended = false;
        qsizetype entry = -1;           // the entry it walks (-1: none for now)
        std::atomic<qint64> since{0};   // when its step began (0: in none), its thread's alone to write
    };
    std::deque<Runner> runners;  // only added to: references stay
    std::size_t alive = 0;
    bool capped = false;  // the last thread asked for could not be had
    int waiting = 0;      // waits for one answer: woken at each change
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

    // An entry may be taken now: one no thread took yet, or one whose mount may be asked again.
    bool available(Clock::time_point now) {
        while (next < count && status[next] != Free) ++next;
        if (next < count) return true;
        for (const auto& [mount, entries] : waitingFor)
            if (!entries.empty() && !MountGate::program().barred(mount, now)) return true;
        return false;
    }

    // The next entry to look up: first those that waited for a mount that may now be asked.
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

    // Takes entry i for the worker's own thread, when it may be taken now.
    bool take(std::size_t i, Clock::time_point now) {
        if (status[i] == Waiting) {
            for (auto& [mount, entries] : waitingFor)
                if (entries.count(i)) {
                    if (MountGate::program().barred(mount, now)) return false;
                    entries.erase(i);
                    break;
                }
        } else if (status[i] != Free) {
            return false;
        }
        status[i] = Taken;
        return true;
    }

    void finish(std::size_t i, Walker::Reach reach, const QByteArray& mount) {
        if (reach == Walker::Reach::Barred) {
            try {
                waitingFor[mount].insert(i);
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
        capped = !gate.addThread();
        if (capped) return;
        const std::size_t me = runners.size();
        try {
            runners.emplace_back();
            std::thread(run, shared_from_this(), me).detach();
        } catch (...) {
            // No thread to be had, or no memory: the waits do without it.
            if (runners.size() > me) runners.pop_back();
            gate.threadEnded();
            capped = true;
            return;
        }
        ++alive;
    }

    // Another thread when every one is in a step that has gone kSpread (a slow mount, or one
    // that does not answer), so that the entries after it are looked up meanwhile.
    void spread(Clock::time_point now) {
        for (const Runner& r : runners)
            if (!r.ended && !slowFor(r, now, kSpread)) return;
        if (available(now)) spawn();
    }

    static void run(std::shared_ptr<State> s, std::size_t me) {
        {
            std::unique_lock lock(s->m);
            Runner& r = s->runners[me];
            Walker walker(s->mounts, s->cancelled, &r.since);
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
                s->finish(*i, reach, walker.barredMount());
            }
            r.ended = true;
            --s->alive;
            if (s->waiting || s->waitingAll) s->change.notify_all();
        }
        s.reset();  // the last one out frees it
        MountGate::program().threadEnded();
    }
};

Lookups::Lookups(QStringList queue) : state_(std::make_shared<State>(std::move(queue))) {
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
        s.spread(now);
        if (!s.underWay(now) && s.take(k, now)) {
            // No thread could be had: looked up here, through the gate all the same.
            lock.unlock();
            Walker walker(s.mounts, s.cancelled, nullptr);
            const Walker::Reach reach = s.walk(walker, k);
            lock.lock();
            s.finish(k, reach, walker.barredMount());
            continue;
        }
        if (untilHeldUp) {
            bool held = false;
            switch (s.status[k]) {
                case State::Waiting: held = true; break;  // for a mount that may not be asked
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
        // Those left are held up, wait for a mount that may not be asked, or for a thread.
        if (!s.underWay(now)) break;
        s.change.wait_for(lock, kPoll);
    }
    --s.waitingAll;
}

int lookupThreads() { return MountGate::program().threads(); }

}  // namespace Batch
