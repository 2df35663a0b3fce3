// The handlers of the settings controls: the encoding and line-ending popups, the
// keep-dates box and the arrow keys of the focus canvas.
#include <QComboBox>
#include <exception>

#include "app/fncts.h"
#include "app/localisation.h"
#include "mainwindow/canvas.h"
#include "mainwindow/winmain.h"
#include "platform/seams.h"
#include "settings/finligne.h"

// Passing encodingsChanged makes ChangeConfig rewrite row 0 of the rule list with the new names
// before the preview is refreshed.
void WinMain::PopupEncodSrc_SelectionChanged() {
    if (!Fncts::AinitProg) return;
    Fncts::Guarded("PopupEncodSrc_SelectionChanged", [this] {
        ChangeConfig(int(ThLBoxDrap.size()) - 1, true, false, false);
        CanvFocus->setFocus();
    });
}

void WinMain::PopupEncodDest_SelectionChanged() {
    if (!Fncts::AinitProg) return;
    Fncts::Guarded("PopupEncodDest_SelectionChanged",
            [this] { ChangeConfig(int(ThLBoxDrap.size()) - 1, true, false, false); });
}

void WinMain::PopupEoF_SelectionChanged() {
    if (!Fncts::AinitProg) return;
    Fncts::Guarded("PopupEoF_SelectionChanged", [this] {
        // Alt adds a message with the line ending found in the file; the normal reaction still
        // follows.
        if (Plat::altKey()) {
            // The text as it was read, in the encoding it was read in.
            const QString lu = TexteFichier.enc.decode(TexteFichier.bytes);
            Fncts::MyDialogBox(Localisation::Txt_TypeFinLigne() + Settings::NomTypeFinLigne(lu), QString(),
                               Localisation::Btn_Ok(), QString(), QString(), 0, this, true);
        }
        // All flags are false: the rule list is neither rewritten nor checked, and only the
        // settings and the preview follow.
        ChangeConfig(int(ThLBoxDrap.size()) - 1, false, false, false);
    });
}

void WinMain::CheckBoxConservDates_ValueChanged() {
    if (!Fncts::AinitProg) return;
    // The dates do not touch the converted text, so the settings are stored without a new preview.
    Fncts::Guarded("CheckBoxConservDates_ValueChanged", [this] { MemInterface(-1); });
}

// Code 30 moves the source popup one row up and code 31 one row down, without wrapping: on row 4
// of 5, code 31 does nothing. An empty popup, with index -1, stays as it is.
bool WinMain::CanvFocus_KeyDown(const QString& key) {
    if (!Fncts::DrapMenu || EncodEnCours) return false;
    Fncts::Guarded("CanvFocus_KeyDown", [this, &key] {
        const int row = PopupEncodSrc->currentIndex();
        if (key == QString(QChar(30))) {
            if (row > 0) PopupEncodSrc->setCurrentIndex(row - 1);
        } else if (key == QString(QChar(31))) {
            if (row < PopupEncodSrc->count() - 1) PopupEncodSrc->setCurrentIndex(row + 1);
        }
    });
    return false;
}
