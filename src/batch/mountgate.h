#pragma once
// The lookup threads of the whole program and the servers they are waiting on, whatever batch
// started them. A lookup asks the file systems one step at a time (one folder or file of the
// path), and each step enters the gate of the server it goes to first (a file system, known by
// its device: every mount of it, bind mounts included, is answered by the one server): no step
// goes to a server where 8 steps are in flight, or where one has gone a second without an
// answer (the server does not answer: the new one would wait there too). So a server that
// stops answering keeps at most 8 threads, and the program never has more than 32 lookup
// threads, whatever the number of batches stopped meanwhile and of their entries. With the 32
// held up (four servers or more that do not answer), lookups wait for one of them to end.
//
// The gate lives as long as the process: a thread stuck on a mount is never waited for, and it
// may come back from the file system while the program exits.

#include <QtGlobal>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

namespace Batch {

class MountGate {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kPerServer = 8;
    static constexpr int kMaxThreads = 32;
    // A step that has not answered for this long is held up: its server does not answer, or not
    // for now.
    static constexpr std::chrono::milliseconds kHeldUp{1000};

    // The program's gate, never destroyed.
    static MountGate& program();

    // Enters a step on the server at now; 0 when no step may go there now.
    std::uint64_t enter(quint64 server, Clock::time_point now);
    // The step answered.
    void leave(std::uint64_t step) noexcept;
    // No step may go to the server now.
    bool barred(quint64 server, Clock::time_point now);

    // One more lookup thread, unless the program has kMaxThreads of them.
    bool addThread();
    void threadEnded() noexcept;
    int threads();

    MountGate(const MountGate&) = delete;
    MountGate& operator=(const MountGate&) = delete;

private:
    MountGate() = default;
    ~MountGate() = default;
    bool barredLocked(quint64 server, Clock::time_point now) const;

    struct Step {
        std::uint64_t id;
        quint64 server;
        Clock::time_point since;
    };
    std::mutex lock_;
    std::vector<Step> steps_;  // in flight
    std::uint64_t lastId_ = 0;
    int threads_ = 0;
};

}  // namespace Batch
