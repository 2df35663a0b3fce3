// Launch of a batch, the worker's run on ThreadEncod, the end-of-batch report and the
// batch's share of the stop requests.

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include "app/app.h"
#include "app/fncts.h"
#include "app/localisation.h"
#include "batch/batchrun.h"
#include "mainwindow/canvas.h"
#include "mainwindow/winmain.h"
#include "platform/seams.h"

#include <csignal>
#include <memory>

// What the main thread hands to the worker when it starts it. Written only while the
// thread is not running; the worker reads it and hands its result back by a queued call.
struct WinMain::BatchEtat {
    Batch::Job job;
    // What the batch has handled, kept across its runs ("Continuer"); made afresh for each batch.
    std::unique_ptr<Batch::Memory> memoire;
};

namespace {

constexpr int kPeriode = 10;     // first firing of the hand-back timer
constexpr int kReport = 200;     // a postponed firing

// The platform's line ending, as in every text the program puts together.
const QString kEol = QStringLiteral("\r\n");

void internalError(const QString& line) {
    Plat::messageBox(QStringLiteral("Error ! Please contact the authors.") + kEol + line);
}

void armer(QTimer* t) {
    t->setSingleShot(true);
    t->start();
}

// SIGTERM (a log-out, a kill) and SIGINT stop a running worker as "Arrêter" does, so that the
// files it holds are put in place or left as they were, and the program then quits; without a
// worker they do what they did before. The handler only sets atomic flags, which is safe there.
std::atomic<bool> workerRuns{false};
std::atomic<int> stopSignal{0};
struct sigaction previousActions[2];

int slot(int sig) { return sig == SIGINT ? 1 : 0; }

void onStopSignal(int sig) {
    // The first one stops the worker; a second one (a worker stuck on a slow read) ends the
    // program as the signal would: what is not in place yet is an unnamed file, gone with it.
    if (workerRuns && stopSignal.exchange(sig) == 0) {
        Fncts::ArretUrg = true;
        return;
    }
    ::sigaction(sig, &previousActions[slot(sig)], nullptr);
    ::raise(sig);
}

void watchStopSignals() {
    static bool done = false;
    if (done) return;
    done = true;
    for (const int sig : {SIGTERM, SIGINT}) {
        struct sigaction old {};
        ::sigaction(sig, nullptr, &old);
        if (old.sa_handler == SIG_IGN) continue;  // ignored by whoever started the program
        struct sigaction sa {};
        sa.sa_handler = onStopSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        ::sigaction(sig, &sa, &previousActions[slot(sig)]);
    }
}

}  // namespace

void WinMain::L_ThreadEncod() {
    if (EncodEnCours) internalError(QStringLiteral("ThreadEncod, EncodEnCours should be False."));
    else EncodEnCours = true;
    if (Fncts::ArretUrg) {
        internalError(QStringLiteral("ArretUrg should be False."));
        Fncts::ArretUrg = false;
    }
    // An earlier batch's failure must not be reported for a batch stopped before its
    // worker runs (the worker empties the report only when it starts).
    TampAlerte.clear();
    const int n = int(ThLBoxDrap.size()) - 1;
    try {
        Fncts::DrapMenu = false;
        App::instance()->EnableMenuBoutons();
        AffApercu(QString());
        StTextEcrire(Localisation::Txt_Attente());
        ThreadEncod->wait();
        if (BatchEtat_) BatchEtat_->memoire.reset();  // a new batch: no file handled yet
        ProgWheelEnc->setVisible(true);
        PrepListeRR(n, true, false);
        if (Fncts::ArretUrg) {
            OublierFichier(EncText{});  // the preview is gone already, as after any batch
            armer(TimerFinEncod);
            return;
        }
        DemarreThreadEncod();
    } catch (...) {
        // The window is busy by now: the batch still ends through the report, as a stopped
        // one, and the caller reports the failure.
        Fncts::ArretUrg = true;
        ProgWheelEnc->setVisible(true);
        armer(TimerFinEncod);
        throw;
    }
}

void WinMain::DemarreThreadEncod() {
    if (!BatchEtat_) {
        BatchEtat_ = std::make_shared<BatchEtat>();
        // The window goes before its children, the thread among them: a run still going on
        // is stopped and joined first, so the thread is never destroyed while it runs.
        connect(this, &QObject::destroyed, ThreadEncod, [t = ThreadEncod] {
            Fncts::ArretUrg = true;
            t->wait();
        });
    }
    if (!BatchEtat_->memoire) BatchEtat_->memoire = std::make_unique<Batch::Memory>();
    Batch::Job& job = BatchEtat_->job;
    job.th = static_cast<const InterfaceTh&>(*this);
    job.queue = FichsDD;
    // Held when the run starts: also convert files not valid in the source encoding.
    job.force = Plat::altKey() && Plat::ctrlKey();
    watchStopSignals();
    workerRuns = true;
    ThreadEncod->start();
}

void WinMain::ThreadEncod_Run() {
    // Worker thread: from here on only the job copy is read, and the window is reached
    // only through queued calls.
    Batch::Result r;
    try {
        const std::shared_ptr<BatchEtat> etat = BatchEtat_;
        QThread::msleep(10);
        r = Batch::Run(etat->job, Fncts::ArretUrg, *etat->memoire);
    } catch (...) {
        // Batch::Run reports its own failures; this is the last guard so that the batch
        // always ends through the report.
        Fncts::ArretUrg = true;
    }
    // Every file is in place or as it was: from here on a stop signal ends the program at once.
    workerRuns = false;
    QMetaObject::invokeMethod(
        this,
        [this, r = std::move(r)] {
            if (stopSignal) {
                // Stopped by a signal: no report, the program quits with the status it would have.
                QCoreApplication::exit(128 + stopSignal);  // as if the signal had ended it
                return;
            }
            TampAlerte = r.alert;
            FichsDD.remove(0, qMin(r.handled, FichsDD.size()));
            if (r.haveDates) {
                App::instance()->DateCreat = r.dates.created;
                App::instance()->DateModif = r.dates.modified;
                App::instance()->DateModifExacte = r.dates.mtime;
            }
            // The preview was emptied when the batch started: the window is as before the
            // first file, so that a save cannot write the empty text over the file it showed.
            OublierFichier(EncText{});
            armer(TimerFinEncod);
        },
        Qt::QueuedConnection);
    // The run is the thread's whole job: its event loop is not wanted.
    QThread* courant = QThread::currentThread();
    if (courant != QCoreApplication::instance()->thread()) courant->quit();
}

void WinMain::TimerFinEncod_Action() {
    QTimer* t = TimerFinEncod;
    if (ProgWheelEnc->isHidden()) {
        internalError(QStringLiteral(
            "TimerFinProcess, ProgWheel is not visible, then Timer shouldn't have been launched."));
        return;
    }
    if ((Fncts::ArretUrg && t->interval() == kPeriode) || Fncts::DrapDiagBox || ThreadEncod->isRunning()) {
        t->setInterval(kReport);
        armer(t);
        return;
    }
    if (t->interval() != kPeriode) {
        t->setInterval(kPeriode);
        t->stop();
    }
    ProgWheelEnc->setVisible(false);

    enum class Son { Bop, Zoum, Aucun } son = Son::Bop;
    if (Fncts::ArretUrg) {
        Fncts::BeepNbT(1);
        if (TampAlerte.isEmpty()) {
            const int a = Fncts::MyDialogBox(Localisation::Txt_Process_annule(), QString(),
                                             Localisation::Btn_Ok(), QString(), QString(), 0, this, true);
            son = a == 1 ? Son::Aucun : Son::Zoum;
        } else {
            const int a = Fncts::MyDialogBox(TampAlerte.value(0), TampAlerte.value(1), Localisation::Btn_Cont(),
                                             Localisation::Btn_Arreter(), QString(), 1, this, true);
            if (a == 1) {
                ProgWheelEnc->setVisible(true);
                Fncts::ArretUrg = false;
                DemarreThreadEncod();
                return;
            }
            son = a == 2 ? Son::Zoum : Son::Bop;
        }
    }
    if (son == Son::Bop) Fncts::PlayT(x_Bop::Bop(), true);
    else if (son == Son::Zoum) Fncts::PlayT(x_Zoum::Zoum(), true);

    FichsDD.clear();
    const auto repos = [this] {
        EncodEnCours = false;
        Fncts::DrapMenu = true;
        App::instance()->EnableMenuBoutons();
        Fncts::ArretUrg = false;
    };
    try {
        PrepListeRR(int(ThLBoxDrap.size()) - 1, false, false);
    } catch (...) {
        repos();  // idle again even when giving the placeholders back failed
        throw;
    }
    repos();
}

void WinMain::DemandeArretBatch() {
    if (!EncodEnCours) return;
    bool attendu = false;
    if (Fncts::ArretUrg.compare_exchange_strong(attendu, true)) Fncts::PlayT(x_Zoum::Zoum(), true);
}

void WinMain::QuestionArretBatch() {
    if (!EncodEnCours) return;
    Fncts::BeepNbT(1);
    const int a = Fncts::MyDialogBox(Localisation::Txt_EncodEnCours(), QString(), Localisation::Btn_Cont(),
                                     Localisation::Btn_Arreter(), QString(), 0, nullptr, true);
    if (a == 2) {
        // The batch may have ended while the question was open.
        Fncts::ArretUrg = EncodEnCours;
        Fncts::PlayT(x_Zoum::Zoum(), true);
    }
}
