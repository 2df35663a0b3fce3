#pragma once
// The desk the program talks to: dialogs, sounds, keyboard, clock, screen and the
// desktop's file manager and browser. Production uses Qt; tests switch on test mode
// and script or read every call instead, so nothing blocks and nothing needs a device.

#include <QDateTime>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class QWidget;

namespace Plat {

// Test mode: every seam below answers from the scripted values and records its calls.
void setTestMode(bool on);
bool testMode();
// Resets every scripted answer, fake value and record (keeps test mode as it is).
void resetFakes();

// ---- Dialogs -------------------------------------------------------------
// Replace: the save dialog's question before it lets a file that exists be picked.
enum class DialogKind { Message, Box, Open, Save, Replace };
struct DialogRecord {
    DialogKind kind = DialogKind::Message;
    QString title;        // file dialogs and their question
    QString message;      // message dialog: message; box, replace question: its whole text
    QString explanation;  // message dialog
    QStringList buttons;  // message dialog: action, cancel, alternate as given (empty = absent)
    int icon = 0;         // message dialog: 0 note, 1 caution, 2 question, 3 stop
    QString path;         // file dialogs: initial folder or file; save: suggested name appended;
                          // replace question: the file
    QStringList filter;   // file dialogs: accepted extensions (".txt"), empty = any
};

// Modal message dialog; returns 1 action, 2 cancel, 3 alternate, 0 otherwise.
// Outside text is shown as plain text.
int messageDialog(QWidget* owner, const QString& message, const QString& explanation,
                  const QString& action, const QString& cancel, const QString& alternate, int icon);
// Plain modal box with one text and an OK button.
void messageBox(const QString& text);
// File dialogs: the chosen path, or an empty text when cancelled.
QString openFileDialog(QWidget* owner, const QString& title, const QStringList& extensions,
                       const QString& initial);
QString saveFileDialog(QWidget* owner, const QString& title, const QStringList& extensions,
                       const QString& initialDir, const QString& suggestedName);

// Test side: answers are taken in order; a message dialog with no answer queued returns 0,
// a file dialog with none returns "" (cancel). A save dialog given a file that exists asks
// first, as the real one does: the next dialog answer, 1 yes (the file is chosen), anything
// else no (the next file answer is taken, as the user picks again, or none: cancelled).
void queueDialogAnswer(int button);
void queueFileAnswer(const QString& path);
int pendingDialogAnswers();
// Called with each dialog as it is shown (test mode), before its answer is taken.
void setDialogHook(std::function<void(const DialogRecord&)> hook);
QList<DialogRecord> dialogRecords();
void clearDialogRecords();

// ---- Sounds and beeps ----------------------------------------------------
// Plays a resource sound (":/Bop.wav") at a volume 0..100; wait: return when it has ended.
// Returns false when the sound cannot be loaded or played. A wait handles none of the
// program's events and lasts at most the sound's length and a small margin; a sound that
// cannot start fails at once (no sound output, for one).
bool playSound(const QString& resource, int volume, bool wait);
// Loads a sound ahead of its first play.
void prepareSound(const QString& resource);
void beep();
struct SoundRecord { QString resource; int volume = 0; qint64 tick = 0; };
QList<SoundRecord> soundRecords();
int beepCount();
void clearSoundRecords();
// Test side: make the next plays fail as a broken sound device would.
void setFakeSoundFailure(bool fail);

// ---- Keyboard: state of the modifier keys at this moment ------------------
bool altKey();
bool ctrlKey();
bool shiftKey();
void setFakeKeys(bool alt, bool ctrl, bool shift);

// ---- Clock ---------------------------------------------------------------
qint64 ticks();   // 1/60 s since start
QDateTime now();
// Sleep for a number of ticks (test mode: advances the fake tick count at once).
void sleepTicks(qint64 n);
void setFakeTicks(qint64 t);
void advanceFakeTicks(qint64 n);
void setFakeNow(const QDateTime& t);

// ---- Screen --------------------------------------------------------------
QSize screenSize();
bool darkMode();
void setFakeScreenSize(const QSize& s);
void setFakeDarkMode(bool dark);

// ---- Desktop: browser and file manager -----------------------------------
bool openUrl(const QUrl& url);
// Shows a file selected in the file manager (never through a shell).
bool revealFile(const QString& path);
struct DesktopRecord { QString action; QString target; };  // action: "url" or "reveal"
QList<DesktopRecord> desktopRecords();
void clearDesktopRecords();

}  // namespace Plat
