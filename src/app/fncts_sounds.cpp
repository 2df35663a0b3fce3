// The program's sounds and pictures, the rate limit of the sounds and their volume.

#include <QFile>
#include <QGuiApplication>
#include <QMutex>
#include <QMutexLocker>

#include "app/app.h"
#include "app/fncts.h"
#include "platform/seams.h"

namespace {

// A sound is looked up once per run: a missing file is not searched for again.
Fncts::Sound* loadSound(const QString& fileName) {
    const QString resource = QStringLiteral(":/") + fileName;
    if (!QFile::exists(resource)) return nullptr;
    Plat::prepareSound(resource);
    return new Fncts::Sound(resource);  // kept for the whole run
}

// One picture: the representation for the screen's scale, from the base file, "@2x" or "@3x"
// (the nearest scale that loads, the base file last). Null when none of them loads.
QPixmap loadPicture(const QString& baseName) {
    qreal ratio = 1;
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        ratio = gui->devicePixelRatio();
    const int wanted = ratio > 2.5 ? 3 : ratio > 1.5 ? 2 : 1;
    const QString files[3] = {baseName + QStringLiteral(".png"), baseName + QStringLiteral("@2x.png"),
                              baseName + QStringLiteral("@3x.png")};
    const int order[3][3] = {{1, 2, 3}, {2, 3, 1}, {3, 2, 1}};
    for (int scale : order[wanted - 1]) {
        QPixmap p;
        if (p.load(QStringLiteral(":/") + files[scale - 1])) {
            p.setDevicePixelRatio(scale);
            return p;
        }
    }
    return {};
}

QPixmap& keepPicture(QPixmap& stored, const QString& baseName) {
    if (stored.isNull()) stored = loadPicture(baseName);
    return stored;
}

// State of the rate limit, kept between plays.
struct PlayBudget {
    QMutex mutex;
    qint64 iNbrSon = 0;     // recent plays still charged against the limit
    qint64 TpDerTicks = 0;  // tick of the last accepted play (later after a failed play)
};

PlayBudget& budget() {
    static PlayBudget b;
    return b;
}

// A failed play delays the regaining of budget by two seconds.
void delayBudget() {
    QMutexLocker l(&budget().mutex);
    budget().TpDerTicks += 120;
}

int VolSon = 0;

}  // namespace

namespace Fncts {

void PlayT(Sound* snd, bool wait) {
    {
        PlayBudget& b = budget();
        QMutexLocker l(&b.mutex);
        const qint64 periods = qMax<qint64>(0, (Plat::ticks() - b.TpDerTicks) / 12);
        b.iNbrSon = qMax<qint64>(0, b.iNbrSon - periods);
        if (b.iNbrSon >= 50) return;
        b.TpDerTicks = Plat::ticks();
        ++b.iNbrSon;
    }
    if (!snd) return;
    try {
        // A sound that cannot start, or is still playing, fails at once.
        if (!Plat::playSound(snd->Resource(), snd->Volume, wait)) delayBudget();
    } catch (...) {
        delayBudget();
    }
}

}  // namespace Fncts

int App::DefVolSon(int volume, bool set) {
    if (!set) return VolSon;
    VolSon = volume < 0 || volume > 100 ? 80 : volume;
    // A sound whose file is missing has nothing to set.
    for (Fncts::Sound* s : {x_Bop::Bop(), x_Zoum::Zoum(), x_Pouet::Pouet()})
        if (s) s->Volume = VolSon;
    return VolSon;
}

namespace x_Bop {
Fncts::Sound* Bop() { static Fncts::Sound* s = loadSound(QStringLiteral("Bop.wav")); return s; }
}
namespace x_Zoum {
Fncts::Sound* Zoum() { static Fncts::Sound* s = loadSound(QStringLiteral("Zoum.wav")); return s; }
}
namespace x_Pouet {
Fncts::Sound* Pouet() { static Fncts::Sound* s = loadSound(QStringLiteral("Pouet.wav")); return s; }
}

#define ORV_PICTURE(name)                                                        \
    namespace x_##name {                                                         \
    QPixmap name() {                                                             \
        static QPixmap stored;                                                   \
        return keepPicture(stored, QStringLiteral(#name));                       \
    }                                                                            \
    }

ORV_PICTURE(PtitPointVert)
ORV_PICTURE(PtitPointJaune)
ORV_PICTURE(PtitPointGris)
ORV_PICTURE(DragDrop_128)
ORV_PICTURE(IconApp_128)
ORV_PICTURE(Kalvo_Logo_Lm)
ORV_PICTURE(Kalvo_Logo_Dm)

#undef ORV_PICTURE
