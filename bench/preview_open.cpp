// preview_open: opens a big file in the real main window (offscreen) and measures what the
// user feels: the longest time the event loop is held, the time to the first screen of
// text, the time until the save button and the menu's save item are enabled, the time
// until the whole text can be scrolled to, and what it costs: the CPU time the process used
// until it is idle again, and its peak memory; then the same for a settings change that
// refreshes the preview.
//
//   preview_open [MEGABYTES (50)] [--to NAME (UTF8)] [--one-line | --first-line CHARS]
//                [--cap SECONDS (60)] [--one-call]
//
// The file is windows-1252 text of about 42 bytes a line, read as windows-1252 and shown as
// UTF-8, or as the member NAME (MacRoman: the mark looks through the whole text to learn
// that the destination holds it). --one-line makes it one line ("abc déf " over and over,
// no line break), --first-line a first line of CHARS characters followed by ordinary lines.
// The program is idle once a whole second passes in which it uses under a tenth of a core
// (the watch on the event loop costs a little); the CPU time is counted up to that second.
// A measure that has not come to its end after --cap seconds is given as "over"; a save
// that was never held (a file of 1 MB or less is worked out at once) as "-".
// --one-call also measures the whole converted text handed to a plain text area in one call,
// as the preview did before it was fed in pieces: the text itself, its line breaks as they
// are and no cut (as copying all of the preview area gives it). That call holds the event
// loop until it returns, --cap or not.
#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

#include "engine/preview_area.h"
#include "menus/menubar1.h"
#include "window_bench.h"

namespace {

QByteArray lignes(QByteArray out, qint64 bytes) {
    out.reserve(bytes + 64);
    for (qint64 i = 0; out.size() < bytes; ++i)
        out += "Ligne " + QByteArray::number(i) + " : cr\xe8me br\xfbl\xe9" "e, \xe9t\xe9 \x80\r\n";
    return out;
}

// One line of `chars` characters (as many bytes in windows-1252), without its line break.
QByteArray uneLigne(qint64 chars) {
    const QByteArray motif("abc d\xe9" "f ");
    QByteArray out;
    out.reserve(chars + motif.size());
    while (out.size() < chars) out += motif;
    out.truncate(chars);
    return out;
}

double cpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

double peakMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// The first time the text area paints while it shows the new text: a document that holds
// text and is not the one it had at start() (a new text goes into a new document, unless the
// area was empty).
class FirstScreen : public QObject {
public:
    explicit FirstScreen(QPlainTextEdit* area) : area_(area) { area->viewport()->installEventFilter(this); }
    void start() {
        at_ = -1;
        old_ = area_->document()->isEmpty() ? nullptr : area_->document();
        clock_.start();
    }
    double ms() const { return at_ < 0 ? -1 : double(at_) / 1e6; }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && at_ < 0 && area_->document() != old_ &&
            area_->document()->characterCount() > 1)
            at_ = clock_.nsecsElapsed();
        return false;
    }

private:
    QPlainTextEdit* area_;
    const QTextDocument* old_ = nullptr;
    QElapsedTimer clock_;
    qint64 at_ = -1;
};

// The moment the save button and the menu's save item are both enabled again, after the
// action disabled them.
class SaveEnabled : public QObject {
public:
    SaveEnabled(QPushButton* button, QAction* item) : button_(button), item_(item) {
        button->installEventFilter(this);
        connect(item, &QAction::enabledChanged, this, [this] { note(); });
    }
    void start() {
        at_ = -1;
        armed_ = false;
        clock_.start();
    }
    // From now on: before, the state seen is the previous text's.
    void arm() { armed_ = true; }
    double ms() const { return at_ < 0 ? -1 : double(at_) / 1e6; }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::EnabledChange) note();
        return false;
    }

private:
    void note() {
        if (at_ < 0 && armed_ && button_->isEnabled() && item_->isEnabled()) at_ = clock_.nsecsElapsed();
    }
    QPushButton* button_;
    QAction* item_;
    QElapsedTimer clock_;
    qint64 at_ = -1;
    bool armed_ = false;
};

struct Mesure {
    double stall = 0, first = -1, save = -1, whole = -1, idle = -1, cpu = -1, idleCpu = 0, peak = 0;
    double capCpu = 0;  // given up: the CPU time used until then
};

// A second in which the process uses less than this is idle.
constexpr double kIdleCpuMs = 100;

// Runs `action` from the event loop and waits for the whole preview, then for a second of
// idleness; gives up after capMs.
Mesure mesurer(WinMain* w, WindowBench::StallWatch& watch, FirstScreen& screen, SaveEnabled* save,
               const std::function<void()>& action, qint64 capMs) {
    QElapsedTimer t;
    Mesure m;
    double cpu0 = 0;
    QTimer::singleShot(0, w, [&] {
        watch.start();
        screen.start();
        if (save) save->start();
        cpu0 = cpuMs();
        t.start();
        action();
        if (save) save->arm();
    });
    WindowBench::runUntil([&] { return t.isValid() && (!w->ApercuEnCours() || t.elapsed() > capMs); });
    if (!w->ApercuEnCours()) {
        m.whole = double(t.nsecsElapsed()) / 1e6;
        while (t.elapsed() <= capMs) {
            const double c = cpuMs();
            const double at = double(t.nsecsElapsed()) / 1e6;
            WindowBench::runUntil([&] { return double(t.nsecsElapsed()) / 1e6 >= at + 1000; });
            const double used = cpuMs() - c;
            if (used < kIdleCpuMs) {
                m.idle = at;
                m.cpu = c - cpu0;
                m.idleCpu = used;
                break;
            }
        }
    }
    if (m.idle < 0) m.capCpu = cpuMs() - cpu0;
    m.stall = watch.longestMs();
    m.first = screen.ms();
    if (save) m.save = save->ms();
    m.peak = peakMb();
    watch.stop();
    return m;
}

QByteArray ms(double v) {
    return v < 0 ? QByteArray("    over") : QByteArray::number(v, 'f', 1).rightJustified(8);
}

void imprimer(const char* what, const Mesure& m, double cap) {
    // A file of 1 MB or less is worked out at once: the save is never held.
    const QByteArray save = m.save < 0 && m.whole >= 0 ? QByteArray("       -") : ms(m.save);
    std::printf("%s longest stall %s ms   first screen %s ms   save enabled %s ms   whole text %s ms\n", what,
                ms(m.stall).constData(), ms(m.first).constData(), save.constData(), ms(m.whole).constData());
    if (m.idle < 0)
        std::printf("%*s not idle within %.0f s (CPU used meanwhile %.1f s)   peak memory %.0f MB\n",
                    int(std::strlen(what)), "", cap / 1000, m.capCpu / 1000, m.peak);
    else
        std::printf("%*s idle after %s ms   CPU until idle %s ms (the idle second: %.0f ms)   peak memory %.0f MB\n",
                    int(std::strlen(what)), "", ms(m.idle).constData(), ms(m.cpu).constData(), m.idleCpu, m.peak);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    qint64 mb = 50;
    qint64 premiere = -1;  // the first line's length, -1: ordinary lines only
    bool uneSeule = false;
    bool oneCall = false;
    qint64 capMs = 60000;
    QString to = QStringLiteral("UTF8");
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--one-call") oneCall = true;
        else if (a == "--one-line") uneSeule = true;
        else if (a == "--first-line" && i + 1 < argc) premiere = qMax<qint64>(1, QByteArray(argv[++i]).toLongLong());
        else if (a == "--cap" && i + 1 < argc) capMs = qMax<qint64>(1, QByteArray(argv[++i]).toLongLong()) * 1000;
        else if (a == "--to" && i + 1 < argc) to = QString::fromLatin1(argv[++i]);
        else mb = qMax<qint64>(1, a.toLongLong());
    }
    WinMain* w = WindowBench::openWindow();
    App::instance()->MenuBar = MenuBar1::instance();  // the save item, as the program has it
    w->resize(900, 700);
    w->show();

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("grand.txt"));
    QByteArray bytes;
    if (uneSeule) bytes = uneLigne(mb * 1000 * 1000);
    else if (premiere >= 0) bytes = lignes(uneLigne(premiere) + "\r\n", mb * 1000 * 1000);
    else bytes = lignes(QByteArray(), mb * 1000 * 1000);
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return 1;
    }
    const qsizetype lines = bytes.count('\n');
    w->PopupEncodSrc->setCurrentIndex(w->PopupEncodSrc->findText(QStringLiteral("WindowsANSI")));
    const int dest = w->PopupEncodDest->findText(to);
    if (dest < 0) return 2;
    w->PopupEncodDest->setCurrentIndex(dest);
    w->PopupEoF->setCurrentIndex(0);
    WindowBench::runUntil([] { return true; });

    WindowBench::StallWatch watch;
    FirstScreen screen(w->TextAreaFich);
    SaveEnabled save(w->PushButtSauvFich, FichierSauvFich());
    const QByteArray forme = uneSeule ? QByteArray("one line")
                             : premiere >= 0
                                 ? "a first line of " + QByteArray::number(premiere) + " characters, then " +
                                       QByteArray::number(lines - 1) + " lines"
                                 : QByteArray::number(lines) + " lines";
    std::printf("preview of %.1f MB, %s, as %s, in the real window (offscreen)\n", bytes.size() / 1e6,
                forme.constData(), qPrintable(to));
    std::fflush(stdout);
    const Mesure open = mesurer(w, watch, screen, &save, [&] { w->ActOuvrF(file); }, capMs);
    imprimer("open:   ", open, double(capMs));
    std::fflush(stdout);
    const Mesure refresh = mesurer(w, watch, screen, &save, [&] { w->PopupEoF->setCurrentIndex(1); }, capMs);
    imprimer("refresh:", refresh, double(capMs));
    std::fflush(stdout);
    // A display still going on is left as it is: tearing it down could take as long.
    if (refresh.whole < 0) std::_Exit(0);
    const int blocks = w->TextAreaFich->document()->blockCount();
    if (blocks < lines) {
        std::printf("the text area holds %d lines of %lld\n", blocks, static_cast<long long>(lines));
        return 1;
    }
    if (oneCall) {
        // Not toPlainText(): that has a line feed at every cut of a long line.
        QTextCursor all(w->TextAreaFich->document());
        all.select(QTextCursor::Document);
        const QString shown = PreviewArea::text(all);
        auto* plain = new QPlainTextEdit;
        plain->resize(w->TextAreaFich->size());
        plain->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        plain->show();
        FirstScreen screen2(plain);
        const Mesure one = mesurer(w, watch, screen2, nullptr, [&] { plain->setPlainText(shown); }, capMs);
        const int lines1 = plain->document()->blockCount();
        std::printf("one call (setPlainText, %lld characters in %d line%s): longest stall %s ms   first screen %s ms\n",
                    static_cast<long long>(shown.size()), lines1, lines1 == 1 ? "" : "s", ms(one.stall).constData(),
                    ms(one.first).constData());
    }
    return 0;
}
