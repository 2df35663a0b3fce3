#include "about/vrfvermaj.h"

#include <QApplication>
#include <QFontMetrics>
#include <QUrl>
#include <QWidget>
#include <algorithm>

#include "about/versionfile.h"
#include "app/fncts.h"
#include "platform/seams.h"

namespace Fncts {

namespace {

const QString kEndOfLine = QStringLiteral("\r\n");
const QChar kLF = QLatin1Char('\n');

// Pages named by downloaded text reach the browser only as https addresses.
void ouvrirPage(const QString& url) {
    if (VersionFile::UrlWebSure(url)) Plat::openUrl(QUrl(url, QUrl::StrictMode));
}

// The text of a message box wraps at about this width: half the screen, at most 500 pixels,
// less the icon and the margins.
int largeurTexte(const QSize& ecran) { return std::max(50, std::min(ecran.width() / 2, 500) - 100); }

// Words wider than the wrap width would widen the dialog past the screen instead of wrapping:
// they are broken where they reach it (never inside a character).
QString couperMots(const QString& texte, const QFontMetrics& fm, int largeur) {
    QString out;
    out.reserve(texte.size());
    int mot = 0;  // width of the word being copied
    for (const QChar c : texte) {
        if (c.isSpace()) {
            mot = 0;
        } else if (!c.isLowSurrogate()) {
            const int l = fm.horizontalAdvance(c);
            if (mot > 0 && mot + l > largeur) {
                out += kLF;
                mot = 0;
            }
            mot += l;
        }
        out += c;
    }
    return out;
}

// A downloaded text shown in the dialog takes at most 1/parts of the screen's height, so that
// the message and the buttons always stay on the screen; a cut is marked with "…".
QString texteVisible(const QString& texte, int parts) {
    const QSize ecran = Plat::screenSize();
    if (ecran.isEmpty()) return texte;
    const QFontMetrics fm(QApplication::font());
    const int largeur = largeurTexte(ecran);
    const int hauteurMax = std::max(fm.lineSpacing(), ecran.height() / parts);
    const auto hauteur = [&](const QString& t) {
        return fm.boundingRect(QRect(0, 0, largeur, QWIDGETSIZE_MAX), Qt::TextWordWrap, t).height();
    };
    const QString coupe = couperMots(texte, fm, largeur);
    if (hauteur(coupe) <= hauteurMax) return coupe;
    const QString marque = QStringLiteral("\u2026");
    // The longest start that still fits with the mark after it.
    qsizetype bas = 0, haut = coupe.size();
    while (bas < haut) {
        const qsizetype milieu = bas + (haut - bas + 1) / 2;
        if (hauteur(coupe.left(milieu) + marque) <= hauteurMax) bas = milieu;
        else haut = milieu - 1;
    }
    if (bas > 0 && coupe.at(bas - 1).isHighSurrogate()) --bas;
    return coupe.left(bas) + marque;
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
                MyDialogBox(txtImpo, QStringLiteral("Server Error ") + VersionFile::SansBidi(e.texte), btnOk,
                            QString(), QString(), 1, nullptr);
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
            const int r = MyDialogBox(txtNouv,
                                      texteVisible(VersionFile::SansBidi(e.ligneVersion), 8) + kEndOfLine +
                                          texteVisible(VersionFile::SansBidi(e.notes), 2),
                                      btnSiteWeb, btnFermer, btnHisto, 0, nullptr);
            if (r == 1) ouvrirPage(e.ligneWeb);
            else if (r == 3) ouvrirPage(e.urlHisto);
            break;
        }
        case VersionFile::Issue::MemeVersion:
            if (toutSignaler) {
                const int r = MyDialogBox(txtAJour, VersionFile::SansBidi(e.ligneVersion), btnOk, btnHisto,
                                          QString(), 0, nullptr);
                if (r == 2) ouvrirPage(e.urlHisto);
            }
            break;
    }
    return false;
}

}  // namespace Fncts
