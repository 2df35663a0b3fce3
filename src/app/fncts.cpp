#include "app/fncts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

#include "app/filetypes.h"
#include "app/paths.h"
#include "platform/seams.h"

namespace Fncts {

std::atomic<bool> DrapMenu{false};
std::atomic<bool> AinitProg{false};
std::atomic<bool> ArretUrg{false};
TextEncoding DefAppEncod;
std::atomic<bool> DrapDiagBox{false};
bool AffHelpTag = false;
bool AlertVerAjour = false;
QString AlocaleProg;
QString DossierPref;
QString TexteVerMaJ;

namespace {

const QString kEol = QStringLiteral("\r\n");

// Marks the program busy for as long as a dialog is open. The idle flag gets back the value
// it had, so a dialog shown while a batch runs leaves the program busy; both flags are put
// back even when the dialog throws, or the whole interface would stay disabled.
class DialogOpen {
public:
    DialogOpen() : saved_(DrapMenu.load()) {
        DrapDiagBox = true;
        DrapMenu = false;
    }
    ~DialogOpen() {
        DrapMenu = saved_;
        DrapDiagBox = false;
    }
    DialogOpen(const DialogOpen&) = delete;
    DialogOpen& operator=(const DialogOpen&) = delete;

private:
    bool saved_;
};

void bringToFront(QWidget* owner) {
    if (!owner) return;
    owner->show();
    owner->raise();
}

// Where a file dialog starts: the item when it is a folder, else its folder, else the
// documents folder, else the program's folder. The documents folder counts only when it is
// there: the dialog would take a missing folder's name for the file's.
QString startFolder(const QString& initial) {
    if (!initial.isEmpty()) {
        if (S_DossPasPack_f(initial)) return initial;
        const QString parent = ItemParent(initial);
        if (!parent.isEmpty()) return parent;
    }
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !docs.isEmpty() && QFileInfo(docs).isDir() ? docs : RetDossCetApp();
}

}  // namespace

void WAcrashWinClose(QWidget*) {}

void InternalError(const QString& details) {
    const QString text = QStringLiteral("Error !") + kEol + QStringLiteral("Please contact the authors.") +
                         kEol + details;
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        // A box belongs to the main thread; the worker's reports wait there.
        QMetaObject::invokeMethod(app, [text] { Plat::messageBox(text); }, Qt::QueuedConnection);
        return;
    }
    Plat::messageBox(text);
}

// ---- Dialogs ----------------------------------------------------------------------

int MyDialogBox(const QString& message, const QString& explanation, const QString& action,
                const QString& cancel, const QString& alternate, int icon, QWidget* owner, bool) {
    const DialogOpen open;
    bringToFront(owner);
    if (action.isEmpty()) InternalError(QStringLiteral("My DialogBox, BtnAct = ''"));
    // The whole text goes in the dialog's main text: the explanation under the message,
    // after a line that holds one space.
    QString text = message;
    if (!explanation.isEmpty())
        text = message.isEmpty() ? explanation
                                 : message + kEol + QStringLiteral(" ") + kEol + explanation;
    if (text.isEmpty()) text = QStringLiteral(" ");
    const int pressed = Plat::messageDialog(nullptr, text, QString(), action, cancel, alternate, icon);
    return pressed >= 1 && pressed <= 3 ? pressed : 0;
}

QString MyDialogLoad(const QString& initial, const QString& title, const QString& filter,
                     QWidget* owner, bool) {
    const DialogOpen open;
    bringToFront(owner);
    return Plat::openFileDialog(nullptr, title, FileTypes::FilterExtensions(filter),
                                startFolder(initial));
}

QString MyDialogSave(const QString& initial, const QString& title, const QString& filter,
                     const QString& suggestedName, QWidget* owner, bool) {
    const DialogOpen open;
    bringToFront(owner);
    return Plat::saveFileDialog(nullptr, title, FileTypes::FilterExtensions(filter),
                                startFolder(initial), suggestedName);
}

void BeepNbT(int count) {
    if (count <= 0) return;
    Plat::beep();
    for (int i = 1; i < count; ++i) {
        Pause(10);
        Plat::beep();
        QThread::yieldCurrentThread();
    }
}

void Pause(int ticks, bool) {
    const qint64 end = Plat::ticks() + qMax(ticks, 0);
    for (;;) {
        const qint64 now = Plat::ticks();
        if (now >= end) return;
        // Sleeping lets the worker run; user input waits, as it must during a pause.
        Plat::sleepTicks(end - now);
    }
}

}  // namespace Fncts
