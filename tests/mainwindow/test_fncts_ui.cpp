// The window services of Fncts: help tags, the UI-blocking label set, the start-up window
// check and the position nudge, on small windows made for each case.

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>
#include <functional>
#include <utility>
#include <memory>

#include "app/fncts.h"
#include "mainwindow/fncts_ui.h"
#include "mainwindow/labblockui.h"
#include "testmain.h"

namespace {

// A window with a button, a label without help tag, a label set member and a timer.
struct Fenetre {
    // The window is declared first because the pointers below use w.get() in their own
    // initialisers. They are plain pointers: the window owns its children and deletes them with
    // it, so a test must not use them once its Fenetre is gone.
    std::unique_ptr<QWidget> w = std::make_unique<QWidget>();
    QPushButton* ok = new QPushButton(w.get());
    QLabel* lab = new QLabel(w.get());
    LabBlockUI* bloc = new LabBlockUI(w.get());
    // bloc is given no object name, yet the record must list it under the key LabBlockUI0.
    Fenetre() {
        ok->setObjectName(QStringLiteral("PushButtOk"));
        ok->setToolTip(QStringLiteral("Valider"));
        lab->setObjectName(QStringLiteral("StTextVolume"));
        bloc->setToolTip(QStringLiteral("bloc"));
        // A QTimer is a child of the window but not a widget, so it has no tool tip. The expected
        // record has three entries per half, which proves the timer is skipped.
        new QTimer(w.get());
    }
    // Same order as kBulles, so the two can be compared directly.
    QStringList bulles() const { return {ok->toolTip(), lab->toolTip(), bloc->toolTip()}; }
};

// The record is one flat list: first the tags, then the keys of the same controls in the same
// order. With three controls, the tag at index i belongs to the key at index i + 3: "Valider" at 0
// goes with PushButtOk at 3. A control without a tag still takes a place, as an empty string, or
// the halves would no longer line up.
const QStringList kBulles = {QStringLiteral("Valider"), QString(), QStringLiteral("bloc")};
const QStringList kCles = {QStringLiteral("PushButtOk"), QStringLiteral("StTextVolume"), QStringLiteral("LabBlockUI0")};
const QString kPrefixe = QStringLiteral("Error ! Please contact the authors, AffMasqHelpTag :\n");

// Messages are compared as whole lists, so a test also fails on a dialog too many or in the wrong
// order.
QStringList boites() {
    QStringList out;
    for (const Plat::DialogRecord& r : Plat::dialogRecords()) out.append(r.message);
    return out;
}

}  // namespace

// Qt Test runs each _data method first, then the test of the same name once per row, with init
// before every row. What passes from one row to the next is global state: the recorded dialogs and
// the AffHelpTag flag.
class TestFnctsUi : public QObject {
    Q_OBJECT

private slots:
    // Several tests leave AffHelpTag false, and most others count on it being true when they make
    // their first record.
    void init() {
        Plat::resetFakes();
        Fncts::AffHelpTag = true;
    }

    void bullesPremierAppel_data() {
        QTest::addColumn<bool>("affiche");
        QTest::newRow("bulles affichées") << true;
        QTest::newRow("bulles masquées") << false;
    }
    void bullesPremierAppel() {
        QFETCH(bool, affiche);
        Fenetre f;
        Fncts::AffHelpTag = affiche;
        // The first call records, whatever key it is given, and never applies that key.
        const QStringList memo = Fncts::CmAffMasqHelpTag(f.w.get(), {}, QStringLiteral("PushButtOk"), QStringLiteral("x"));
        // The record holds the original tags even when the call has just hidden them. It is then
        // the only place they can be restored from.
        QCOMPARE(memo, kBulles + kCles);
        QCOMPARE(f.bulles(), affiche ? kBulles : QStringList({QString(), QString(), QString()}));
        QVERIFY(boites().isEmpty());
    }

    void bullesMasqueesPuisRendues() {
        Fenetre f;
        QStringList memo = Fncts::CmAffMasqHelpTag(f.w.get(), {}, QString(), QString());
        Fncts::AffHelpTag = false;
        // With a filled record and an empty key, the call applies the current flag to all the
        // recorded controls.
        memo = Fncts::CmAffMasqHelpTag(f.w.get(), memo, QString(), QString());
        QCOMPARE(f.bulles(), QStringList({QString(), QString(), QString()}));
        // A tag set directly in between gives way to the recorded one.
        f.lab->setToolTip(QStringLiteral("posé à la main"));
        Fncts::AffHelpTag = true;
        memo = Fncts::CmAffMasqHelpTag(f.w.get(), memo, QString(), QString());
        QCOMPARE(f.bulles(), kBulles);
        // The record comes through hiding and showing unchanged, so the tag set by hand was not
        // taken into it.
        QCOMPARE(memo, kBulles + kCles);
    }

    void bulleDUnControle_data() {
        QTest::addColumn<bool>("affiche");
        QTest::addColumn<QString>("bulleAvant");  // the control's tag when the key is applied
        QTest::addColumn<QString>("bulleApres");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("affichées") << true << QString() << QStringLiteral("Nouveau") << QStringList();
        QTest::newRow("masquées, bulle vide") << false << QString() << QString() << QStringList();
        // The record takes the new text but the control keeps its leftover tag, and a dialog
        // reports it. The message quotes the key as the caller spelled it, here in lower case.
        QTest::newRow("masquées, bulle restée")
            << false << QStringLiteral("reste") << QStringLiteral("reste")
            << QStringList{kPrefixe + QStringLiteral("pushbuttok' helptag should be empty '' :\n'reste'")};
    }
    void bulleDUnControle() {
        QFETCH(bool, affiche);
        QFETCH(QString, bulleAvant);
        QFETCH(QString, bulleApres);
        QFETCH(QStringList, messages);
        Fenetre f;
        QStringList memo = Fncts::CmAffMasqHelpTag(f.w.get(), {}, QString(), QString());
        // The flag changes without an empty-key call, so no tag is hidden yet. The next line sets
        // by hand the tag that the keyed call will find.
        Fncts::AffHelpTag = affiche;
        f.ok->setToolTip(bulleAvant);
        // Keys are matched without regard to letter case.
        memo = Fncts::CmAffMasqHelpTag(f.w.get(), memo, QStringLiteral("pushbuttok"), QStringLiteral("Nouveau"));
        QCOMPARE(memo.at(0), QStringLiteral("Nouveau"));
        // Only the one tag is replaced. The keys keep their recorded spelling, PushButtOk,
        // although the call used lower case.
        QCOMPARE(memo.mid(1), kBulles.mid(1) + kCles);
        QCOMPARE(f.ok->toolTip(), bulleApres);
        QCOMPARE(boites(), messages);
    }

    void bulleCleInconnue() {
        Fenetre f;
        QStringList memo = Fncts::CmAffMasqHelpTag(f.w.get(), {}, QString(), QString());
        // A key that names no control: nothing, silently.
        QStringList apres = Fncts::CmAffMasqHelpTag(f.w.get(), memo, QStringLiteral("Absent"), QStringLiteral("x"));
        QCOMPARE(apres, memo);
        QVERIFY(boites().isEmpty());
        // A control made after the record: its key is unknown, and an empty-key call leaves it.
        auto* tard = new QPushButton(f.w.get());
        tard->setObjectName(QStringLiteral("Tardif"));
        tard->setToolTip(QStringLiteral("tard"));
        apres = Fncts::CmAffMasqHelpTag(f.w.get(), memo, QStringLiteral("Tardif"), QStringLiteral("x"));
        QCOMPARE(apres, memo);
        // Unlike Absent, Tardif does exist in the window, so its lack of a record is reported,
        // with -1 as its index. The record is not extended to take it in.
        QCOMPARE(boites(), QStringList{kPrefixe + QStringLiteral("Tardif\niNbre = -1")});
        Fncts::CmAffMasqHelpTag(f.w.get(), memo, QString(), QString());
        QCOMPARE(tard->toolTip(), QStringLiteral("tard"));
    }

    void bullesFenetreSansControle() {
        QWidget w;
        new QTimer(&w);
        QStringList memo = Fncts::CmAffMasqHelpTag(&w, {}, QString(), QString());
        // Without controls the record stays empty, which is also what a caller passes on a first
        // call. The next call therefore looks like a first one, and its key X is ignored without a
        // dialog.
        QVERIFY(memo.isEmpty());
        memo = Fncts::CmAffMasqHelpTag(&w, memo, QStringLiteral("X"), QStringLiteral("x"));
        QVERIFY(memo.isEmpty());
        QVERIFY(boites().isEmpty());
    }

    void labBlockUI_data() {
        QTest::addColumn<int>("placement");  // 0 on the window, 1 in a content area, 2 in a group box
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("sur la fenêtre") << 0 << QStringList();
        QTest::newRow("dans la zone de contenu") << 1 << QStringList();
        // Both labels sit in the box, but a single message is expected, and it names index 0.
        QTest::newRow("dans une boîte")
            << 2 << QStringList{QStringLiteral("Error !\nPlease contact the authors.\nLabBlockUI, LabBlockUI(0).Parent is not Nil")};
    }
    void labBlockUI() {
        QFETCH(int, placement);
        QFETCH(QStringList, messages);
        QWidget w;
        QWidget* parent = &w;
        if (placement == 1) {
            parent = new QWidget(&w);
            // A marked content area must be accepted as a parent just as the window itself is; the
            // group box of the next case is not marked and gets a message.
            Fncts::MarquerContenu(parent);
        } else if (placement == 2) {
            parent = new QGroupBox(&w);
        }
        auto* m0 = new LabBlockUI(parent);
        QCOMPARE(m0->text(), QStringLiteral("UI"));
        QCOMPARE(m0->palette().color(QPalette::WindowText), QColor(0xFF, 0, 0));
        auto* m1 = new LabBlockUI(parent);
        // The call returns true in all three placements, so a wrong parent is reported but does
        // not make it fail.
        QVERIFY(Fncts::CmLabBlockUI(0, &w, m0, m1));
        QCOMPARE(boites(), messages);
        QCOMPARE(m1->objectName(), QStringLiteral("LabBlockUI1"));
        QCOMPARE(m1->text(), QStringLiteral(" "));
        QCOMPARE(m0->text(), QStringLiteral(" "));
        QCOMPARE(m1->geometry(), QRect(0, 0, 16, 16));
        // Showing a window also shows its children, except those hidden explicitly. Checking after
        // show() proves that the call hid both labels itself; before it they would be invisible in
        // any case.
        w.show();
        QVERIFY(!m0->isVisible());
        QVERIFY(!m1->isVisible());
    }

    void labBlockUIAutresModes() {
        QWidget w;
        // This mode accepts null labels and can be repeated without a dialog.
        QVERIFY(Fncts::CmLabBlockUI(2, &w, nullptr, nullptr));
        QVERIFY(Fncts::CmLabBlockUI(2, &w, nullptr, nullptr));
        QVERIFY(boites().isEmpty());
        // An unknown mode is reported with its number, yet the result is still true.
        QVERIFY(Fncts::CmLabBlockUI(7, &w, nullptr, nullptr));
        QCOMPARE(boites(), QStringList{QStringLiteral("Error !\nPlease contact the authors.\nCmLabBlockUI, Which case ? TampNbre = 7")});
    }

    void fenetresOuvertes_data() {
        QTest::addColumn<QStringList>("autres");  // titles of further open windows
        QTest::addColumn<QStringList>("messages");
        const QString phrase = QStringLiteral("Error ! Please contact the authors, PrefsCharger, Windows launched before read AffHelpTag !");
        QTest::newRow("seule la principale") << QStringList() << QStringList();
        QTest::newRow("une autre") << QStringList{QStringLiteral("À propos")}
                                   << QStringList{phrase + QStringLiteral("\n • 'À propos'")};
        // Windows are listed one by one, so equal titles are not merged.
        QTest::newRow("deux du même titre") << QStringList{QStringLiteral("X"), QStringLiteral("X")}
                                            << QStringList{phrase + QStringLiteral("\n • 'X'\n • 'X'")};
    }
    void fenetresOuvertes() {
        QFETCH(QStringList, autres);
        QFETCH(QStringList, messages);
        QWidget principale;
        principale.setWindowTitle(QStringLiteral("Orvandel"));
        principale.show();
        // The vector keeps the extra windows open during the check and destroys them at the end of
        // the row, so they cannot be counted in the next one.
        std::vector<std::unique_ptr<QWidget>> ouvertes;
        for (const QString& titre : autres) {
            ouvertes.push_back(std::make_unique<QWidget>());
            ouvertes.back()->setWindowTitle(titre);
            ouvertes.back()->show();
        }
        // A window that is closed does not count.
        QWidget fermee;
        fermee.setWindowTitle(QStringLiteral("fermée"));
        // The list names the windows that are allowed to be open; principale is visible but must
        // not be reported.
        Fncts::CtrlFenetrOuv({&principale});
        QCOMPARE(boites(), messages);
    }

    void decalage_data() {
        QTest::addColumn<int>("appels");
        QTest::addColumn<QList<int>>("hauts");  // slider, progress bar, spin box, label, line edit, button
        // Each call lowers a slider by 2 and a progress bar by 3 and leaves the other kinds alone:
        // 170 becomes 172 and 100 becomes 103.
        QTest::newRow("un appel") << 1 << QList<int>{172, 103, 100, 170, 50, 60};
        // The shift starts from the current position, so calls add up: 170 + 2 + 2 = 174 and 100 +
        // 3 + 3 = 106. It must be applied just once per window to get a single nudge.
        QTest::newRow("deux appels") << 2 << QList<int>{174, 106, 100, 170, 50, 60};
    }
    void decalage() {
        QFETCH(int, appels);
        QFETCH(QList<int>, hauts);
        QWidget w;
        // The order here must match both depart and the hauts column, since positions are compared
        // by index.
        QList<QWidget*> ctrls{new QSlider(&w), new QProgressBar(&w), new QSpinBox(&w), new QLabel(&w), new QLineEdit(&w),
                              new QPushButton(&w)};
        const QList<int> depart{170, 100, 100, 170, 50, 60};
        for (int i = 0; i < ctrls.size(); ++i) {
            ctrls[i]->setObjectName(QStringLiteral("c%1").arg(i));
            ctrls[i]->move(10, depart[i]);
        }
        for (int k = 0; k < appels; ++k) Fncts::DecPosCtrl(&w);
        QList<int> obtenus;
        for (QWidget* c : ctrls) obtenus.append(c->y());
        QCOMPARE(obtenus, hauts);
        for (QWidget* c : ctrls) QCOMPARE(c->x(), 10);
    }

    // An edit command never changes a read-only text control (not even undo, which Qt's own
    // calls allow there); an editable one is changed as asked.
    void commandesDEdition_data() {
        QTest::addColumn<QString>("genre");
        QTest::addColumn<int>("commande");
        QTest::addColumn<bool>("lectureSeule");
        QTest::addColumn<QString>("attendu");
        // Each of the three controls gets four read-only rows, all expecting the text untouched,
        // and three editable ones, 21 rows in all. The command travels as an int and is cast back
        // to Fncts::Edit in the test.
        for (const char* g : {"QLineEdit", "QPlainTextEdit", "QTextEdit"}) {
            for (const auto& [nom, c] : {std::pair{"undo", Fncts::Edit::Undo}, std::pair{"cut", Fncts::Edit::Cut},
                                         std::pair{"paste", Fncts::Edit::Paste}, std::pair{"clear", Fncts::Edit::Clear}})
                QTest::addRow("%s read-only, %s", g, nom) << g << int(c) << true << "abc";
            QTest::addRow("%s editable, clear", g) << g << int(Fncts::Edit::Clear) << false << "";
            QTest::addRow("%s editable, paste", g) << g << int(Fncts::Edit::Paste) << false << "collé";
            // Undo takes back only the inserted "c". The starting "ab" is not an undoable step.
            QTest::addRow("%s editable, undo", g) << g << int(Fncts::Edit::Undo) << false << "ab";
        }
    }
    void commandesDEdition() {
        QFETCH(QString, genre);
        QFETCH(int, commande);
        QFETCH(bool, lectureSeule);
        QFETCH(QString, attendu);
        QWidget fenetre;
        QWidget* champ = nullptr;
        std::function<QString()> texte;
        if (genre == u"QLineEdit") {
            auto* l = new QLineEdit(QStringLiteral("ab"), &fenetre);
            l->end(false);
            // The "c" goes in as an edit so that there is something to undo. Without it, the
            // read-only undo row would pass whatever EditFocused did.
            l->insert(QStringLiteral("c"));
            l->setReadOnly(lectureSeule);
            champ = l;
            texte = [l] { return l->text(); };
        } else {
            // Exactly one of riche and simple is non-null, and the choices below rely on it.
            QTextEdit* riche = genre == u"QTextEdit" ? new QTextEdit(&fenetre) : nullptr;
            QPlainTextEdit* simple = riche ? nullptr : new QPlainTextEdit(&fenetre);
            champ = riche ? static_cast<QWidget*>(riche) : simple;
            if (riche) riche->setPlainText(QStringLiteral("ab"));
            else simple->setPlainText(QStringLiteral("ab"));
            QTextCursor c = riche ? riche->textCursor() : simple->textCursor();
            c.movePosition(QTextCursor::End);
            // Inserting through a cursor leaves an undo step, whereas setPlainText clears the
            // history. Read-only is set only afterwards, with that step already in place.
            c.insertText(QStringLiteral("c"));
            if (riche) riche->setReadOnly(lectureSeule);
            else simple->setReadOnly(lectureSeule);
            texte = [riche, simple] { return riche ? riche->toPlainText() : simple->toPlainText(); };
        }
        fenetre.show();
        fenetre.activateWindow();
        // EditFocused is given no control, so the field must really have the focus, and that needs
        // an active window first.
        QVERIFY(QTest::qWaitForWindowActive(&fenetre));
        champ->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), champ);
        QGuiApplication::clipboard()->setText(QStringLiteral("collé"));
        // Selecting everything gives cut, paste and clear the whole text to act on: paste then
        // yields "collé" and not "abccollé". Undo needs no selection.
        if (commande != int(Fncts::Edit::Undo)) Fncts::EditFocused(Fncts::Edit::SelectAll);
        Fncts::EditFocused(Fncts::Edit(commande));
        QCOMPARE(texte(), attendu);
    }
};

ORV_TEST_MAIN(TestFnctsUi)
#include "test_fncts_ui.moc"
