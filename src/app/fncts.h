#pragma once
// Fncts: the program-wide flags and the shared services (dialogs, sounds, pictures, text).

#include <QPixmap>
#include <QString>
#include <QStringList>
#include <atomic>
#include <exception>

#include "platform/textencoding.h"

class QWidget;

namespace Fncts {

// ---- Program-wide values -------------------------------------------------------
// The flags that the worker thread reads or writes are atomic.
extern std::atomic<bool> DrapMenu;     // the interface is idle
extern std::atomic<bool> AinitProg;    // start-up is complete
extern std::atomic<bool> ArretUrg;     // a stop of the running batch is requested
extern TextEncoding DefAppEncod;       // working encoding (UTF-8 once the app has opened)
extern std::atomic<bool> DrapDiagBox;  // a dialog is open
extern bool AffHelpTag;                // show help tags (preference)
extern bool AlertVerAjour;             // the update check reports every outcome
extern QString AlocaleProg;            // locale of text comparisons: stays empty (none)
extern QString DossierPref;            // data folder (empty: none)
extern QString TexteVerMaJ;            // downloaded version text waiting to be examined

// Does nothing; the close handlers of the windows call it when they let a window close.
void WAcrashWinClose(QWidget* window);

// The report of a state the program considers impossible, in a plain box:
// "Error !", "Please contact the authors." and the details (routine and values), one per line.
// It only reports; the caller decides how to go on.
void InternalError(const QString& details);

// Runs the body of a handler called from the event loop: an exception goes no further; it is
// reported as an internal error naming the handler, and the program goes on.
template <class F>
void Guarded(const char* where, F&& body) {
    try {
        body();
    } catch (const std::exception& e) {
        InternalError(QString::fromLatin1(where) + QStringLiteral(", ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        InternalError(QString::fromLatin1(where));
    }
}

// ---- Dialogs ---------------------------------------------------------------------
// Every dialog marks the program busy (DrapMenu false, DrapDiagBox true) while it is open and
// puts DrapMenu back afterwards, also when the dialog fails with an exception.
//
// Returns 1 action, 2 cancel, 3 alternate, 0 otherwise. icon: 0 note, 1 caution, 2 question,
// 3 stop, any other none. The explanation is shown under the message, after a blank line.
int MyDialogBox(const QString& message, const QString& explanation, const QString& action,
                const QString& cancel, const QString& alternate, int icon, QWidget* owner = nullptr,
                bool flag = true);
// Open and save dialogs. Items are absolute paths, empty for none. filter is a file type's
// text form (FileTypes::Text). The dialog starts in initial when it is a folder, else in its
// folder, else in the documents folder. Both return the chosen path, or empty when cancelled.
QString MyDialogLoad(const QString& initial, const QString& title, const QString& filter,
                     QWidget* owner = nullptr, bool flag = true);
QString MyDialogSave(const QString& initial, const QString& title, const QString& filter,
                     const QString& suggestedName, QWidget* owner = nullptr, bool flag = true);
// Beeps count times, 10 ticks apart; nothing for 0 or less.
void BeepNbT(int count);
// Returns once the tick counter has advanced by at least ticks.
void Pause(int ticks, bool flag = false);

// ---- Sounds ----------------------------------------------------------------------
// One of the program's sounds: a WAV file among its resources, played at a volume 0..100.
class Sound {
public:
    explicit Sound(const QString& resource) : resource_(resource) {}
    QString Resource() const { return resource_; }
    int Volume = 100;

private:
    QString resource_;
};

// Plays snd (nullptr: none) unless too many sounds were played lately: at most 50 in a
// burst, then one for each 12 ticks. With wait, returns when the sound has ended. A failing
// sound device is never the caller's concern.
void PlayT(Sound* snd, bool wait);

// ---- Text clean-up and small utilities --------------------------------------------
// Removes NUL, the control characters 1-8, 11, 12, 14-31 and the characters of removeChars
// (each in both letter cases), and with removeLineEndings every CR and LF; collapses runs of
// each character of collapseChars to one; with trim, drops collapse characters at both ends;
// then keeps at most maxLength characters (0 or less: no limit).
QString PurgeTexte(const QString& text, int maxLength, const QString& removeChars,
                   const QString& collapseChars, bool trim, bool removeLineEndings);
// Doubles (escape) or halves ampersands of a caption. CeTypObj: 0, 1, 3 both ways; 2 escape
// only (unescaping leaves the text as it is); any other value is an internal error.
QString MenuLabEt(const QString& text, bool escape, int CeTypObj);
// The text unchanged, whatever the form.
QString S_NrmStgEnc(const QString& text, quint32 form);
// The build description: the target system, its word size and the build tool's release.
QString TypeCompil();
// The Control key is down at this very moment.
bool KbAsyncShCutKey();

}  // namespace Fncts

// ---- The sounds and pictures that travel with the program ---------------------------------
// Each sound is looked up once; nullptr when its file is missing. Each picture is loaded on
// first use at the screen's scale; a null picture is tried again at the next call.
namespace x_Bop { Fncts::Sound* Bop(); }
namespace x_Zoum { Fncts::Sound* Zoum(); }
namespace x_Pouet { Fncts::Sound* Pouet(); }
namespace x_PtitPointVert { QPixmap PtitPointVert(); }
namespace x_PtitPointJaune { QPixmap PtitPointJaune(); }
namespace x_PtitPointGris { QPixmap PtitPointGris(); }
namespace x_DragDrop_128 { QPixmap DragDrop_128(); }
namespace x_IconApp_128 { QPixmap IconApp_128(); }
namespace x_Kalvo_Logo_Lm { QPixmap Kalvo_Logo_Lm(); }
namespace x_Kalvo_Logo_Dm { QPixmap Kalvo_Logo_Dm(); }
