// The rule-list file: saving the list, loading it from one file or from two word files.
#include <QFileInfo>

#include "app/app.h"
#include "app/filetypes.h"
#include "app/fncts.h"
#include "app/localisation.h"
#include "app/paths.h"
#include "mainwindow/winmain.h"
#include "platform/filereplace.h"
#include "rules/rulefile.h"
#include "rules/rules_glue.h"

using RulesGlue::eol;

namespace {

QString openDialog(const QString& start, const QString& title) {
    return Fncts::MyDialogLoad(start, title, FileTypes::Text(FileTypes::QuasiText()), nullptr, true);
}

// Beeps, then shows a message with a single button; there is no answer to return.
void failure(WinMain* w, const QString& message) {
    Fncts::BeepNbT(1);
    Fncts::MyDialogBox(message, QString(), Localisation::Btn_Ok(), QString(), QString(), 1, w, true);
}

}  // namespace

// Offers a name, asks for the place, then writes the whole list. A cancelled dialog, a folder as
// target or a failed write each end the save before FichListRR is changed.
void WinMain::SauvListeRR() {
    App* app = App::instance();
    QString name;
    if (Fncts::PasNil_Existe_Alias(app->FichListRR, true)) {
        const QString full = QFileInfo(app->FichListRR).fileName();
        // Swaps the old extension for ".txt": with "rules.csv" and the extension ".csv", left(5)
        // keeps "rules" and the result is "rules.txt".
        name = full.left(full.size() - Fncts::S_Extension_f(app->FichListRR, true).size()) +
               QStringLiteral(".txt");
    } else {
        name = Localisation::NomDef_ListeRR();
    }
    // Only reported: the save goes on with the name as it is.
    if (name.right(4).compare(QLatin1String(".txt"), Qt::CaseInsensitive) != 0)
        RulesGlue::internalError(QStringLiteral("Error ! Please contact the authors, SauvListRR") + eol() +
                                 QStringLiteral("Bad localization, '") + name +
                                 QStringLiteral("' should have the extension '.txt' !"));
    // A file name here cannot hold "/": the default name is offered with "-" in its place.
    const QString offered = QString(name).replace(QLatin1Char('/'), QLatin1Char('-'));
    const QString file = Fncts::MyDialogSave(app->FichListRR, Localisation::Txt_SelectDossSauv(),
                                             FileTypes::Text(FileTypes::QueText()), offered, nullptr, true);
    if (file.isEmpty()) return;
    // A folder cannot be replaced by a file, so it is refused before the list is formatted.
    if (QFileInfo(file).isDir()) {
        failure(this, Localisation::Txt_Rempl_Imposs());
        return;
    }
    // Replaced whole, as every file the program writes: a failure leaves the old file.
    const QByteArray bytes = Rules::formatRuleFile(ThLBoxDrap, ThLBoxRech, ThLBoxRepl, RetNbEltsList());
    if (!FileReplace::writeWhole(file, bytes)) {
        failure(this, Localisation::Txt_ErreurEcritFich());
        return;
    }
    // Remembered after a successful write only, as the starting point of the next dialog.
    app->FichListRR = Fncts::GetItemMoT_f(file, false);
}

// Reads one file of rules, or one file of search words and one of replacements, then builds the
// list, checks it, offers to sort it and shows it. The arrays are replaced only once reading has
// given something to use; up to there, each early return keeps the user's list.
void WinMain::LireListeRR(bool deuxFichiers) {
    App* app = App::instance();
    const QString first = openDialog(app->FichListRR, deuxFichiers ? Localisation::Txt_SelectFichDeMotsRech()
                                                                   : Localisation::Txt_SelectFichDeMotsRR());
    if (first.isEmpty()) return;
    QString second;
    if (deuxFichiers) {
        second = openDialog(first, Localisation::Txt_SelectFichDeMotsRepl());
        // Cancelling the second dialog cancels the whole load, and FichListRR is still the old one
        // because it is set after both choices.
        if (second.isEmpty()) return;
    }
    app->FichListRR = Fncts::GetItemMoT_f(first, false);

    // One line more than the list can hold: a first line may be the encoding row.
    const int maxLines = Rules::kMaxLastIndex + 1;
    const Rules::LinesRead a = Rules::readTextLines(first, maxLines);
    Rules::LinesRead b;
    // The second file is not read when the first one failed. With a single file b stays as
    // constructed, and the test below counts on that state being Ok.
    if (deuxFichiers && a.status == Rules::ReadStatus::Ok) b = Rules::readTextLines(second, maxLines);
    // Two degrees of failure: a file that cannot be opened ends the load, while another error
    // shows the message and goes on with the lines that were read.
    if (a.status != Rules::ReadStatus::Ok || b.status != Rules::ReadStatus::Ok) {
        failure(this, Localisation::Txt_ErreurLectFich());
        // Nothing was read: the list the user had is kept.
        if (a.status == Rules::ReadStatus::CannotOpen || b.status == Rules::ReadStatus::CannotOpen) return;
    }
    // Too many lines in either file mark the result as truncated, which changes the messages
    // further down.
    Rules::BuiltList built = Rules::buildRuleList(
        deuxFichiers ? Rules::pairWordLines(a.lines, b.lines) : Rules::parseRuleLines(a.lines),
        a.overLimit || b.overLimit);
    // All three arrays are replaced before the check, which works on these members and needs them
    // to match row by row.
    ThLBoxDrap = std::move(built.rows.drap);
    ThLBoxRech = std::move(built.rows.rech);
    ThLBoxRepl = std::move(built.rows.repl);

    int n = RetNbEltsList();
    const bool removed = VerifListeRR(n, app->DrapVrifListRR);
    // Fetched again, since the check may have removed rows; the sort, the display and ChangeConfig
    // all use this value.
    n = RetNbEltsList();

    const QString gap = eol() + QStringLiteral(" ") + eol();
    // True only for the first button, the one that sorts.
    const auto offerSort = [&](const QString& prefix) {
        return Fncts::MyDialogBox(prefix + Localisation::Txt_YaImbric() + Localisation::Txt_PremLignIgnor() +
                                      QStringLiteral(".") + eol() + Localisation::Txt_TrierListeRR(),
                                  QString(), Localisation::Btn_TrierListRR(), Localisation::Btn_NePasTrier(),
                                  QString(), 0, this, true) == 1;
    };
    // The findings are gathered into one dialog instead of several. A truncated list with removed
    // rows and nested rules shows the error, the alert and the offer to sort in a single message.
    bool sort = false;
    if (!built.truncated) {
        if (VerifImbric(n)) {
            Fncts::BeepNbT(1);
            sort = offerSort(removed ? Localisation::Txt_AlerteListeRR() + gap : QString());
        } else if (removed) {
            Fncts::BeepNbT(1);
            Fncts::MyDialogBox(Localisation::Txt_AlerteListeRR(), QString(), Localisation::Btn_Ok(),
                               QString(), QString(), 0, this, true);
        }
    } else {
        Fncts::BeepNbT(1);
        QString prefix = Localisation::Txt_ErreurListeRR() + gap;
        if (removed) prefix += Localisation::Txt_AlerteListeRR() + gap;
        if (VerifImbric(n))
            sort = offerSort(prefix);
        else
            Fncts::MyDialogBox(prefix, QString(), Localisation::Btn_Cont(), QString(), QString(), 0, this,
                               true);
    }
    // Sorted before the display, so the box and the arrays have the same order.
    if (sort) TrierListeRR(n);
    AffListeRR(n);
    // Must follow AffListeRR: it writes the encodings of the popups into row 0, which needs a row
    // in the box, and copies them back to the arrays. The check has already been done, so it is
    // not asked for again.
    ChangeConfig(n, true, false, false);
}
