#pragma once
// The application object: the program-wide state that belongs to no window.

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <time.h>

#include "platform/textencoding.h"

class QComboBox;
class QMenuBar;

class App : public QObject {
    Q_OBJECT
public:
    App();
    ~App() override;
    // The registered application object; nullptr before registration.
    static App* instance();
    // Registers this object as the application (the accessor returns it from now on).
    void registerApp();

    // ---- Version data ---------------------------------------------------------------------
    static constexpr int MajorVersion = 1;
    static constexpr int MinorVersion = 5;
    static constexpr int BugVersion = 7;
    static constexpr int NonReleaseVersion = 0;
    static constexpr int StageCode = 3;  // final release
    static QString LongVersion();        // the rights notice, shown in the About window
    static QString ShortVersion();       // "1.5.7"
    static QString PackageInfo();        // the product name
    static QString BuildStamp();         // date and time of this release's build
    // Hands the version data to Qt (application name and version).
    void SetVersionData();

    // ---- Properties, in their order of declaration -------------------------------------
    QDateTime DateModif;             // modification date of the file last read (invalid: none)
    QDateTime DateCreat;             // creation date of the file last read
    // DateModif to the nanosecond, as the file system gave it (zero: not known), so that a kept
    // date is the file's own and not one rounded to the millisecond.
    struct timespec DateModifExacte {};
    bool DrapFichTypeAccept = false; // accept any file type (preference)
    bool AutoCheckUpdt = false;      // daily update check (preference)
    QDateTime DateDuJour;            // this launch
    QDateTime DateDerLaunch;         // previous launch (preference)
    bool DejaDonne = false;          // has donated (preference)
    bool DrapAlertBatch = false;     // confirm before a batch (preference)
    bool DrapOkQuit = false;         // quit accepted
    QString FichListRR;              // current rule-list file (empty: none) (preference)
    bool DrapListRRFoc = false;      // a rule cell is being edited
    bool DrapVrifListRR = false;     // check the rule list while typing (preference)
    QList<TextEncoding> EncodFich;   // the table of offered encodings
    QString DerEltSelect;            // last opened file or folder (preference)
    bool DrapNomEncod = false;       // internet names in the rule list's first row (preference)

    // The application's menu bar, MenuBar1 (the main window shows it).
    QPointer<QMenuBar> MenuBar;

    // ---- Menu handlers, found by item name -------------------------------------------------
    using MenuHandler = std::function<bool()>;
    void AddMenuHandler(const QString& itemName, MenuHandler handler);
    // Item names in the order they were registered.
    QStringList MenuHandlerNames() const;
    // Runs the handler of an item; false when none is registered or it did not handle it.
    bool HandleMenu(const QString& itemName);

    // ---- Operations ---------------------------------------------------------------------
    void Event_Opening();
    // Enables the twelve command items from Fncts::DrapMenu, the save item only while the
    // save button has a conversion to save; runs before a menu is shown.
    void Event_MenuBarSelected();
    void EnableMenuBoutons();  // the main window's controls follow the idle and busy flags
    // The two application events this class handles: "Opening" and "MenuBarSelected".
    static bool IsEventImplemented(const QString& eventName);

    // The twelve menu commands, in registration order; each returns true (handled).
    bool AppleApropos_Action();
    bool AideAide_Action();
    bool AppleVMaJ_Action();
    bool FichierOuvrFich_Action();
    bool FichierSauvFich_Action();
    bool ApplePrefs_Action();
    bool AppleDon_Action();
    bool FichierOuvrListRR_Action();
    bool FichierSauvListRR_Action();
    bool FichierOuvr2ListRR_Action();
    bool FichierTriListRR_Action();
    bool FichierVrifListRR_Action();

    // Preferences file (prefs/): true when no preferences were read.
    bool PrefsCharger();
    void PrefsSauver();
    // The preferences file could not be read at the start: what it holds is unknown, so this
    // run does not replace it at the quit.
    bool DrapPrefsIllisibles = false;

    // Whether an extension (".txt", dot included) is one of the default text types.
    bool ExtInFileType(const QString& extension);
    // Fills an encoding popup from the table; the first call also prunes the table (engine/).
    void CreerEncodPopup(QComboBox* popup);
    // With set: makes volume (0..100, else 80) the volume of the three sounds. Returns it.
    int DefVolSon(int volume, bool set);

    void Constructor() {}

private:
    void CreerEncodTab();

    QStringList menuOrder_;
    QList<MenuHandler> menuHandlers_;
};
