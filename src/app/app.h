#pragma once
// The application object: the program-wide state that belongs to no window.

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include "platform/textencoding.h"

class App : public QObject {
    Q_OBJECT
public:
    App();
    ~App() override;
    // The registered application object; nullptr before registration.
    static App* instance();
    // Registers this object as the application (the accessor returns it from now on).
    void registerApp();

    // ---- Properties, in their order of declaration -------------------------------------
    QDateTime DateModif;             // modification date of the file last read (invalid: none)
    QDateTime DateCreat;             // creation date of the file last read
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

    // ---- Operations ---------------------------------------------------------------------
    void Constructor() {}
    void Event_Opening();
    void Event_MenuBarSelected();

private:
    void CreerEncodTab();
};
