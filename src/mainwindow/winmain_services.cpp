// Window-wide services: the status label, the help tags, the drop highlight, the text sizes
// and the enabling of the controls.

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

#include "app/app.h"
#include "app/fncts.h"
#include "app/localisation.h"
#include "mainwindow/canvas.h"
#include "mainwindow/fncts_ui.h"
#include "mainwindow/winmain.h"
#include "platform/seams.h"

namespace {

const QString kFinDeLigne = QStringLiteral("\r\n");

int tailleDeLaLigne(const QComboBox* popup) { return int(popup->currentText().toDouble()); }

}  // namespace

// ---- Status label ----------------------------------------------------------------------

void WinMain::StTextEcrire(const QString& text) {
    QLabel* const etiq = StaticTextFichier;
    if (DefStTextSize == 0) DefStTextSize = int(etiq->font().pointSizeF());
    const qreal W = qint16(etiq->width() - 5);

    QString texte = text;
    if (texte.isEmpty()) {
        texte = RetPath;
        texte.remove(QLatin1Char('\r'));
        texte.remove(QLatin1Char('\n'));
    }
    // Positions count characters (code points): a cut never splits a surrogate pair.
    const QList<uint> cars = texte.toUcs4();
    const auto morceau = [&cars](qsizetype debut, qsizetype n) {
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(cars.constData()) + debut, n);
    };

    QFont mesure = etiq->font();
    mesure.setPointSize(DefStTextSize);
    QFont police = etiq->font();
    if (QFontMetricsF(mesure, etiq).horizontalAdvance(texte) > 2 * W) {
        mesure.setPointSize(DefStTextSize - 3);
        police.setPointSize(DefStTextSize - 3);
    } else {
        police.setPointSize(DefStTextSize);
    }
    etiq->setFont(police);
    const QFontMetricsF fm(mesure, etiq);

    // Each line is the longest beginning of what remains whose width does not exceed W,
    // and holds at least one character.
    RetPath.clear();
    qsizetype debut = 0;
    qsizetype n = cars.size();
    qsizetype i = 1;
    while (debut < cars.size()) {
        const qsizetype reste = cars.size() - debut;
        if (fm.horizontalAdvance(morceau(debut, qMin(i + 1, reste))) > W) {
            RetPath += morceau(debut, i) + kFinDeLigne;
            debut += i;
            n = cars.size() - debut;
            if (n == 0) {
                Plat::messageBox(QStringLiteral(
                    "Error ! Please contact the authors.\nEcrireStText, CeDossPath shouldn't be '' !"));
            }
            i = 1;
        } else {
            ++i;
            if (i >= n) {
                RetPath += morceau(debut, reste);
                debut = cars.size();
            }
        }
    }
    // A label without a buddy shows "&" as it is; Qt breaks lines at "\n" only.
    QString affiche = RetPath;
    affiche.replace(kFinDeLigne, QStringLiteral("\n"));
    etiq->setText(affiche);
}

QString WinMain::StTextLire(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("&&"), QStringLiteral("&"));
    t.remove(kFinDeLigne);
    return t;
}

// ---- Help tags -------------------------------------------------------------------------

void WinMain::AffMasqHelpTag(const QString& key, const QString& text) {
    MemRctCtrlNomHlpTgTxt = Fncts::CmAffMasqHelpTag(this, MemRctCtrlNomHlpTgTxt, key, text);
}

// ---- Drop highlight --------------------------------------------------------------------

void WinMain::AffCanvDrag(int left, int top, int width, int height) {
    if (width < 0 || height < 0) {
        // At rest beside the save button, which follows the lower right corner.
        CanvDrag->setVisible(false);
        CanvDrag->update();
        CanvDrag->setGeometry(PushButtSauvFich->x() - 60, PushButtSauvFich->y(), 20, 20);
        return;
    }
    CanvDrag->setGeometry(left, top, width, height);
    CanvDrag->setVisible(true);
}

// ---- Text sizes ------------------------------------------------------------------------

void WinMain::HauteurLignesListe(int hauteur) {
    QHeaderView* const v = ListBoxRechRempl->verticalHeader();
    if (hauteur < v->minimumSectionSize()) v->setMinimumSectionSize(hauteur);
    v->setDefaultSectionSize(hauteur);
    for (int r = 0; r < ListBoxRechRempl->rowCount(); ++r) ListBoxRechRempl->setRowHeight(r, hauteur);
}

void WinMain::PopupTailleTextEdField_SelectionChanged() {
    const int ancien = int(TextAreaFich->font().pointSizeF());
    const int nouveau = tailleDeLaLigne(PopupTailleTextEdField);
    // No row, or a row that spells no size: nothing to apply, and no scale to divide by.
    if (ancien <= 0 || nouveau <= 0) return;
    QFont f = TextAreaFich->font();
    f.setPointSize(nouveau);
    TextAreaFich->setFont(f);
    // The selection survives a font change here as it is; setting it again would only
    // scroll to the cursor and undo the scaled position.
    QScrollBar* const barre = TextAreaFich->verticalScrollBar();
    barre->setValue(qRound(double(barre->value()) * nouveau / ancien));
}

void WinMain::PopupTailleTextListe_SelectionChanged() {
    const int ancien = int(ListBoxRechRempl->font().pointSizeF());
    const int nouveau = tailleDeLaLigne(PopupTailleTextListe);
    if (ancien <= 0 || nouveau <= 0) return;
    QFont f = ListBoxRechRempl->font();
    f.setPointSize(nouveau);
    ListBoxRechRempl->setFont(f);
    HauteurLignesListe(qRound(1.5 * nouveau));
    QScrollBar* const barre = ListBoxRechRempl->verticalScrollBar();
    barre->setValue(qRound(double(barre->value()) * nouveau / ancien));
}

// ---- Enabling --------------------------------------------------------------------------

void App::EnableMenuBoutons() {
    WinMain* const w = WinMain::instance();
    const bool D = Fncts::DrapMenu;
    w->PushButtOuvFich->setEnabled(D);
    if (w->EncodEnCours) {
        // During a batch the save button asks for the stop and keeps its state.
        w->PushButtSauvFich->setText(Localisation::Btn_Arreter());
    } else if (D) {
        w->EnableSauvFich(true);
        w->PushButtSauvFich->setText(Localisation::Btn_EnregSs());
    } else {
        w->EnableSauvFich(false);
    }
    w->CheckBoxConservTypCre->setEnabled(D);
    w->CheckBoxConservDates->setEnabled(D);
    w->TextFieldTxtEoF->setEnabled(D);
    w->TextFieldTxtTab->setEnabled(D);
    w->PopupEoF->setEnabled(D);
    w->CheckBoxCasseSbl->setEnabled(D);
    w->PopupEncodSrc->setEnabled(D);
    w->PopupEncodDest->setEnabled(D);
    w->CheckBoxRechRempl->setEnabled(D);
    w->ListBoxRechRempl->setEnabled(D || DrapListRRFoc);
    w->PushButtAdd->setEnabled(D);
    w->PushButtSupp->setEnabled(D);
    w->PushButtCheck->setEnabled(D);
    w->PushButtInvCol->setEnabled(D);
    w->PopupNoRegl->setEnabled(D);
    w->CheckBoxSpecial->setEnabled(D);
}
