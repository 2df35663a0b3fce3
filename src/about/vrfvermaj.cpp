#include "about/vrfvermaj.h"

#include <QUrl>

#include "about/versionfile.h"
#include "app/fncts.h"
#include "platform/seams.h"

namespace Fncts {

namespace {

const QString kEndOfLine = QStringLiteral("\r\n");

// Pages named by downloaded text reach the browser only as https addresses.
void ouvrirPage(const QString& url) {
    if (VersionFile::UrlWebSure(url)) Plat::openUrl(QUrl(url, QUrl::StrictMode));
}

// The end state holds whatever happens on the way (a page that fails to open included).
struct FinEvaluation {
    ~FinEvaluation() {
        TexteVerMaJ.clear();
        AlertVerAjour = true;
        DrapMenu = true;
    }
};

}  // namespace

bool VrfVerMaJ(const QString& version, const QString& txtAJour, const QString& txtNouv,
               const QString& txtImpo, const QString& btnOk, const QString& btnHisto,
               const QString& btnSiteWeb, const QString& btnFermer) {
    if (!DrapMenu) return true;
    DrapMenu = false;
    const FinEvaluation fin;

    const VersionFile::Evaluation e = VersionFile::Evaluer(TexteVerMaJ, version);
    TexteVerMaJ = e.texte;
    const bool toutSignaler = AlertVerAjour;

    switch (e.issue) {
        case VersionFile::Issue::Echec:
            if (toutSignaler) {
                BeepNbT(1);
                MyDialogBox(txtImpo, QStringLiteral("Server Error ") + e.texte, btnOk, QString(), QString(), 1,
                            nullptr);
            }
            break;
        case VersionFile::Issue::PasVersion:
            if (toutSignaler) {
                BeepNbT(1);
                MyDialogBox(txtImpo, QString(), btnOk, QString(), QString(), 1, nullptr);
            }
            break;
        case VersionFile::Issue::AutreVersion: {
            if (!toutSignaler) BeepNbT(1);
            const int r = MyDialogBox(txtNouv, e.ligneVersion + kEndOfLine + e.notes, btnSiteWeb, btnFermer,
                                      btnHisto, 0, nullptr);
            if (r == 1) ouvrirPage(e.ligneWeb);
            else if (r == 3) ouvrirPage(e.urlHisto);
            break;
        }
        case VersionFile::Issue::MemeVersion:
            if (toutSignaler) {
                const int r = MyDialogBox(txtAJour, e.ligneVersion, btnOk, btnHisto, QString(), 0, nullptr);
                if (r == 2) ouvrirPage(e.urlHisto);
            }
            break;
    }
    return false;
}

}  // namespace Fncts
