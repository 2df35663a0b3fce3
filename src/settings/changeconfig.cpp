// The one reaction of the main window to a change of the conversion settings.
#include <QComboBox>
#include <QSignalBlocker>
#include <QTableWidget>

#include "app/app.h"
#include "app/fncts.h"
#include "app/localisation.h"
#include "mainwindow/winmain.h"
#include "rules/listboxcells.h"
#include "rules/prepguard.h"

namespace {

// Writes a cell without raising the list's own change signals: row 0 is the program's, not
// an edit of the user's.
void ecrireCellule(QTableWidget* t, int row, int col, const QString& text) {
    const QSignalBlocker quiet(t);
    RuleCells::setTextAt(t, row, col, text);
}

}  // namespace

void WinMain::ChangeConfig(int n, bool encodingsChanged, bool listChanged, bool verify) {
    App* app = App::instance();
    if (encodingsChanged && ListBoxRechRempl->rowCount() > 0) {
        const int src = PopupEncodSrc->currentIndex();
        const int dest = PopupEncodDest->currentIndex();
        if (app->DrapNomEncod) {
            ecrireCellule(ListBoxRechRempl, 0, 1, app->EncodFich.value(src).internetName());
            ecrireCellule(ListBoxRechRempl, 0, 2, app->EncodFich.value(dest).internetName());
        } else {
            ecrireCellule(ListBoxRechRempl, 0, 1, PopupEncodSrc->currentText());
            ecrireCellule(ListBoxRechRempl, 0, 2, PopupEncodDest->currentText());
        }
        if (!listChanged && !ThLBoxRech.isEmpty() && !ThLBoxRepl.isEmpty()) {
            ThLBoxRech[0] = RuleCells::textAt(ListBoxRechRempl, 0, 1);
            ThLBoxRepl[0] = RuleCells::textAt(ListBoxRechRempl, 0, 2);
        }
    }

    MemInterface(listChanged ? n : -1);

    if (verify) {
        const bool removed = VerifListeRR(n, app->DrapVrifListRR);
        if (removed) {
            Fncts::BeepNbT(1);
            Fncts::MyDialogBox(Localisation::Txt_AlerteListeRR(), QString(), Localisation::Btn_Ok(), QString(),
                               QString(), 0, this, true);
        }
        // Shown again whatever the check did: it also cleans the texts it keeps, and the list
        // box must never disagree with the arrays the conversion reads.
        n = int(ThLBoxDrap.size()) - 1;
        AffListeRR(n);
    }

    const PrepListeRRGuard placeholders(*this, n, true);

    RafraichirApercu(n);
}
