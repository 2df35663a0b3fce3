#include "platform/soundplayer.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QMediaDevices>
#include <QMutex>
#include <QMutexLocker>
#include <QSoundEffect>
#include <QThread>
#include <QUrl>
#include <QWaitCondition>
#include <QtEndian>
#include <array>
#include <memory>

namespace SoundPlayer {
namespace {

// What a sound may take beyond its own length to start and to end before it counts as
// failed: the loading of the device's stream and its latency.
constexpr qint64 kMarginMs = 400;

// One play, as the sound thread reports it to the caller waiting on the main thread.
class Ticket {
public:
    enum State { Pending, Playing, Failed, Ended };

    // Sound thread: false when the caller has given up already (nothing is to be played).
    bool begin() {
        QMutexLocker l(&m_);
        if (state_ != Pending) return false;
        state_ = Playing;
        cv_.wakeAll();
        return true;
    }
    void finish(State s) {
        QMutexLocker l(&m_);
        if (state_ == Failed || state_ == Ended) return;
        state_ = s;
        cv_.wakeAll();
    }
    // Caller: waits until the play failed or ended (or, without toEnd, has begun), at the
    // latest until the deadline. A play not that far by then is given up (Failed from then
    // on) and the state it had is returned: Pending or Playing.
    State waitFor(bool toEnd, QDeadlineTimer deadline) {
        QMutexLocker l(&m_);
        const auto done = [&] { return state_ == Failed || state_ == Ended || (!toEnd && state_ == Playing); };
        while (!done() && cv_.wait(&m_, deadline)) {
        }
        if (done()) return state_;
        const State was = state_;
        state_ = Failed;
        return was;
    }

private:
    QMutex m_;
    QWaitCondition cv_;
    State state_ = Pending;
};

// Lives in the sound thread. Each sound has one effect, made once and kept, and a copy
// made at its first need, so that a sound asked for while it is still playing is heard
// twice, overlapping.
class Desk : public QObject {
public:
    QSoundEffect* effect(const QString& resource, int which = 0) {
        QSoundEffect*& fx = effects_[resource][which];
        if (!fx) {
            fx = new QSoundEffect(this);
            fx->setSource(QUrl(QStringLiteral("qrc") + resource));
        }
        return fx;
    }

    void play(const QString& resource, int volume, const std::shared_ptr<Ticket>& t) {
        if (!t->begin()) return;
        // Without an output the effect would wait for a device that never comes.
        if (QMediaDevices::audioOutputs().isEmpty()) return t->finish(Ticket::Failed);
        QSoundEffect* fx = effect(resource);
        if (fx->isPlaying()) fx = effect(resource, 1);
        // Both still playing: no copy can be made, and the play fails.
        if (fx->status() == QSoundEffect::Error || fx->isPlaying()) return t->finish(Ticket::Failed);
        // The connections of this play go with it.
        auto* watch = new QObject(this);
        const auto over = [t, watch](Ticket::State s) {
            t->finish(s);
            watch->deleteLater();
        };
        connect(fx, &QSoundEffect::statusChanged, watch, [fx, over] {
            if (fx->status() == QSoundEffect::Error) over(Ticket::Failed);
        });
        connect(fx, &QSoundEffect::playingChanged, watch, [fx, over] {
            if (!fx->isPlaying()) over(fx->status() == QSoundEffect::Error ? Ticket::Failed : Ticket::Ended);
        });
        fx->setVolume(qBound(0, volume, 100) / 100.0);
        fx->play();
    }

private:
    QHash<QString, std::array<QSoundEffect*, 2>> effects_;
};

struct SoundThread {
    QMutex mutex;
    QThread* thread = nullptr;
    Desk* desk = nullptr;
    bool closed = false;
};

SoundThread& soundThread() {
    static SoundThread s;
    return s;
}

// The thread ends with the application; its effects are deleted in it.
void shutdown() {
    SoundThread& s = soundThread();
    QThread* thread = nullptr;
    {
        QMutexLocker l(&s.mutex);
        if (s.closed) return;
        s.closed = true;
        thread = s.thread;
        s.desk = nullptr;
    }
    if (!thread) return;
    thread->quit();
    // A thread that does not end is left to the end of the process.
    if (thread->wait(2000)) delete thread;
}

// The desk, started at the first call; nullptr once the application is ending.
Desk* desk() {
    SoundThread& s = soundThread();
    QMutexLocker l(&s.mutex);
    if (s.closed) return nullptr;
    if (!s.desk) {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return nullptr;
        s.thread = new QThread;
        s.thread->setObjectName(QStringLiteral("Sounds"));
        s.desk = new Desk;
        s.desk->moveToThread(s.thread);
        QObject::connect(s.thread, &QThread::finished, s.desk, &QObject::deleteLater);
        s.thread->start();
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, &shutdown);
        qAddPostRoutine(&shutdown);
    }
    return s.desk;
}

// The length of each sound, read once from its file (main thread).
qint64 lengthMs(const QString& resource) {
    static QHash<QString, qint64> lengths;
    auto it = lengths.constFind(resource);
    if (it != lengths.constEnd()) return *it;
    QFile f(resource);
    const qint64 ms = f.open(QIODevice::ReadOnly) ? wavDurationMs(f.readAll()) : -1;
    lengths.insert(resource, qMax<qint64>(0, ms));
    return qMax<qint64>(0, ms);
}

}  // namespace

void prepare(const QString& resource) {
    lengthMs(resource);
    if (Desk* d = desk()) QMetaObject::invokeMethod(d, [d, resource] { d->effect(resource); }, Qt::QueuedConnection);
}

bool play(const QString& resource, int volume, bool wait) {
    Desk* d = desk();
    if (!d) return false;
    const QDeadlineTimer deadline(lengthMs(resource) + kMarginMs);
    const auto t = std::make_shared<Ticket>();
    QMetaObject::invokeMethod(d, [d, resource, volume, t] { d->play(resource, volume, t); }, Qt::QueuedConnection);
    // A sound whose end is not reported in time (a device with a long latency) goes on
    // playing without the caller; one the sound thread has not started by then never plays.
    const Ticket::State s = t->waitFor(wait, deadline);
    return s == Ticket::Ended || s == Ticket::Playing;
}

qint64 wavDurationMs(const QByteArray& wav) {
    if (wav.size() < 12 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE") return -1;
    quint32 byteRate = 0;
    qsizetype pos = 12;
    while (pos + 8 <= wav.size()) {
        const QByteArray id = wav.mid(pos, 4);
        const quint32 size = qFromLittleEndian<quint32>(wav.constData() + pos + 4);
        const qsizetype body = pos + 8;
        if (id == "fmt " && size >= 12 && body + 12 <= wav.size()) {
            byteRate = qFromLittleEndian<quint32>(wav.constData() + body + 8);
        } else if (id == "data") {
            if (byteRate == 0) return -1;
            // A header that promises more than the file holds: the sound is what is there.
            const qint64 bytes = qMin<qint64>(size, wav.size() - body);
            return bytes * 1000 / byteRate;
        }
        // Chunks are padded to an even length.
        pos = body + qsizetype(size) + (size & 1);
    }
    return -1;
}

}  // namespace SoundPlayer
