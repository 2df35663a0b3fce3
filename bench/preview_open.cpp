// preview_open: opens a big file in the real main window (offscreen) and measures what the
// user feels: the longest time the event loop is held, the time to the first screen of
// text, the time until the save button and the menu's save item are enabled, and the time
// until the whole text can be scrolled to; then the same for a settings change that
// refreshes the preview.
//
//   preview_open [MEGABYTES (50)] [--to NAME (UTF8)] [--one-call]
//
// The file is windows-1252 text of about 42 bytes a line, read as windows-1252 and shown as
// UTF-8, or as the member NAME (MacRoman: the mark looks through the whole text to learn
// that the destination holds it). --one-call also measures the text handed to the text area in one call, as the
// preview did before it was fed in pieces.
#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <cstdio>

#include "menus/menubar1.h"
#include "window_bench.h"

namespace {

QByteArray texte(qint64 bytes) {
    QByteArray out;
    out.reserve(bytes + 64);
    for (qint64 i = 0; out.size() < bytes; ++i)
        out += "Ligne " + QByteArray::number(i) + " : cr\xe8me br\xfbl\xe9" "e, \xe9t\xe9 \x80\r\n";
    return out;
}

// The first time the text area paints while its document holds text.
class FirstScreen : public QObject {
public:
    explicit FirstScreen(QPlainTextEdit* area) : area_(area) { area->viewport()->installEventFilter(this); }
    void start() {
        at_ = -1;
        clock_.start();
    }
    double ms() const { return at_ < 0 ? -1 : double(at_) / 1e6; }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && at_ < 0 && area_->document()->characterCount() > 1)
            at_ = clock_.nsecsElapsed();
        return false;
    }

private:
    QPlainTextEdit* area_;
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
    double stall = 0, first = 0, save = 0, whole = 0;
};

// Runs `action` from the event loop and waits for the whole preview.
Mesure mesurer(WinMain* w, WindowBench::StallWatch& watch, FirstScreen& screen, SaveEnabled* save,
               const std::function<void()>& action) {
    QElapsedTimer t;
    Mesure m;
    QTimer::singleShot(0, w, [&] {
        watch.start();
        screen.start();
        if (save) save->start();
        t.start();
        action();
        if (save) save->arm();
    });
    WindowBench::runUntil([&] { return t.isValid() && !w->ApercuEnCours(); });
    m.whole = double(t.nsecsElapsed()) / 1e6;
    // A few more turns, so that the last piece is painted and counted.
    WindowBench::runUntil([&] { return t.elapsed() > m.whole + 50; });
    m.stall = watch.longestMs();
    m.first = screen.ms();
    if (save) m.save = save->ms();
    watch.stop();
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    qint64 mb = 50;
    bool oneCall = false;
    QString to = QStringLiteral("UTF8");
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--one-call") oneCall = true;
        else if (a == "--to" && i + 1 < argc) to = QString::fromLatin1(argv[++i]);
        else mb = qMax<qint64>(1, a.toLongLong());
    }
    WinMain* w = WindowBench::openWindow();
    App::instance()->MenuBar = MenuBar1::instance();  // the save item, as the program has it
    w->resize(900, 700);
    w->show();

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("grand.txt"));
    const QByteArray bytes = texte(mb * 1000 * 1000);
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
    std::printf("preview of %.1f MB, %lld lines, as %s, in the real window (offscreen)\n", bytes.size() / 1e6,
                static_cast<long long>(lines), qPrintable(to));
    const Mesure open = mesurer(w, watch, screen, &save, [&] { w->ActOuvrF(file); });
    std::printf("open:    longest stall %7.1f ms   first screen %7.1f ms   save enabled %7.1f ms   whole text %8.1f ms\n",
                open.stall, open.first, open.save, open.whole);
    const Mesure refresh = mesurer(w, watch, screen, &save, [&] { w->PopupEoF->setCurrentIndex(1); });
    std::printf("refresh: longest stall %7.1f ms   first screen %7.1f ms   save enabled %7.1f ms   whole text %8.1f ms\n",
                refresh.stall, refresh.first, refresh.save, refresh.whole);
    const int blocks = w->TextAreaFich->document()->blockCount();
    if (blocks < lines) {
        std::printf("the text area holds %d lines of %lld\n", blocks, static_cast<long long>(lines));
        return 1;
    }
    if (oneCall) {
        const QString shown = w->TextAreaFich->toPlainText();
        auto* plain = new QPlainTextEdit;
        plain->resize(w->TextAreaFich->size());
        plain->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        plain->show();
        FirstScreen screen2(plain);
        const Mesure one = mesurer(w, watch, screen2, nullptr, [&] { plain->setPlainText(shown); });
        std::printf("one call (setPlainText): longest stall %7.1f ms   first screen %7.1f ms\n", one.stall,
                    one.first);
    }
    return 0;
}
