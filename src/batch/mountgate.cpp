/*
 * Lists the steps in flight and counts the lookup threads, all under one mutex. The id that enter
 * returns must come back through leave, or the step goes on counting against its server. A 0 from
 * enter recorded nothing, so it needs no leave.
 */
#include "batch/mountgate.h"

namespace Batch {

MountGate& MountGate::program() {
    // Made once and never destroyed (see the header): reachable from here until the end.
    static MountGate* const gate = new MountGate;
    return *gate;
}

bool MountGate::barredLocked(quint64 server, Clock::time_point now) const {
    int there = 0;
    // Seven recent steps on a server let an eighth in, while a single one aged 1000 ms bars it.
    for (const Step& s : steps_)
        if (s.server == server && (now - s.since >= kHeldUp || ++there >= kPerServer)) return true;
    return false;
}

std::uint64_t MountGate::enter(quint64 server, Clock::time_point now) {
    std::lock_guard lock(lock_);
    if (barredLocked(server, now)) return 0;
    try {
        steps_.push_back({++lastId_, server, now});
    } catch (...) {
        return 0;  // no memory to note it: no step
    }
    return lastId_;
}

void MountGate::leave(std::uint64_t step) noexcept {
    std::lock_guard lock(lock_);
    for (auto it = steps_.begin(); it != steps_.end(); ++it)
        if (it->id == step) {
            // Order carries no meaning here, so the last step fills the gap, unless it is the one
            // leaving.
            if (&*it != &steps_.back()) *it = std::move(steps_.back());
            steps_.pop_back();
            return;
        }
}

bool MountGate::barred(quint64 server, Clock::time_point now) {
    std::lock_guard lock(lock_);
    return barredLocked(server, now);
}

bool MountGate::addThread() {
    std::lock_guard lock(lock_);
    if (threads_ >= kMaxThreads) return false;
    ++threads_;
    return true;
}

void MountGate::threadEnded() noexcept {
    std::lock_guard lock(lock_);
    --threads_;
}

int MountGate::threads() {
    std::lock_guard lock(lock_);
    return threads_;
}

}  // namespace Batch
