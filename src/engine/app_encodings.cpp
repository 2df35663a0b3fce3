// The application's opening, the table of offered encodings and the encoding popups.
#include <QComboBox>
#include <QSignalBlocker>

#include "app/app.h"
#include "app/fncts.h"
#include "engine/encodtable.h"
#include "platform/seams.h"

namespace {
const QString kEol = QStringLiteral("\n");
}

namespace AppEncodings {
// The names shown in the popups, index for index with EncodFich; empty until the first
// CreerEncodPopup fills it.
QStringList& TampTab() {
    static QStringList tampTab;
    return tampTab;
}
}  // namespace AppEncodings

void App::Event_Opening() {
    Fncts::DefAppEncod = TextEncoding::utf8();
    Fncts::AlocaleProg.clear();
    CreerEncodTab();
}

void App::CreerEncodTab() {
    if (!EncodFich.isEmpty())
        Plat::messageBox(QStringLiteral("Error ! Please contact the authors.") + kEol + QStringLiteral("CreerEncodTab") +
                         kEol + QStringLiteral("EncodFich should be empty (-1), and has ") +
                         QString::number(EncodFich.size() - 1) + QStringLiteral(" items"));
    // Same member order as the names CreerEncodPopup appends, which is what lets one index serve
    // both lists.
    for (int i = 0; i < TextEncoding::memberCount(); ++i) EncodFich.append(TextEncoding::member(i));
}

// The first call, with or without a popup, builds the names and prunes them together with
// EncodFich; later calls only check that both lists still have the same length. A null popup
// therefore prepares the lists and shows nothing.
void App::CreerEncodPopup(QComboBox* popup) {
    QStringList& tampTab = AppEncodings::TampTab();
    // A last index, not a count: -1 for an empty table, and the popup gets n + 1 rows.
    int n = int(EncodFich.size()) - 1;
    auto reportA = [&] {
        Plat::messageBox(QStringLiteral("Error ! Please contact the authors. CreerEncodPopup") + kEol +
                         QStringLiteral("EncodFich.LastIndex = ") + QString::number(n) + kEol +
                         QStringLiteral("TampTab.LastIndex = ") + QString::number(tampTab.size() - 1));
        // Keeps the fill loop inside tampTab: with last indexes 40 and 38, n becomes 38.
        n = std::min(n, int(tampTab.size()) - 1);
    };
    if (tampTab.isEmpty()) {
        for (int i = 0; i < TextEncoding::memberCount(); ++i) tampTab.append(TextEncoding::member(i).name());
        if (n != tampTab.size() - 1) reportA();
        n = EncodTable::prune(
            EncodFich, tampTab, n, [](const TextEncoding& e) { return e.code(); },
            [](const TextEncoding& e) { return e.internetName(); });
        // Both sizes are read again after the pruning, because the returned n has to be the last
        // index of each list.
        const int lastEnc = int(EncodFich.size()) - 1, lastTamp = int(tampTab.size()) - 1;
        if (n != lastEnc || n != lastTamp) {
            Plat::messageBox(QStringLiteral("Error ! Please contact the authors. CreerEncodPopup") + kEol +
                             QStringLiteral("Fin_iNbre = ") + QString::number(n) + kEol +
                             QStringLiteral("EncodFich.LastIndex = ") + QString::number(lastEnc) + kEol +
                             QStringLiteral("TampTab.LastIndex = ") + QString::number(lastTamp));
            n = std::min({n, lastEnc, lastTamp});
        }
    } else if (n != tampTab.size() - 1) {
        reportA();
    }
    if (!popup) return;
    {
        // Filling chooses no row; the preset load does, after start-up.
        const QSignalBlocker block(popup);
        popup->clear();
        for (int i = 0; i <= n; ++i) popup->addItem(tampTab.at(i));
        // Adding the first row to an empty combo box selects it, so the choice is cleared while
        // signals are still blocked.
        popup->setCurrentIndex(-1);
    }
    if (popup->count() != n + 1)
        Plat::messageBox(QStringLiteral("Error ! Please contact the authors. CreerEncodTab") + kEol +
                         QStringLiteral("CePopUp.RowCount = ") + QString::number(popup->count()) + kEol +
                         QStringLiteral("Fin_iNbre + 1 = ") + QString::number(n + 1));
}
