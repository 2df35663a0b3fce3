// The main window's side of the conversion engine: the line-ending choices and the
// conversion, reading and writing of one text with the window's own snapshot.
#include <QComboBox>
#include <QSignalBlocker>
#include <QThread>

#include "app/app.h"
#include "app/fncts.h"
#include "app/localisation.h"
#include "engine/conversion.h"
#include "mainwindow/winmain.h"
#include "platform/seams.h"

void WinMain::FairePopupEoF() {
    int rows = 0;
    if (PopupEoF) {
        const QSignalBlocker block(PopupEoF);
        PopupEoF->clear();
        PopupEoF->addItem(Localisation::Txt_Aucun());
    }
    auto add = [this](const QString& row, const QString& ending) {
        if (PopupEoF) {
            const QSignalBlocker block(PopupEoF);
            PopupEoF->addItem(row);
        }
        FinDeLigne.append(ending);
    };
    add(QStringLiteral("MacOS-Unix (LF 0A)"), QStringLiteral("\n"));
    add(QStringLiteral("Windows (CRLF 0D0A)"), QStringLiteral("\r\n"));
    add(QStringLiteral("Macintosh (CR 0D)"), QStringLiteral("\r"));
    if (PopupEoF) {
        const QSignalBlocker block(PopupEoF);
        PopupEoF->setCurrentIndex(-1);  // the preset load chooses the row
        rows = PopupEoF->count();
    }
    if (rows != FinDeLigne.size() - 1 + 2)
        Plat::messageBox(QStringLiteral("Error ! Please contact the authors. FairePopups") + QStringLiteral("\n") +
                         QStringLiteral("PopupEoF.RowCount = ") + QString::number(rows) + QStringLiteral("\n") +
                         QStringLiteral("FinDeLigne.LastRowIndex + 2 = ") + QString::number(FinDeLigne.size() - 1 + 2));
}

QString WinMain::ReEncLFtexte(const EncText& text, int n) {
    Engine::Converted c = Engine::ReEncLFtexte(text, n, *this);
    if (c.hasConverter) return c.text;
    // Nothing can be processed: a running batch (whoever calls) counts the file as failed
    // through the empty text; otherwise the user hears it and sees the text as it came.
    if (ThreadEncod && ThreadEncod->isRunning()) return QString();
    Fncts::PlayT(x_Pouet::Pouet(), true);
    return c.text;
}

QString WinMain::RecherchRempl(const QString& text, int n) { return Engine::RecherchRempl(text, n, *this); }

QString WinMain::ZzSpecial(const QString& text) { return text; }

bool WinMain::LireFichier(const QString& file) {
    App* app = App::instance();
    Engine::FileDates dates;
    if (app) {
        dates.created = app->DateCreat;
        dates.modified = app->DateModif;
        dates.mtime = app->DateModifExacte;
    }
    const bool failed = Engine::LireFichier(file, ThEncodSrc, TexteFichier, dates);
    if (!failed && app) {
        app->DateCreat = dates.created;
        app->DateModif = dates.modified;
        app->DateModifExacte = dates.mtime;
    }
    return failed;
}

bool WinMain::SauvFichier(const QString& file, const QString& text) {
    App* app = App::instance();
    Engine::FileDates dates;
    if (app) {
        dates.created = app->DateCreat;
        dates.modified = app->DateModif;
        dates.mtime = app->DateModifExacte;
    }
    Engine::WriteFailure why;
    const bool failed = Engine::SauvFichier(file, text, ThEncodDest, ThDrapConsvDates, dates, &why);
    const bool unrepresentable = failed && why.kind == Engine::WriteFailure::Unrepresentable;
    EchecEcritCarac = unrepresentable ? why.character : 0;
    EchecEcritLigne = unrepresentable ? why.line : 0;
    return failed;
}
