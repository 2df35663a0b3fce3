// The settings snapshot: the plain copy of the settings controls that every conversion
// reads, in the preview as in the worker thread, which never reads a control.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

#include "app/app.h"
#include "mainwindow/winmain.h"
#include "platform/seams.h"
#include "rules/listboxcells.h"

namespace {

// Gives a flag as text, so that CtrlMemInterf can compare and show booleans the same way as
// strings.
QString oui(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

}  // namespace

// Reads widgets, so it has to run in the interface thread, before a conversion uses the Th
// members. A negative n refreshes the single settings and leaves the three rule lists as they are;
// otherwise n is the last rule row to copy, not a row count.
void WinMain::MemInterface(int n) {
    ThTxtEoF = TextFieldTxtEoF->text();
    ThTxtTab = TextFieldTxtTab->text();
    const int r = PopupEoF->currentIndex();
    // Popup rows are one ahead of FinDeLigne: row 2 reads entry 1. Row 0, or -1 when nothing is
    // selected, gives an empty string.
    ThPopEoF = r > 0 ? FinDeLigne.value(r - 1) : QString();
    const QList<TextEncoding>& table = App::instance()->EncodFich;
    // value() returns a default TextEncoding when the popup has no selection or its row lies past
    // the table, where a plain index would be out of range.
    ThEncodSrc = table.value(PopupEncodSrc->currentIndex());
    ThEncodDest = table.value(PopupEncodDest->currentIndex());
    // Compares the popup rows, not the encodings they stand for.
    ThDrapMemeEncod = PopupEncodSrc->currentIndex() == PopupEncodDest->currentIndex();
    ThDrapCasseSbl = CheckBoxCasseSbl->isChecked();
    ThDrapRechRemp = CheckBoxRechRempl->isChecked();
    ThDrapConsvDates = CheckBoxConservDates->isChecked();
    ThDrapConsvTypCrea = CheckBoxConservTypCre->isChecked();
    ThDrapSpecial = CheckBoxSpecial->isChecked();
    if (n < 0) return;

    ThLBoxDrap.clear();
    ThLBoxRech.clear();
    ThLBoxRepl.clear();
    // A list box shorter than n + 1 rows gives what it holds; no caller asks for more.
    const int last = qMin(n, ListBoxRechRempl->rowCount() - 1);
    // With n = 5 and three rows, last is 2 and each list gets rows 0 to 2. An empty list box makes
    // last -1: nothing is reserved, the loop does not run and the lists stay empty.
    ThLBoxDrap.reserve(last + 1);
    ThLBoxRech.reserve(last + 1);
    ThLBoxRepl.reserve(last + 1);
    for (int i = 0; i <= last; ++i) {
        // One rule is spread over three lists, so the three appends must stay together to keep
        // index i on the same rule.
        ThLBoxDrap.append(RuleCells::checkAt(ListBoxRechRempl, i));
        ThLBoxRech.append(RuleCells::textAt(ListBoxRechRempl, i, 1));
        ThLBoxRepl.append(RuleCells::textAt(ListBoxRechRempl, i, 2));
    }
}

// Compares the snapshot with the controls and reports each difference in a message box, changing
// neither side. It expects n to be the last index: 4 when five rows are held.
void WinMain::CtrlMemInterf(int n) {
    const int lastDrap = int(ThLBoxDrap.size()) - 1;
    const int lastRech = int(ThLBoxRech.size()) - 1;
    const int lastRepl = int(ThLBoxRepl.size()) - 1;
    const int lastRow = ListBoxRechRempl->rowCount() - 1;
    if (n != lastDrap || n != lastRech || n != lastRepl || n != lastRow) {
        Plat::messageBox(QStringLiteral("Problème Quib RetNbEltsList , tous devraient être égaux :\nn = %1\n"
                                        "ThLBoxDrap = %2\nThLBoxRech = %3\nThLBoxRepl = %4\nListBoxRechRempl = %5")
                             .arg(n).arg(lastDrap).arg(lastRech).arg(lastRepl).arg(lastRow));
        // Limits the comparison below to rows that the search list, the replacement list and the
        // list box all hold. If one of them is empty, n becomes -1 and no row is compared.
        n = qMin(qMin(n, lastRech), qMin(lastRepl, lastRow));
    }

    // Ignores letter case, unlike the comparison of rule rows further down, which is exact.
    const auto diff = [](const QString& name, const QString& held, const QString& shown) {
        if (held.compare(shown, Qt::CaseInsensitive) != 0)
            Plat::messageBox(QStringLiteral("Problème Quib, CtrlMemInterf\n") + name + QStringLiteral(" : ") + held +
                             QStringLiteral(" / ") + shown);
    };
    const QList<TextEncoding>& table = App::instance()->EncodFich;
    const int r = PopupEoF->currentIndex();
    diff(QStringLiteral("ThTxtEoF"), ThTxtEoF, TextFieldTxtEoF->text());
    diff(QStringLiteral("ThTxtTab"), ThTxtTab, TextFieldTxtTab->text());
    // Repeats the row shift of MemInterface; a change to one must be made in the other, or correct
    // snapshots are reported.
    diff(QStringLiteral("ThPopEoF"), ThPopEoF, r > 0 ? FinDeLigne.value(r - 1) : QString());
    diff(QStringLiteral("ThEncodSrc"), ThEncodSrc.internetName(),
         table.value(PopupEncodSrc->currentIndex()).internetName());
    diff(QStringLiteral("ThEncodDest"), ThEncodDest.internetName(),
         table.value(PopupEncodDest->currentIndex()).internetName());
    diff(QStringLiteral("ThDrapMemeEncod"), oui(ThDrapMemeEncod),
         oui(PopupEncodSrc->currentIndex() == PopupEncodDest->currentIndex()));
    diff(QStringLiteral("ThDrapCasseSbl"), oui(ThDrapCasseSbl), oui(CheckBoxCasseSbl->isChecked()));
    diff(QStringLiteral("ThDrapRechRemp"), oui(ThDrapRechRemp), oui(CheckBoxRechRempl->isChecked()));
    diff(QStringLiteral("ThDrapConsvDates"), oui(ThDrapConsvDates), oui(CheckBoxConservDates->isChecked()));
    diff(QStringLiteral("ThDrapConsvTypCrea"), oui(ThDrapConsvTypCrea), oui(CheckBoxConservTypCre->isChecked()));
    diff(QStringLiteral("ThDrapSpecial"), oui(ThDrapSpecial), oui(CheckBoxSpecial->isChecked()));

    for (int i = 0; i <= n; ++i) {
        // Joining the three fields with TABs lets one comparison cover the whole rule and shows
        // both versions of it in one message.
        const QString held = oui(ThLBoxDrap.value(i)) + QLatin1Char('\t') + ThLBoxRech.value(i) + QLatin1Char('\t') +
                             ThLBoxRepl.value(i);
        const QString shown = oui(RuleCells::checkAt(ListBoxRechRempl, i)) + QLatin1Char('\t') +
                              RuleCells::textAt(ListBoxRechRempl, i, 1) + QLatin1Char('\t') + RuleCells::textAt(ListBoxRechRempl, i, 2);
        if (held != shown)
            Plat::messageBox(QStringLiteral("Erreur Quib  RetNbEltsList\n") + QString::number(i) +
                             QStringLiteral(" : ") + held + QStringLiteral(" / ") + shown);
    }
}
