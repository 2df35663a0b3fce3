#include "platform/seams.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMutex>
#include <QMutexLocker>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <deque>

#include "platform/soundplayer.h"

namespace Plat {
namespace {

struct State {
    bool test = false;
    std::deque<int> answers;
    std::deque<QString> fileAnswers;
    std::function<void(const DialogRecord&)> hook;
    QList<DialogRecord> dialogs;
    QList<SoundRecord> sounds;
    int beeps = 0;
    bool soundFailure = false;
    bool alt = false, ctrl = false, shift = false;
    qint64 fakeTicks = 0;
    QDateTime fakeNow;
    QSize screen{1920, 1080};
    bool dark = false;
    QList<DesktopRecord> desktop;
};

// The worker thread asks for the clock and the stop sounds; a mutex keeps the records whole.
QMutex& mutex() { static QMutex m; return m; }
State& st() { static State s; return s; }

QElapsedTimer& clock() {
    static QElapsedTimer t = [] { QElapsedTimer e; e.start(); return e; }();
    return t;
}

QString filterText(const QStringList& extensions) {
    if (extensions.isEmpty()) return QString();
    QStringList pats;
    for (const QString& e : extensions) pats << QStringLiteral("*") + e;
    return QStringLiteral("(") + pats.join(QLatin1Char(' ')) + QStringLiteral(")");
}

// Messages join their lines with CR LF; a label would show the CR as a stray glyph.
QString displayText(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

void record(const DialogRecord& r) {
    std::function<void(const DialogRecord&)> hook;
    {
        QMutexLocker l(&mutex());
        st().dialogs.append(r);
        hook = st().hook;
    }
    if (hook) hook(r);
}

}  // namespace

void setTestMode(bool on) { QMutexLocker l(&mutex()); st().test = on; }
bool testMode() { QMutexLocker l(&mutex()); return st().test; }

void resetFakes() {
    QMutexLocker l(&mutex());
    const bool t = st().test;
    st() = State{};
    st().test = t;
}

// ---- Dialogs ----------------------------------------------------------------

int messageDialog(QWidget* owner, const QString& message, const QString& explanation,
                  const QString& action, const QString& cancel, const QString& alternate, int icon) {
    if (testMode()) {
        DialogRecord r;
        r.kind = DialogKind::Message;
        r.message = message;
        r.explanation = explanation;
        r.buttons = {action, cancel, alternate};
        r.icon = icon;
        record(r);
        QMutexLocker l(&mutex());
        if (st().answers.empty()) return 0;
        const int a = st().answers.front();
        st().answers.pop_front();
        return a;
    }
    QMessageBox box(owner);
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    box.setText(displayText(message));
    box.setInformativeText(displayText(explanation));
    switch (icon) {
        case 0: box.setIcon(QMessageBox::Information); break;
        case 1: box.setIcon(QMessageBox::Warning); break;
        case 2: box.setIcon(QMessageBox::Question); break;
        case 3: box.setIcon(QMessageBox::Critical); break;
        default: box.setIcon(QMessageBox::NoIcon); break;
    }
    // Without a caption the action button keeps the standard one: there is always a way out.
    QPushButton* bAction = action.isEmpty() ? box.addButton(QMessageBox::Ok)
                                            : box.addButton(action, QMessageBox::AcceptRole);
    QPushButton* bCancel = cancel.isEmpty() ? nullptr : box.addButton(cancel, QMessageBox::RejectRole);
    QPushButton* bAlt = alternate.isEmpty() ? nullptr : box.addButton(alternate, QMessageBox::DestructiveRole);
    box.setDefaultButton(bAction);
    if (bCancel) box.setEscapeButton(bCancel);
    box.exec();
    QAbstractButton* c = box.clickedButton();
    if (c && c == bAction) return 1;
    if (c && c == bCancel) return 2;
    if (c && c == bAlt) return 3;
    return 0;
}

void messageBox(const QString& text) {
    if (testMode()) {
        DialogRecord r;
        r.kind = DialogKind::Box;
        r.message = text;
        record(r);
        return;
    }
    QMessageBox box;
    box.setTextFormat(Qt::PlainText);
    box.setText(displayText(text));
    box.exec();
}

namespace {

QString takeFileAnswer() {
    QMutexLocker l(&mutex());
    if (st().fileAnswers.empty()) return QString();
    QString a = st().fileAnswers.front();
    st().fileAnswers.pop_front();
    return a;
}

// Under test: the file dialog is recorded and answered with the next scripted path (none
// when the script is empty, as a cancelled dialog).
QString scriptedFileAnswer(DialogKind kind, const QString& title, const QString& path, const QStringList& filter) {
    DialogRecord r;
    r.kind = kind;
    r.title = title;
    r.path = path;
    r.filter = filter;
    record(r);
    return takeFileAnswer();
}

// Under test, the save dialog's own question before it lets a file that exists be picked,
// in the words of the real dialog (Qt's, translated with the rest of Qt): true when the
// scripted answer is 1 (yes); anything else, or no answer, is no.
bool scriptedReplaceAnswer(const QString& title, const QString& path) {
    DialogRecord r;
    r.kind = DialogKind::Replace;
    r.title = title;
    r.message = QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?")
                    .arg(QFileInfo(path).fileName());
    r.icon = 1;
    r.path = path;
    record(r);
    QMutexLocker l(&mutex());
    if (st().answers.empty()) return false;
    const int a = st().answers.front();
    st().answers.pop_front();
    return a == 1;
}

}  // namespace

QString openFileDialog(QWidget* owner, const QString& title, const QStringList& extensions,
                       const QString& initial) {
    if (testMode()) return scriptedFileAnswer(DialogKind::Open, title, initial, extensions);
    return QFileDialog::getOpenFileName(owner, title, initial, filterText(extensions));
}

QString saveFileDialog(QWidget* owner, const QString& title, const QStringList& extensions,
                       const QString& initialDir, const QString& suggestedName) {
    const QString start = initialDir.isEmpty() ? suggestedName
                                               : initialDir + QLatin1Char('/') + suggestedName;
    // The dialog asks before it lets the user pick a file that exists, as every desktop's save
    // dialog does: a file is replaced only once the user said so. "No" or Escape there takes
    // the user back to the dialog, to pick another name or to cancel.
    if (testMode()) {
        QString chosen = scriptedFileAnswer(DialogKind::Save, title, start, extensions);
        // (A folder is never asked about: the real dialog opens it instead.)
        const auto asked = [](const QString& f) { const QFileInfo i(f); return i.exists() && !i.isDir(); };
        while (!chosen.isEmpty() && asked(chosen) && !scriptedReplaceAnswer(title, chosen))
            chosen = takeFileAnswer();
        return chosen;
    }
    return QFileDialog::getSaveFileName(owner, title, start, filterText(extensions));
}

void queueDialogAnswer(int button) { QMutexLocker l(&mutex()); st().answers.push_back(button); }
void queueFileAnswer(const QString& path) { QMutexLocker l(&mutex()); st().fileAnswers.push_back(path); }
int pendingDialogAnswers() { QMutexLocker l(&mutex()); return int(st().answers.size()); }
void setDialogHook(std::function<void(const DialogRecord&)> hook) { QMutexLocker l(&mutex()); st().hook = std::move(hook); }
QList<DialogRecord> dialogRecords() { QMutexLocker l(&mutex()); return st().dialogs; }
void clearDialogRecords() { QMutexLocker l(&mutex()); st().dialogs.clear(); }

// ---- Sounds -----------------------------------------------------------------

bool playSound(const QString& resource, int volume, bool wait) {
    if (testMode()) {
        QMutexLocker l(&mutex());
        if (st().soundFailure) return false;
        st().sounds.append({resource, volume, st().fakeTicks});
        return true;
    }
    if (QThread::currentThread() != qApp->thread()) {
        // Sounds belong to the main thread; the worker's requests are queued there.
        QMetaObject::invokeMethod(qApp, [resource, volume] { playSound(resource, volume, false); },
                                  Qt::QueuedConnection);
        return true;
    }
    return SoundPlayer::play(resource, volume, wait);
}

void prepareSound(const QString& resource) {
    if (testMode()) return;
    if (QThread::currentThread() != qApp->thread()) return;
    SoundPlayer::prepare(resource);
}

void beep() {
    if (testMode()) { QMutexLocker l(&mutex()); ++st().beeps; return; }
    if (QThread::currentThread() != qApp->thread()) {
        // The worker beeps too (a text that stays invalid); the beep itself is the main thread's.
        QMetaObject::invokeMethod(qApp, [] { QApplication::beep(); }, Qt::QueuedConnection);
        return;
    }
    QApplication::beep();
}

QList<SoundRecord> soundRecords() { QMutexLocker l(&mutex()); return st().sounds; }
int beepCount() { QMutexLocker l(&mutex()); return st().beeps; }
void clearSoundRecords() { QMutexLocker l(&mutex()); st().sounds.clear(); st().beeps = 0; }
void setFakeSoundFailure(bool fail) { QMutexLocker l(&mutex()); st().soundFailure = fail; }

// ---- Keyboard -----------------------------------------------------------------

static Qt::KeyboardModifiers mods() { return QGuiApplication::queryKeyboardModifiers(); }
bool altKey() { if (testMode()) { QMutexLocker l(&mutex()); return st().alt; } return mods() & Qt::AltModifier; }
bool ctrlKey() { if (testMode()) { QMutexLocker l(&mutex()); return st().ctrl; } return mods() & Qt::ControlModifier; }
bool shiftKey() { if (testMode()) { QMutexLocker l(&mutex()); return st().shift; } return mods() & Qt::ShiftModifier; }
void setFakeKeys(bool alt, bool ctrl, bool shift) {
    QMutexLocker l(&mutex());
    st().alt = alt; st().ctrl = ctrl; st().shift = shift;
}

// ---- Clock --------------------------------------------------------------------

qint64 ticks() {
    if (testMode()) { QMutexLocker l(&mutex()); return st().fakeTicks; }
    return clock().elapsed() * 60 / 1000;
}
QDateTime now() {
    if (testMode()) {
        QMutexLocker l(&mutex());
        if (st().fakeNow.isValid()) return st().fakeNow;
    }
    return QDateTime::currentDateTime();
}
void sleepTicks(qint64 n) {
    if (n <= 0) return;
    if (testMode()) { advanceFakeTicks(n); return; }
    QThread::msleep(quint64(n) * 1000 / 60 + 1);
}
void setFakeTicks(qint64 t) { QMutexLocker l(&mutex()); st().fakeTicks = t; }
void advanceFakeTicks(qint64 n) { QMutexLocker l(&mutex()); st().fakeTicks += n; }
void setFakeNow(const QDateTime& t) { QMutexLocker l(&mutex()); st().fakeNow = t; }

// ---- Screen -------------------------------------------------------------------

QSize screenSize() {
    if (testMode()) { QMutexLocker l(&mutex()); return st().screen; }
    if (QScreen* s = QGuiApplication::primaryScreen()) return s->size();
    return {};
}
bool darkMode() {
    if (testMode()) { QMutexLocker l(&mutex()); return st().dark; }
    // Qt 6.4 has no colour-scheme query: a window colour darker than its text means dark mode.
    const QPalette p = QGuiApplication::palette();
    return p.color(QPalette::Window).lightness() < p.color(QPalette::WindowText).lightness();
}
void setFakeScreenSize(const QSize& s) { QMutexLocker l(&mutex()); st().screen = s; }
void setFakeDarkMode(bool dark) { QMutexLocker l(&mutex()); st().dark = dark; }

// ---- Desktop ------------------------------------------------------------------

bool openUrl(const QUrl& url) {
    if (testMode()) { QMutexLocker l(&mutex()); st().desktop.append({QStringLiteral("url"), url.toString()}); return true; }
    return QDesktopServices::openUrl(url);
}

bool revealFile(const QString& path) {
    if (testMode()) { QMutexLocker l(&mutex()); st().desktop.append({QStringLiteral("reveal"), path}); return true; }
    const QFileInfo fi(path);
    // The freedesktop file manager interface selects the file; no shell is involved.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(fi.absoluteFilePath()).toString(QUrl::FullyEncoded)} << QString();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    if (reply.type() == QDBusMessage::ReplyMessage) return true;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fi.absolutePath()));
}

QList<DesktopRecord> desktopRecords() { QMutexLocker l(&mutex()); return st().desktop; }
void clearDesktopRecords() { QMutexLocker l(&mutex()); st().desktop.clear(); }

}  // namespace Plat
