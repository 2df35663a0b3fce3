#pragma once
// Shared by the window benchmarks: the real main window, offscreen, with the desk's seams
// scripted as in the tests (no dialog waits for a hand, the preferences stay in a test
// folder), and a watch on the event loop.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTimer>
#include <functional>

#include "app/app.h"
#include "mainwindow/winmain.h"
#include "platform/seams.h"

namespace WindowBench {

inline WinMain* openWindow() {
    QStandardPaths::setTestModeEnabled(true);
    Plat::setTestMode(true);
    auto* app = new App;
    app->registerApp();
    app->Event_Opening();
    return WinMain::instance();
}

// The longest time the event loop went without coming back to a timer, from start() on: a
// 1 ms timer that notes the gaps between its turns.
class StallWatch : public QObject {
public:
    StallWatch() {
        beat_.setTimerType(Qt::PreciseTimer);
        beat_.setInterval(1);
        connect(&beat_, &QTimer::timeout, this, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longest_ = qMax(longest_, now - last_);
            last_ = now;
        });
    }
    void start() {
        longest_ = 0;
        clock_.start();
        last_ = 0;
        beat_.start();
    }
    // Counts the stretch still running too.
    double longestMs() const { return double(qMax(longest_, clock_.nsecsElapsed() - last_)) / 1e6; }
    void stop() { beat_.stop(); }

private:
    QTimer beat_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

// Runs the event loop until done() answers true (asked every 5 ms) or the time-out passes.
inline bool runUntil(const std::function<bool()>& done, int timeoutMs = 600000) {
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer t;
    t.start();
    bool ok = false;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) {
            ok = true;
            loop.quit();
        } else if (t.elapsed() > timeoutMs) {
            loop.quit();
        }
    });
    poll.start(5);
    loop.exec();
    return ok;
}

}  // namespace WindowBench
