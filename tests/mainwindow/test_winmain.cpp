// The main window: its members, their places at several window sizes, the focus order, the
// state after construction and after the opening, the enabling, the status label, the help
// tags, the drop highlight, the text sizes and the UI-blocking labels.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <memory>

#include "app/app.h"
#include "app/fncts.h"
#include "app/localisation.h"
#include "mainwindow/canvas.h"
#include "mainwindow/fncts_ui.h"
#include "mainwindow/winmain.h"
#include "testmain.h"

namespace {

// A window made without the accessor: its state right after construction, before opening.
class Fraiche : public WinMain {
public:
    // Runs the WinMain constructor and nothing more. The tests call Event_Opening themselves when
    // they want it, so they can look at the window between the two steps.
    Fraiche() = default;
};

// One row of the design table. The place x, y, l (width), h (height) is measured in a content area
// of 660 x 600, and verrous holds a letter for each edge the member keeps its distance to: L, T,
// R, B. classe is compared through QObject::inherits, so it must be spelled as the meta-object
// names it.
struct Membre {
    const char* nom;
    const char* classe;
    int x, y, l, h;
    const char* verrous;  // "" for the members that are not drawn or have no lock
};

// The design of the window, in creation order.
const Membre kMembres[] = {
    {"GroupBoxFichier", "QGroupBox", 20, 18, 460, 103, "LTR"},
    {"PushButtOuvFich", "QPushButton", 360, 86, 106, 20, "TR"},
    {"StaticTextFichier", "QLabel", 34, 43, 432, 40, "LTR"},
    {"PushButtSauvFich", "QPushButton", 490, 560, 150, 20, "RB"},
    {"ProgWheelEnc", "ProgressWheel", 512, 22, 16, 16, "TR"},
    {"PopupEncodSrc", "QComboBox", 84, 345, 200, 20, "LB"},
    {"PopupEncodDest", "QComboBox", 440, 345, 200, 20, "RB"},
    {"CheckBoxRechRempl", "QCheckBox", 20, 375, 185, 19, "LB"},
    {"PushButtAdd", "QPushButton", 20, 398, 26, 20, "LB"},
    {"PushButtSupp", "QPushButton", 49, 398, 26, 20, "LB"},
    {"ListBoxRechRempl", "QTableWidget", 234, 375, 406, 173, "LRB"},
    {"TextAreaFich", "QPlainTextEdit", 20, 133, 620, 201, "LTRB"},
    {"PopupTailleTextEdField", "QComboBox", 20, 338, 60, 20, "LB"},
    {"PopupTailleTextListe", "QComboBox", 170, 398, 60, 20, "LB"},
    {"PopupEoF", "QComboBox", 20, 474, 185, 20, "LB"},
    {"CheckBoxConservTypCre", "QCheckBox", 208, 560, 202, 19, "LB"},
    {"CanvasMultiDD", "Canvas", 540, 20, 100, 100, "TR"},
    {"StTextDeVers", "QLabel", 289, 345, 146, 20, "LRB"},
    {"StTextConvEoF", "QLabel", 20, 451, 185, 20, "LB"},
    {"CheckBoxConservDates", "QCheckBox", 20, 560, 185, 19, "LB"},
    {"TimerFinEncod", "QTimer", 0, 0, 0, 0, ""},
    {"TimerDebug", "QTimer", 0, 0, 0, 0, ""},
    {"CanvDrag", "Canvas", 430, 560, 20, 20, ""},
    {"TimerVerMaJ", "QTimer", 0, 0, 0, 0, ""},
    {"PushButtCheck", "QPushButton", 105, 398, 26, 20, "LB"},
    {"TimerListBox", "QTimer", 0, 0, 0, 0, ""},
    {"CanvPtitRond", "Canvas", 216, 380, 12, 12, "LB"},
    {"PushButtInvCol", "QPushButton", 134, 398, 30, 20, "LB"},
    {"CheckBoxSpecial", "QCheckBox", 369, 581, 118, 19, "LB"},
    {"TimerQuit", "QTimer", 0, 0, 0, 0, ""},
    {"TextFieldTxtEoF", "QLineEdit", 86, 526, 70, 22, "LB"},
    {"TextFieldTxtTab", "QLineEdit", 160, 526, 70, 22, "LB"},
    {"StTextTxtEoF", "QLabel", 86, 505, 70, 20, "LB"},
    {"StTextTxtTab", "QLabel", 160, 505, 70, 20, "LB"},
    {"CanvFocus", "Canvas", 630, 0, 30, 20, "TR"},
    {"LabBlockUI", "LabBlockUI", 0, 0, 16, 16, "LT"},
    {"URLCnctVerMaJ", "QNetworkAccessManager", 0, 0, 0, 0, ""},
    {"ThreadEncod", "QThread", 0, 0, 0, 0, ""},
    {"PushButtDebug", "QPushButton", 28, 585, 98, 16, "LB"},
    {"PopupNoRegl", "QComboBox", 20, 526, 50, 20, "LB"},
    {"StTextTxtRegl", "QLabel", 20, 505, 56, 20, "LB"},
    {"CheckBoxCasseSbl", "QCheckBox", 20, 428, 210, 19, "LB"},
    {"StTextModif", "QLabel", 468, 560, 20, 20, "RB"},
};

// Where a member with these locks lies when the content area is W x H.
QRect placeAttendue(const Membre& m, int W, int H) {
    // The letters are looked up one by one, so their order in the table has no effect.
    const QString v = QString::fromLatin1(m.verrous);
    QRect r(m.x, m.y, m.l, m.h);
    // Growth against the 660 x 600 design, negative when the area is smaller: 660 x 450 gives dW =
    // 0 and dH = -150.
    const int dW = W - 660, dH = H - 600;
    // Locked on both sides, a member stretches and keeps its left edge: GroupBoxFichier at 900
    // wide is 460 + 240 = 700. Locked on the right alone it moves at a constant width:
    // PushButtOuvFich goes from x 360 to 600. With L alone nothing changes horizontally.
    if (v.contains('L') && v.contains('R')) r.setWidth(r.width() + dW);
    else if (v.contains('R')) r.translate(dW, 0);
    // The same rule for the height. At 450 high, TextAreaFich (T and B) shrinks from 201 to 51,
    // while ListBoxRechRempl (B without T) keeps its 173 and moves up from y 375 to 225.
    if (v.contains('T') && v.contains('B')) r.setHeight(r.height() + dH);
    else if (v.contains('B')) r.translate(0, dH);
    return r;
}

// The messages of the dialogs recorded by Plat, in the order of the records. Tests use an empty
// list as proof that no dialog was asked for.
QStringList dialogues() {
    QStringList out;
    for (const Plat::DialogRecord& r : Plat::dialogRecords()) out.append(r.message);
    return out;
}

}  // namespace

// Qt Test runs the slots in the order they are declared, and most of them work on the one window
// opened in initTestCase. A slot that changes shared state (content size, Fncts flags, row count,
// label text) therefore puts it back for those that follow. A slot that needs the state before the
// opening builds its own Fraiche instead.
class TestWinMain : public QObject {
    Q_OBJECT

    App* app_ = nullptr;
    // Set in initTestCase from WinMain::instance() and deleted in cleanupTestCase.
    WinMain* w_ = nullptr;

    // The place of a control in content area coordinates. A control inside GroupBoxFichier has a
    // geometry relative to that box, so geometry() could not be compared with the design table;
    // mapTo brings both kinds to one origin. The content area must be an ancestor of c.
    QRect placeDans(const QWidget* c) const {
        return QRect(c->mapTo(w_->contentArea(), QPoint(0, 0)), c->size());
    }
    // Finds a control by object name at any depth. The result is null for a name that belongs to a
    // timer, the thread or the network manager, since these are not widgets.
    QWidget* controle(const QString& nom) const { return w_->findChild<QWidget*>(nom); }
    // Gives the content area W x H (the menu bar, when there is one, comes on top).
    void fixerContenu(int W, int H) {
        // What the window has above its content area, read from the present heights, so the helper
        // works with or without a menu bar.
        const int barre = w_->height() - w_->contentArea()->height();
        w_->resize(W, H + barre);
        // The new size may reach the content area only once events are processed, so the
        // comparison is retried rather than made at once.
        QTRY_COMPARE(w_->contentArea()->size(), QSize(W, H));
    }
    // The width that status text is fitted into, 5 less than the label: 432 - 5 = 427 at the
    // design size, 672 - 5 = 667 when the content is 900 wide.
    int largeurUtile() const { return w_->StaticTextFichier->width() - 5; }

private slots:
    // The order matters: the application is registered and opened first, then its menu bar is set,
    // and the window is asked for last, because it picks up MenuBar while it is being made.
    void initTestCase() {
        app_ = new App;
        app_->registerApp();
        app_->Event_Opening();
        // The window shows the application's menu bar above its content area.
        auto* barre = new QMenuBar;
        barre->addMenu(QStringLiteral("Fichier"));
        app_->MenuBar = barre;
        // The first call makes the window. Later calls return this same object, which
        // membresDansLOrdre checks.
        w_ = WinMain::instance();
        app_->MenuBar = nullptr;  // the windows made by the tests go without
        QVERIFY(QTest::qWaitForWindowExposed(w_));
        // The window has become the parent of the bar, so the bar is destroyed together with it.
        QCOMPARE(barre->parentWidget(), w_);
        QVERIFY(barre->height() > 0);
        QCOMPARE(w_->contentArea()->y(), barre->height());
        // No preferences file yet: the window takes the first-start rectangle.
        QCOMPARE(w_->contentArea()->size(), QSize(700, 640));
    }
    void cleanupTestCase() { delete w_; }
    // Qt Test calls this before each test function and each data row. ecranTropPetit and
    // toucheEchap compare exact numbers of dialogs, beeps and sounds, and so count from here.
    void init() { Plat::resetFakes(); }

    // Compares the creation order of the members with kMembres. findChildren walks depth first, a
    // parent before its children and siblings in the order of the child list, which is why the two
    // controls in the file box come right after GroupBoxFichier in the table.
    void membresDansLOrdre() {
        QStringList attendus;
        for (const Membre& m : kMembres) attendus.append(QString::fromLatin1(m.nom));
        // Ties the table to 43 rows, so that a row added or dropped by accident is noticed before
        // the orders are compared.
        QCOMPARE(attendus.size(), 43);
        QStringList trouves;
        for (QObject* o : w_->contentArea()->findChildren<QObject*>()) {
            // Qt's own inner objects, such as viewports, headers and scroll bars, are skipped
            // because their names are not in the table. A name met a second time is ignored, so
            // its first position counts.
            if (attendus.contains(o->objectName()) && !trouves.contains(o->objectName())) trouves.append(o->objectName());
        }
        QCOMPARE(trouves, attendus);
        for (const Membre& m : kMembres) {
            QObject* o = w_->findChild<QObject*>(QString::fromLatin1(m.nom));
            // The null check comes first, so a member that cannot be found fails with its name
            // instead of crashing. inherits also accepts a class derived from the one named.
            QVERIFY2(o && o->inherits(m.classe), m.nom);
        }
        // Entry 0 of the LabBlockUI collection is the label that carries the plain object name;
        // entry 1 is named LabBlockUI1 (see etiquettesDeBlocage).
        QCOMPARE(w_->LabBlockUI.value(0), controle(QStringLiteral("LabBlockUI")));
        QCOMPARE(WinMain::instance(), w_);
    }

    // Two sources of expected places: the lock rule of placeAttendue, applied to each locked
    // member at three sizes, and a list of literal rectangles.
    void places_data() {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QSize>("contenu");
        QTest::addColumn<QRect>("attendu");
        // The first two sizes change the height alone, down to the minimum and then up; the third
        // changes the width alone. A failing row thus points to one axis.
        const QList<QSize> tailles{{660, 450}, {660, 800}, {900, 600}};
        for (const QSize& s : tailles) {
            for (const Membre& m : kMembres) {
                if (!*m.verrous) continue;  // not drawn, or placed by code
                // The tag carries the member and the size, so one row can be run by itself from
                // the command line.
                QTest::addRow("%s %dx%d", m.nom, s.width(), s.height())
                    << QString::fromLatin1(m.nom) << s << placeAttendue(m, s.width(), s.height());
            }
        }
        // The values the design names for the minimum size and for 900 x 600.
        const QSize mini(660, 450), large(900, 600);
        // A rectangle written out by hand. It does not go through placeAttendue, so an error in
        // that helper cannot hide an error of the window.
        struct Cite {
            const char* nom;
            QSize s;
            QRect r;
        };
        const Cite cites[] = {
            {"TextAreaFich", mini, {20, 133, 620, 51}},        {"PopupTailleTextEdField", mini, {20, 188, 60, 20}},
            {"PopupEncodSrc", mini, {84, 195, 200, 20}},       {"PopupEncodDest", mini, {440, 195, 200, 20}},
            {"ListBoxRechRempl", mini, {234, 225, 406, 173}},  {"PushButtSauvFich", mini, {490, 410, 150, 20}},
            {"StTextModif", mini, {468, 410, 20, 20}},         {"GroupBoxFichier", large, {20, 18, 700, 103}},
            {"PushButtOuvFich", large, {600, 86, 106, 20}},    {"StaticTextFichier", large, {34, 43, 672, 40}},
            {"ProgWheelEnc", large, {752, 22, 16, 16}},        {"CanvasMultiDD", large, {780, 20, 100, 100}},
            {"CanvFocus", large, {870, 0, 30, 20}},            {"PopupEncodDest", large, {680, 345, 200, 20}},
            {"StTextDeVers", large, {289, 345, 386, 20}},      {"ListBoxRechRempl", large, {234, 375, 646, 173}},
            {"TextAreaFich", large, {20, 133, 860, 201}},      {"PushButtSauvFich", large, {730, 560, 150, 20}},
            {"StTextModif", large, {708, 560, 20, 20}},        {"CheckBoxCasseSbl", large, {20, 428, 210, 19}},
        };
        // The word in front keeps these tags apart from the computed rows, which cover the same
        // members and sizes.
        for (const Cite& c : cites)
            QTest::addRow("cité %s %dx%d", c.nom, c.s.width(), c.s.height()) << QString::fromLatin1(c.nom) << c.s << c.r;
    }
    // Hidden members are checked as well: ProgWheelEnc, CheckBoxSpecial and PushButtDebug have
    // locks and must follow the window even while they are not shown.
    void places() {
        QFETCH(QString, nom);
        QFETCH(QSize, contenu);
        QFETCH(QRect, attendu);
        fixerContenu(contenu.width(), contenu.height());
        QCOMPARE(placeDans(controle(nom)), attendu);
        // The first column keeps its 22 pixels although the list itself goes from 406 wide to 406
        // + 240 = 646 at 900 x 600.
        if (nom == QLatin1String("ListBoxRechRempl")) QCOMPARE(w_->ListBoxRechRempl->columnWidth(0), 22);
    }

    // The limits are meant for the content area, 660 x 450 up to 1800 x 32000. They are set on the
    // window, so the height of the menu bar is added to both heights.
    void limitesDeTaille() {
        const int barre = w_->height() - w_->contentArea()->height();
        QCOMPARE(w_->minimumSize(), QSize(660, 450 + barre));
        QCOMPARE(w_->maximumSize(), QSize(1800, 32000 + barre));
        // Smaller than the minimum both ways. Qt holds the window at its minimum size, and the
        // content must come out at exactly 660 x 450.
        w_->resize(500, 300);
        QTRY_COMPARE(w_->contentArea()->size(), QSize(660, 450));
        fixerContenu(660, 600);
    }

    // The minimum height is the tightest case, since the members locked to the bottom have moved
    // up by 150 towards those locked to the top. TextAreaFich absorbs the difference: it ends at y
    // 184 and the row of popups below it begins at 188.
    void aucunChevauchementAuMinimum() {
        fixerContenu(660, 450);
        QList<QWidget*> vus;
        for (const Membre& m : kMembres) {
            QWidget* c = controle(QString::fromLatin1(m.nom));
            // Drops the names that are not widgets (null) and the hidden controls, which may share
            // a place with others.
            if (c && c->isVisible()) vus.append(c);
        }
        for (int i = 0; i < vus.size(); ++i) {
            // Starting at i + 1 compares each pair once and never a control with itself.
            for (int j = i + 1; j < vus.size(); ++j) {
                // Testing one direction is enough, because the table lists a parent before its
                // children and vus keeps that order.
                if (vus[j]->parentWidget() == vus[i]) continue;  // inside the group box
                // QRect::intersects needs a shared pixel, so two controls that merely touch pass.
                QVERIFY2(!placeDans(vus[i]).intersects(placeDans(vus[j])),
                         qPrintable(vus[i]->objectName() + QStringLiteral(" / ") + vus[j]->objectName()));
            }
        }
        fixerContenu(660, 600);
    }

    // Walks the whole focus chain with real Tab key presses, starting at PushButtOuvFich and
    // stopping when the focus is back there.
    void ordreDesTabulations() {
        // Keyboard focus exists only in an active window; without the wait, focusWidget() could be
        // null on the lines below.
        w_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w_));
        // With rows in the rule list, Tab still leaves it for the next control.
        const int lignes = w_->ListBoxRechRempl->rowCount();
        w_->ListBoxRechRempl->setRowCount(lignes + 3);
        w_->PushButtOuvFich->setFocus(Qt::TabFocusReason);
        QStringList ordre{QApplication::focusWidget()->objectName()};
        // The bound ends the walk if the focus sticks in one control or circles without meeting
        // the first. The names collected then differ from the expected list and the comparison
        // fails.
        for (int k = 0; k < 40; ++k) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            const QString nom = QApplication::focusWidget()->objectName();
            if (nom == ordre.first()) break;
            ordre.append(nom);
        }
        // Twenty stops, in an order that is not the creation order: PushButtSauvFich comes second,
        // ahead of the popups. CheckBoxConservTypCre, hidden by the opening, does not take part,
        // nor do CheckBoxSpecial and PushButtDebug, hidden from construction. TextAreaFich has to
        // let Tab through, or the walk would end there.
        const QStringList attendu{
            "PushButtOuvFich",  "PushButtSauvFich",     "PopupEncodSrc",        "PopupEncodDest",  "CheckBoxRechRempl",
            "PushButtAdd",      "PushButtSupp",         "ListBoxRechRempl",     "TextAreaFich",    "PopupTailleTextEdField",
            "PopupTailleTextListe", "PopupEoF",         "CheckBoxConservDates", "PushButtCheck",   "PushButtInvCol",
            "TextFieldTxtEoF",  "TextFieldTxtTab",      "CanvFocus",            "PopupNoRegl",     "CheckBoxCasseSbl"};
        QCOMPARE(ordre, attendu);
        w_->ListBoxRechRempl->setRowCount(lignes);
    }

    void etatApresConstruction() {
        // Set before the window is made, so the colour checks further down show that a dark
        // desktop does not change the colours of the design.
        Plat::setFakeDarkMode(true);
        Fraiche f;
        // The batch flag is already up after construction; etatApresOuverture finds it down again.
        QVERIFY(f.EncodEnCours);
        // Each list starts with eight empty entries, as many as PopupNoRegl has numbers.
        for (const QStringList* t : {&f.TabListRech, &f.TabListRepl, &f.TabListDrap}) QCOMPARE(*t, QStringList(8));
        QVERIFY(f.FinDeLigne.isEmpty() && f.FichsDD.isEmpty() && f.TampAlerte.isEmpty());
        QVERIFY(f.ThLBoxDrap.isEmpty() && f.ThLBoxRech.isEmpty() && f.ThLBoxRepl.isEmpty());
        QVERIFY(f.FichActuel.isEmpty() && f.DerDossSauv.isEmpty() && f.TextAreaFichFont.isEmpty());

        // All the lines of a popup, so that a surplus line is caught as well as a wrong one.
        const auto lignes = [](QComboBox* p) {
            QStringList out;
            for (int i = 0; i < p->count(); ++i) out.append(p->itemText(i));
            return out;
        };
        QCOMPARE(lignes(f.PopupEncodSrc), QStringList{"MacRoman"});
        QCOMPARE(lignes(f.PopupEncodDest), QStringList{"ISO Latin1"});
        // ecranTropPetit looks for this line again to tell that the opening stopped before it
        // reached the popup.
        QCOMPARE(lignes(f.PopupEoF), QStringList{"EndOfLine Mac Unix Win"});
        QCOMPARE(lignes(f.PopupTailleTextEdField), QStringList({"9", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19"}));
        QCOMPARE(lignes(f.PopupTailleTextListe), QStringList({"9", "10", "11", "12", "13", "14", "15", "16"}));
        QCOMPARE(lignes(f.PopupNoRegl), QStringList({"1", "2", "3", "4", "5", "6", "7", "8"}));
        // "11" stands at index 2 in both size popups. The text size tests go back to it with
        // setCurrentIndex(2), so a line put in front of it would change what they do.
        QCOMPARE(f.PopupTailleTextEdField->currentText(), QStringLiteral("11"));
        QCOMPARE(f.PopupTailleTextListe->currentText(), QStringLiteral("11"));
        QCOMPARE(f.PopupNoRegl->currentText(), QStringLiteral("1"));
        QCOMPARE(f.StTextModif->text(), QStringLiteral("?"));
        // This window is never shown, so isVisible() would be false for each control. isHidden()
        // tells whether the control itself was hidden.
        QVERIFY(f.CheckBoxConservTypCre->isChecked() && !f.CheckBoxConservTypCre->isHidden());
        QCOMPARE(f.ListBoxRechRempl->rowCount(), 0);
        QCOMPARE(f.ListBoxRechRempl->columnCount(), 3);
        QVERIFY(!f.ListBoxRechRempl->isEnabled());
        for (QWidget* c : {static_cast<QWidget*>(f.ProgWheelEnc), static_cast<QWidget*>(f.CanvDrag),
                           static_cast<QWidget*>(f.CheckBoxSpecial), static_cast<QWidget*>(f.PushButtDebug)})
            QVERIFY2(c->isHidden(), qPrintable(c->objectName()));
        QVERIFY(!f.CanvDrag->isEnabled());
        for (QTimer* t : {f.TimerFinEncod, f.TimerDebug, f.TimerVerMaJ, f.TimerListBox, f.TimerQuit}) QVERIFY(!t->isActive());
        QCOMPARE(f.TimerFinEncod->interval(), 10);
        QCOMPARE(f.TimerQuit->interval(), 10);
        QCOMPARE(f.TimerDebug->interval(), 1);

        // Fonts and colours of the design, the same whatever the desktop's appearance.
        QCOMPARE(f.StaticTextFichier->font().pointSize(), 12);
        QCOMPARE(f.ListBoxRechRempl->font().pointSize(), 11);
        QCOMPARE(f.TextAreaFich->font().pointSize(), 11);
        // Plain text format keeps a file path as it is, even when it contains something that looks
        // like markup.
        for (QLabel* l : {f.StaticTextFichier, f.StTextDeVers, f.StTextConvEoF, f.StTextTxtEoF, f.StTextTxtTab,
                          f.StTextTxtRegl, f.StTextModif}) {
            QCOMPARE(l->palette().color(QPalette::WindowText), QColor(Qt::black));
            QCOMPARE(l->textFormat(), Qt::PlainText);
        }
        for (QWidget* c : {static_cast<QWidget*>(f.TextAreaFich), static_cast<QWidget*>(f.TextFieldTxtEoF),
                           static_cast<QWidget*>(f.TextFieldTxtTab)}) {
            // The fixed colours belong to the two enabled groups. Inactive counts too: otherwise
            // the fields would change their look when the window loses the focus.
            for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
                QCOMPARE(c->palette().color(g, QPalette::Base), QColor(Qt::white));
                QCOMPARE(c->palette().color(g, QPalette::Text), QColor(Qt::black));
            }
            // Disabled, the fields look it: the style's colours, as on a field left as it is.
            const QPalette style = QApplication::palette(c);
            QCOMPARE(c->palette().color(QPalette::Disabled, QPalette::Text), style.color(QPalette::Disabled, QPalette::Text));
            QCOMPARE(c->palette().color(QPalette::Disabled, QPalette::Base), style.color(QPalette::Disabled, QPalette::Base));
            // Makes the two checks above meaningful: if the style drew disabled text in black, the
            // fixed black could not be told from the style's own colour.
            QVERIFY(style.color(QPalette::Disabled, QPalette::Text) != QColor(Qt::black));
        }
        QCOMPARE(f.LabBlockUI.value(0)->palette().color(QPalette::WindowText), QColor(Qt::red));
        // The two numbers go together: 52 arrows with three characters between neighbours come to
        // 52 + 51 x 3 = 205. The arrow is a single UTF-16 unit, so size() counts it once.
        QCOMPARE(f.StTextDeVers->text().size(), 205);
        QCOMPARE(f.StTextDeVers->text().count(QStringLiteral("⇢")), 52);
    }

    // The caption and help tag of the controls right after construction. An empty bulle means that
    // the control must have no help tag, and an empty texte that it shows no text.
    void textesDeCreation_data() {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("bulle");
        using namespace Localisation;
        QTest::newRow("GroupBoxFichier") << "GroupBoxFichier" << GrBoxFichier() << GrBoxFich_HT();
        QTest::newRow("PushButtOuvFich") << "PushButtOuvFich" << Menu_FichOuvr() << QString();
        QTest::newRow("PushButtSauvFich") << "PushButtSauvFich" << Btn_EnregSs() << QString();
        QTest::newRow("CheckBoxRechRempl") << "CheckBoxRechRempl" << ChBoxRechRempl() << QString();
        QTest::newRow("PushButtAdd") << "PushButtAdd" << "+" << QString();
        QTest::newRow("PushButtSupp") << "PushButtSupp" << "-" << QString();
        QTest::newRow("PushButtCheck") << "PushButtCheck" << "✓" << Btn_Check_HT();
        QTest::newRow("PushButtInvCol") << "PushButtInvCol" << "⇄" << Btn_InvCol_HT();
        QTest::newRow("PopupTailleTextEdField") << "PopupTailleTextEdField" << "11" << PopupTtEdF_HT();
        QTest::newRow("PopupTailleTextListe") << "PopupTailleTextListe" << "11" << PopupTtList_HT();
        QTest::newRow("PopupEoF") << "PopupEoF" << "EndOfLine Mac Unix Win" << PopupEoF_HT();
        QTest::newRow("PopupEncodSrc") << "PopupEncodSrc" << "MacRoman" << QString();
        QTest::newRow("CheckBoxConservTypCre") << "CheckBoxConservTypCre" << ChBoxConservTypCre() << ChBoxConservTypCre_HT();
        QTest::newRow("CanvasMultiDD") << "CanvasMultiDD" << QString() << QString();
        QTest::newRow("StTextConvEoF") << "StTextConvEoF" << StTxt_ConvFinLigne() << QString();
        QTest::newRow("CheckBoxConservDates") << "CheckBoxConservDates" << ChBoxConservDates() << ChBoxConservDates_HT();
        QTest::newRow("CanvPtitRond") << "CanvPtitRond" << QString() << PtitRond_HT();
        QTest::newRow("CheckBoxSpecial") << "CheckBoxSpecial" << "ChBoxSpecial" << QString();
        QTest::newRow("StTextTxtEoF") << "StTextTxtEoF" << StTxt_TxtEoF() << StTxt_TxtEoFTab_HT();
        QTest::newRow("StTextTxtTab") << "StTextTxtTab" << StTxt_TxtTab() << StTxt_TxtEoFTab_HT();
        QTest::newRow("PushButtDebug") << "PushButtDebug" << "Debug Butt" << QString();
        QTest::newRow("PopupNoRegl") << "PopupNoRegl" << "1" << PopupNoRegl_HT();
        QTest::newRow("StTextTxtRegl") << "StTextTxtRegl" << StTxt_TxtRegl() << QString();
        QTest::newRow("CheckBoxCasseSbl") << "CheckBoxCasseSbl" << ChBoxCasseSbl() << QString();
        QTest::newRow("StTextModif") << "StTextModif" << "?" << StTxt_Modif_HT();
    }
    void textesDeCreation() {
        QFETCH(QString, nom);
        QFETCH(QString, texte);
        QFETCH(QString, bulle);
        // A new window for each row: the shared one has been through its opening, which may change
        // texts.
        Fraiche f;
        QWidget* c = f.findChild<QWidget*>(nom);
        QVERIFY(c);
        QString vu;
        // Reads the visible text in the way proper to each kind of control; push buttons and check
        // boxes share QAbstractButton. A Canvas matches none of the casts and leaves vu empty,
        // which is what its rows expect.
        if (auto* g = qobject_cast<QGroupBox*>(c)) vu = g->title();
        else if (auto* b = qobject_cast<QAbstractButton*>(c)) vu = b->text();
        else if (auto* l = qobject_cast<QLabel*>(c)) vu = l->text();
        else if (auto* p = qobject_cast<QComboBox*>(c)) vu = p->currentText();
        QCOMPARE(vu, texte);
        QCOMPARE(c->toolTip(), bulle);
    }

    // Looks at the shared window, so it also relies on the earlier slots having left the flags and
    // the status text as the opening set them.
    void etatApresOuverture() {
        QVERIFY(Fncts::AinitProg);
        QVERIFY(Fncts::DrapMenu);
        QVERIFY(!w_->EncodEnCours);
        QVERIFY(!app_->DrapOkQuit);
        QVERIFY(!w_->TimerQuit->isActive());
        QCOMPARE(w_->StaticTextFichier->text(), Localisation::Txt_Attente());
        QCOMPARE(w_->StaticTextFichier->font().pointSize(), 12);
        // The reverse of the state after construction, where this box is checked and not hidden.
        QVERIFY(!w_->CheckBoxConservTypCre->isChecked() && w_->CheckBoxConservTypCre->isHidden());
        QCOMPARE(w_->TextAreaFichFont, w_->TextAreaFich->font().family());
        QVERIFY(w_->GroupBoxFichier->acceptDrops());
        QVERIFY(w_->CanvasMultiDD->acceptDrops());
        QVERIFY(Fncts::AlertVerAjour);  // no check is due without a stored start
    }

    // The row height that the opening sets from the list's design text size, before any
    // preference: Round(1.5 x 11).
    void hauteurDeLigneALOuverture() {
        Fraiche f;
        f.show();
        f.Event_Opening();
        // qRound takes the half upwards, so the expected height is 17, the same as for size 11 in
        // tailleDuTexteDeLaListe.
        QCOMPARE(f.ListBoxRechRempl->verticalHeader()->defaultSectionSize(), qRound(16.5));
        // The header allows no section below its minimum size, so a minimum above 17 would defeat
        // the row height just set.
        QVERIFY(f.ListBoxRechRempl->verticalHeader()->minimumSectionSize() <= qRound(16.5));
        // Another window has just gone through its opening, so the enabling is worked out again
        // for the slots that follow.
        app_->EnableMenuBoutons();
    }

    // The smallest accepted screen is 720 x 510. The first two rows miss it by one pixel in a
    // single dimension, the last one meets it exactly.
    void ecranTropPetit_data() {
        QTest::addColumn<QSize>("ecran");
        QTest::addColumn<bool>("arret");
        QTest::newRow("719 x 1080") << QSize(719, 1080) << true;
        QTest::newRow("1920 x 509") << QSize(1920, 509) << true;
        QTest::newRow("720 x 510") << QSize(720, 510) << false;
    }
    void ecranTropPetit() {
        QFETCH(QSize, ecran);
        QFETCH(bool, arret);
        Plat::setFakeScreenSize(ecran);
        {
            // The inner block destroys this window before the shared flags are put back below.
            Fraiche f;
            f.Event_Opening();
            if (arret) {
                const QList<Plat::DialogRecord> d = Plat::dialogRecords();
                QCOMPARE(d.size(), 1);
                QCOMPARE(d[0].message, QStringLiteral("Error ! Please contact the authors.\n \nThe screen size is too small."));
                // Three captions are recorded whatever the number of buttons in use; the two
                // unused ones are empty.
                QCOMPARE(d[0].buttons, QStringList({Localisation::Btn_Quit(), QString(), QString()}));
                QCOMPARE(d[0].icon, 3);
                QCOMPARE(Plat::beepCount(), 1);
                QCOMPARE(f.StaticTextFichier->text(), Localisation::Txt_Attente());
                QVERIFY(app_->DrapOkQuit);
                // The stop does not quit on the spot: it raises DrapOkQuit and starts a one-shot
                // timer, so Event_Opening returns normally and the test can look at the result.
                QVERIFY(f.TimerQuit->isActive() && f.TimerQuit->isSingleShot());
                QVERIFY(!f.isVisible());
                // Nothing of the opening ran beyond the stop.
                QCOMPARE(f.PopupEoF->itemText(0), QStringLiteral("EndOfLine Mac Unix Win"));
                // Stopped here so that it cannot fire later in the test run.
                f.TimerQuit->stop();
            } else {
                QVERIFY(dialogues().isEmpty());
                QVERIFY(!app_->DrapOkQuit);
                QVERIFY(!f.TimerQuit->isActive());
                QVERIFY(f.isVisible());
            }
        }
        // The flags come before the call, because EnableMenuBoutons derives the state of the
        // controls from them.
        app_->DrapOkQuit = false;
        Fncts::DrapMenu = true;
        app_->EnableMenuBoutons();
    }

    // The window was already activated when it was first shown. A further activation must not add
    // a blocking label to the two that exist, nor raise a dialog.
    void activation() {
        w_->Event_Activated();
        QCOMPARE(w_->LabBlockUI.size(), 2);
        QVERIFY(dialogues().isEmpty());
    }

    // Escape asks for an urgent stop while a batch runs (EncodEnCours), and it does so once:
    // ArretUrg itself tells that the request was made.
    void toucheEchap() {
        Fncts::ArretUrg = false;
        QVERIFY(w_->Event_KeyDown(QStringLiteral("a")));
        QTest::keyClick(w_, Qt::Key_Escape);  // no batch: nothing
        QVERIFY(!Fncts::ArretUrg);
        w_->EncodEnCours = true;
        QTest::keyClick(w_, Qt::Key_Escape);
        QVERIFY(Fncts::ArretUrg);
        QTest::keyClick(w_, Qt::Key_Escape);  // already requested: no second sound
        const QList<Plat::SoundRecord> sons = Plat::soundRecords();
        QCOMPARE(sons.size(), 1);
        QVERIFY(sons[0].resource.contains(QStringLiteral("Zoum")));
        // Both flags are shared with the later slots. A batch flag left up would change the
        // enabling that they check.
        w_->EncodEnCours = false;
        Fncts::ArretUrg = false;
    }

    // The first three columns are the flags that EnableMenuBoutons reads, the next two the save
    // button as it was before, the rest the expected result. In these rows the other controls
    // follow idle alone, while the list is also enabled when a cell is being edited without a
    // batch.
    void activationDesControles_data() {
        QTest::addColumn<bool>("idle");
        QTest::addColumn<bool>("lot");
        QTest::addColumn<bool>("cellule");
        QTest::addColumn<bool>("sauvAvant");     // the save button's state before the call
        QTest::addColumn<QString>("legendeAvant");
        QTest::addColumn<bool>("autres");        // the other controls of the table
        QTest::addColumn<bool>("liste");
        QTest::addColumn<bool>("sauv");
        QTest::addColumn<QString>("legende");
        const QString enreg = Localisation::Btn_EnregSs(), arret = Localisation::Btn_Arreter();
        QTest::newRow("au repos") << true << false << false << false << enreg << true << true << true << enreg;
        // The list must stay enabled here, or the cell being edited would lose its editor. Saving
        // is off until the edit ends.
        QTest::newRow("cellule en édition") << false << false << true << true << enreg << false << true << false << enreg;
        // During a batch the save button turns into the stop button: it keeps its enabled state
        // and takes the other caption.
        QTest::newRow("lot lancé du repos") << false << true << false << true << enreg << false << false << true << arret;
        // The counterpart of the row above: a batch changes the caption but does not switch on a
        // button that was off.
        QTest::newRow("lot, bouton éteint") << false << true << false << false << enreg << false << false << false << arret;
        // At rest the button gets its save caption back, whatever it showed before.
        QTest::newRow("fin du lot") << true << false << false << true << arret << true << true << true << enreg;
        // idle wins over the cell flag: the result is the same as at rest.
        QTest::newRow("repos et cellule") << true << false << true << true << enreg << true << true << true << enreg;
        QTest::newRow("occupé, ni lot ni cellule") << false << false << false << true << enreg << false << false << false << enreg;
    }
    void activationDesControles() {
        QFETCH(bool, idle);
        QFETCH(bool, lot);
        QFETCH(bool, cellule);
        QFETCH(bool, sauvAvant);
        QFETCH(QString, legendeAvant);
        QFETCH(bool, autres);
        QFETCH(bool, liste);
        QFETCH(bool, sauv);
        QFETCH(QString, legende);
        // Set before the call because a batch leaves this state as it finds it; without it the
        // result would depend on the previous row.
        w_->PushButtSauvFich->setEnabled(sauvAvant);
        w_->PushButtSauvFich->setText(legendeAvant);
        Fncts::DrapMenu = idle;
        w_->EncodEnCours = lot;
        app_->DrapListRRFoc = cellule;
        app_->EnableMenuBoutons();
        const QList<QWidget*> table{w_->PushButtOuvFich,  w_->CheckBoxConservTypCre, w_->CheckBoxConservDates,
                                    w_->TextFieldTxtEoF,  w_->TextFieldTxtTab,       w_->PopupEoF,
                                    w_->CheckBoxCasseSbl, w_->PopupEncodSrc,         w_->PopupEncodDest,
                                    w_->CheckBoxRechRempl, w_->PushButtAdd,          w_->PushButtSupp,
                                    w_->PushButtCheck,    w_->PushButtInvCol,        w_->PopupNoRegl,
                                    w_->CheckBoxSpecial};
        // isEnabled() does not depend on visibility, so CheckBoxConservTypCre and CheckBoxSpecial
        // can be checked although they are hidden.
        for (QWidget* c : table) QVERIFY2(c->isEnabled() == autres, qPrintable(c->objectName()));
        QCOMPARE(w_->ListBoxRechRempl->isEnabled(), liste);
        QCOMPARE(w_->PushButtSauvFich->isEnabled(), sauv);
        QCOMPARE(w_->PushButtSauvFich->text(), legende);
        // Left alone in every state: the preview, its text sizes, the drop zones.
        for (QWidget* c : {static_cast<QWidget*>(w_->TextAreaFich), static_cast<QWidget*>(w_->PopupTailleTextEdField),
                           static_cast<QWidget*>(w_->PopupTailleTextListe), static_cast<QWidget*>(w_->CanvasMultiDD)})
            QVERIFY(c->isEnabled());

        // Back to the idle state, applied to the controls by the call, before the next row or
        // slot.
        Fncts::DrapMenu = true;
        w_->EncodEnCours = false;
        app_->DrapListRRFoc = false;
        app_->EnableMenuBoutons();
    }

    // Text up to two usable widths long at size 12 stays at 12, on one line (0.5) or two (1.6).
    // Longer text drops to size 9 (3.5 and 3.0). The three content widths give usable label widths
    // of 427, 667 and 1167.
    void etiquetteDeStatut_data() {
        QTest::addColumn<int>("largeurContenu");
        QTest::addColumn<double>("facteur");  // the text's width at size 12, in usable widths
        QTest::addColumn<QString>("motif");   // repeated to make the text
        QTest::addColumn<int>("taille");
        for (int W : {660, 900, 1400}) {
            QTest::addRow("court %d", W) << W << 0.5 << QStringLiteral("/Documents") << 12;
            QTest::addRow("deux lignes %d", W) << W << 1.6 << QStringLiteral("/Documents/Été") << 12;
            QTest::addRow("long %d", W) << W << 3.5 << QStringLiteral("/Dossier partagé") << 9;
        }
        // Characters beyond 16 bits count as one character and are never split.
        QTest::addRow("hors du plan de base") << 660 << 3.0 << QStringLiteral("/𝄞𝔸𝕏") << 9;
    }
    void etiquetteDeStatut() {
        QFETCH(int, largeurContenu);
        QFETCH(double, facteur);
        QFETCH(QString, motif);
        QFETCH(int, taille);
        fixerContenu(largeurContenu, 600);
        const qreal W = largeurUtile();
        // Always measured at size 12, because the label may still be at 9 from an earlier row.
        QFont f12 = w_->StaticTextFichier->font();
        f12.setPointSize(12);
        // The pattern is repeated until the text is just wider than facteur usable widths.
        // Building it from measured widths makes the case hold whatever font the machine has.
        QString texte;
        while (QFontMetricsF(f12, w_->StaticTextFichier).horizontalAdvance(texte) <= facteur * W) texte += motif;

        w_->StTextEcrire(texte);
        QCOMPARE(w_->StaticTextFichier->font().pointSize(), taille);
        // Metrics of the font that the call has chosen, since the line widths below are those of
        // the final size.
        const QFontMetricsF fm(w_->StaticTextFichier->font(), w_->StaticTextFichier);
        const QStringList lignes = w_->StaticTextFichier->text().split(QLatin1Char('\n'));
        // Line breaks are the only thing the fitting may add: the lines put end to end must give
        // the text back unchanged.
        QCOMPARE(lignes.join(QString()), texte);
        // RetPath holds the same lines as the label, with CR LF between them instead of LF.
        QCOMPARE(w_->RetPath, lignes.join(QStringLiteral("\r\n")));
        if (facteur > 1) QVERIFY(lignes.size() >= 2);
        else QCOMPARE(lignes.size(), 1);
        for (int i = 0; i < lignes.size(); ++i) {
            // A surrogate pair cut at a line end would leave half a character on each side, and
            // the line would no longer be valid UTF-16.
            QVERIFY(lignes[i].isValidUtf16());
            QVERIFY2(fm.horizontalAdvance(lignes[i]) <= W, qPrintable(lignes[i]));
            // Each line holds as much as fits: one character more would be too wide.
            if (i + 1 < lignes.size()) {
                const QString& l = lignes[i + 1];
                // The first whole character of the next line: two units when it begins with a high
                // surrogate, otherwise one.
                const QString suivant = l.left(l.at(0).isHighSurrogate() ? 2 : 1);
                QVERIFY(fm.horizontalAdvance(lignes[i] + suivant) > W);
            }
        }
        fixerContenu(660, 600);
    }

    // With 660 wide content the usable width is 427, so the text is a little over 2.5 x 427 = 1067
    // at size 12: too long for two lines, hence size 9. With 1400 the usable width is 1167, enough
    // for the same text at 12 on fewer lines.
    void etiquetteRecoupeeApresAgrandissement() {
        fixerContenu(660, 600);
        QString texte;
        QFont f12 = w_->StaticTextFichier->font();
        f12.setPointSize(12);
        while (QFontMetricsF(f12, w_->StaticTextFichier).horizontalAdvance(texte) <= 2.5 * largeurUtile())
            texte += QStringLiteral("/chemin");
        w_->StTextEcrire(texte);
        QCOMPARE(w_->StaticTextFichier->font().pointSize(), 9);
        const int avant = int(w_->StaticTextFichier->text().count(QLatin1Char('\n')));
        // The resize itself fits the same text again, back to size 12 when it fits two lines.
        fixerContenu(1400, 600);
        QCOMPARE(w_->StaticTextFichier->font().pointSize(), 12);
        // The text fitted again is the original one, with the old line breaks taken out first and
        // not carried into the new lines.
        QCOMPARE(QString(w_->RetPath).remove(QStringLiteral("\r\n")), texte);
        QVERIFY(w_->StaticTextFichier->text().count(QLatin1Char('\n')) < avant);
        fixerContenu(660, 600);
        w_->StTextEcrire(Localisation::Txt_Attente());
    }

    // An ampersand in a file name must be shown as it is and not be taken for a keyboard shortcut
    // mark.
    void etiquetteEtEsperluette() {
        w_->StTextEcrire(QStringLiteral("/tmp/Dupont & Fils.txt"));
        QCOMPARE(w_->StaticTextFichier->text(), QStringLiteral("/tmp/Dupont & Fils.txt"));
        QCOMPARE(w_->RetPath, QStringLiteral("/tmp/Dupont & Fils.txt"));
        // QLabel treats & as a shortcut mark when it has a buddy, so the label must not have one.
        QVERIFY(w_->StaticTextFichier->buddy() == nullptr);
        // The reverse direction: a doubled ampersand becomes a single one and the CR LF breaks are
        // removed, so a text of two lines comes back as one.
        QCOMPARE(w_->StTextLire(QStringLiteral("a&&b\r\nc")), QStringLiteral("a&bc"));
        w_->StTextEcrire(Localisation::Txt_Attente());
    }

    // An empty text before any other one: there is nothing to measure or cut, and the label must
    // keep size 12 without raising a dialog.
    void etiquetteVideAvantToutTexte() {
        Fraiche f;
        f.StTextEcrire(QString());
        QCOMPARE(f.StaticTextFichier->text(), QString());
        QCOMPARE(f.StaticTextFichier->font().pointSize(), 12);
        QVERIFY(dialogues().isEmpty());
    }

    // Hides the help tags of all controls, then brings them back from the texts that the window
    // has kept in MemRctCtrlNomHlpTgTxt.
    void bullesMasqueesEtRendues() {
        const QList<QWidget*> ctrls = Fncts::Controles(w_);
        // Two entries for each control. The first blocking label is entered with its index,
        // LabBlockUI0, although its object name has none.
        QCOMPARE(w_->MemRctCtrlNomHlpTgTxt.size(), 2 * ctrls.size());
        QVERIFY(w_->MemRctCtrlNomHlpTgTxt.contains(QStringLiteral("LabBlockUI0")));
        Fncts::AffHelpTag = false;
        w_->AffMasqHelpTag(QString(), QString());
        for (QWidget* c : ctrls) QVERIFY2(c->toolTip().isEmpty(), qPrintable(c->objectName()));
        Fncts::AffHelpTag = true;
        w_->AffMasqHelpTag(QString(), QString());
        QCOMPARE(w_->GroupBoxFichier->toolTip(), Localisation::GrBoxFich_HT());
        QCOMPARE(w_->StTextTxtEoF->toolTip(), Localisation::StTxt_TxtEoFTab_HT());
        QCOMPARE(w_->StTextTxtTab->toolTip(), Localisation::StTxt_TxtEoFTab_HT());
        QCOMPARE(w_->StTextModif->toolTip(), Localisation::StTxt_Modif_HT());
        QCOMPARE(w_->PopupNoRegl->toolTip(), Localisation::PopupNoRegl_HT());
        // Controls that had no help tag must come back without one, and not with the text of a
        // neighbour in the list.
        for (QWidget* c : {static_cast<QWidget*>(w_->CanvasMultiDD), static_cast<QWidget*>(w_->PushButtAdd),
                           static_cast<QWidget*>(w_->PushButtSupp), static_cast<QWidget*>(w_->PopupEncodSrc),
                           static_cast<QWidget*>(w_->PopupEncodDest)})
            QVERIFY(c->toolTip().isEmpty());
    }

    // The QRect merely carries four arguments, which is why it can hold -1. A width or a height of
    // -1 puts the veil away; zero sizes and negative corners are ordinary places and show it.
    void surbrillanceDeDepot_data() {
        QTest::addColumn<QRect>("demande");  // left, top, width, height given
        QTest::addColumn<bool>("montree");
        QTest::newRow("sur la boîte") << QRect(20, 18, 460, 103) << true;
        QTest::newRow("largeur -1") << QRect(20, 18, -1, 103) << false;
        QTest::newRow("hauteur -1") << QRect(20, 18, 460, -1) << false;
        QTest::newRow("rangée") << QRect(0, 0, -1, -1) << false;
        QTest::newRow("vide") << QRect(0, 0, 0, 0) << true;
        QTest::newRow("coin négatif") << QRect(-5, -7, 10, 10) << true;
    }
    void surbrillanceDeDepot() {
        QFETCH(QRect, demande);
        QFETCH(bool, montree);
        w_->AffCanvDrag(demande.x(), demande.y(), demande.width(), demande.height());
        QCOMPARE(w_->CanvDrag->isVisible(), montree);
        if (montree) {
            QCOMPARE(w_->CanvDrag->geometry(), demande);
        } else {
            // Put away, the veil rests 60 left of the save button at 20 x 20: 490 - 60 = 430 and y
            // 560 at the design size, the place it has in kMembres.
            const QRect b = w_->PushButtSauvFich->geometry();
            QCOMPARE(w_->CanvDrag->geometry(), QRect(b.x() - 60, b.y(), 20, 20));
        }
        w_->AffCanvDrag(0, 0, -1, -1);
    }

    void surbrillanceLaissePasserSourisEtGlisser() {
        w_->AffCanvDrag(w_->GroupBoxFichier->x(), w_->GroupBoxFichier->y(), w_->GroupBoxFichier->width(),
                        w_->GroupBoxFichier->height());
        QVERIFY(w_->CanvDrag->isVisible());
        // Drawn black at 30 % opacity over the whole box, its corners rounded off.
        QImage veil(w_->CanvDrag->size(), QImage::Format_ARGB32);
        veil.fill(Qt::transparent);
        {
            QPainter g(&veil);
            w_->CanvDrag_Paint(g);
        }
        const QColor mid = veil.pixelColor(veil.width() / 2, veil.height() / 2);
        // The mask drops the alpha byte, so this compares the colour alone.
        QCOMPARE(mid.rgb() & 0xffffff, 0u);
        // 30 % of 255 is 76.5; the margin of 2 allows for rounding in the painting.
        QVERIFY(qAbs(mid.alpha() - 77) <= 2);
        QCOMPARE(veil.pixelColor(0, 0).alpha(), 0);
        QVERIFY(w_->CanvDrag->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(!w_->CanvDrag->acceptDrops());
        // The widget that a pointer (and so a drag) over the box reaches is the box, not the veil.
        const QPoint milieu = w_->GroupBoxFichier->geometry().center() + QPoint(-100, 0);
        QWidget* sous = w_->contentArea()->childAt(milieu);
        QVERIFY(sous == w_->GroupBoxFichier || sous->parentWidget() == w_->GroupBoxFichier);
        // After the window grew, the veil rests beside the save button's new place.
        fixerContenu(900, 700);
        w_->AffCanvDrag(0, 0, -1, -1);
        // The save button has moved with the window: x 490 + 240 = 730 and y 560 + 100 = 660. The
        // resting place is worked out from there and not from the design.
        QCOMPARE(w_->CanvDrag->geometry(), QRect(730 - 60, 660, 20, 20));
        QVERIFY(!w_->CanvDrag->isVisible());
        fixerContenu(660, 600);
    }

    // A drag of files over the file box veils it until it leaves; other drags are not taken.
    // The window opened with text types only: a drag with no file of those types is refused.
    void glisserSurLaBoiteFichier_data() {
        // The list decides the kind of drag: with file names the data carries URLs, and an empty
        // list makes it carry plain text.
        QTest::addColumn<QStringList>("fichiers");  // empty: a drag of text, not of files
        QTest::addColumn<bool>("pris");
        QTest::newRow("un fichier texte") << QStringList{"/tmp/a.txt"} << true;
        QTest::newRow("casse de l'extension") << QStringList{"/tmp/A.TXT"} << true;
        // One file of an accepted type is enough for the whole drag to be taken.
        QTest::newRow("un texte parmi d'autres") << QStringList{"/tmp/a.pdf", "/tmp/b.csv"} << true;
        QTest::newRow("aucun fichier texte") << QStringList{"/tmp/a.pdf", "/tmp/dossier"} << false;
        QTest::newRow("du texte") << QStringList() << false;
    }
    void glisserSurLaBoiteFichier() {
        QFETCH(QStringList, fichiers);
        QFETCH(bool, pris);
        QMimeData donnees;
        QList<QUrl> urls;
        for (const QString& f : fichiers) urls << QUrl::fromLocalFile(f);
        if (!fichiers.isEmpty()) donnees.setUrls(urls);
        else donnees.setText(QStringLiteral("a.txt"));
        const bool fichiersTxt = pris;
        // The event is handed straight to the box, so no real drag by the window system is needed.
        // The QMimeData must outlive it, as the event keeps a pointer to it.
        QDragEnterEvent entree(QPoint(30, 30), Qt::CopyAction, &donnees, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w_->GroupBoxFichier, &entree);
        QCOMPARE(entree.isAccepted(), fichiersTxt);
        QCOMPARE(w_->CanvDrag->isVisible(), fichiersTxt);
        if (fichiersTxt) QCOMPARE(w_->CanvDrag->geometry(), w_->GroupBoxFichier->geometry());
        // Sent after a refused drag as well: the veil has to be hidden at the end in both cases.
        QDragLeaveEvent sortie;
        QApplication::sendEvent(w_->GroupBoxFichier, &sortie);
        QVERIFY(!w_->CanvDrag->isVisible());
    }

    // The heights are 1.5 times the size, rounded with halves upwards: 13.5 gives 14, 15 stays,
    // 16.5 gives 17 and 24 stays.
    void tailleDuTexteDeLaListe_data() {
        QTest::addColumn<QString>("choix");
        QTest::addColumn<int>("hauteur");
        QTest::newRow("9") << "9" << 14;
        QTest::newRow("10") << "10" << 15;
        QTest::newRow("11") << "11" << 17;
        QTest::newRow("16") << "16" << 24;
    }
    void tailleDuTexteDeLaListe() {
        QFETCH(QString, choix);
        QFETCH(int, hauteur);
        QTableWidget* const t = w_->ListBoxRechRempl;
        const bool occupe = w_->EncodEnCours;
        w_->EncodEnCours = true;  // rows put in by the test are no user edit
        const int avant = t->rowCount();
        t->setRowCount(avant + 100);
        // Starts from size 11, the base of the scroll position expected below.
        w_->PopupTailleTextListe->setCurrentIndex(2);
        // The scroll bar takes its new range only when the table has been laid out again, and a
        // value set before that would be cut to the old range.
        QTRY_VERIFY(t->verticalScrollBar()->maximum() > 10);
        t->verticalScrollBar()->setValue(10);
        w_->PopupTailleTextListe->setCurrentText(choix);
        QCOMPARE(t->font().pointSize(), choix.toInt());
        QCOMPARE(t->verticalHeader()->defaultSectionSize(), hauteur);
        // A row that existed before the change must follow too, not just the default for new rows.
        QCOMPARE(t->rowHeight(avant + 50), hauteur);
        // The position is scaled with the size: from 10, size 9 gives 8.18, so 8, and size 16
        // gives 14.55, so 15.
        QCOMPARE(t->verticalScrollBar()->value(), qRound(10.0 * choix.toInt() / 11));
        // The size already shown changes nothing.
        const int position = t->verticalScrollBar()->value();
        // Called directly because the popup sends no change signal when its choice stays the same.
        w_->PopupTailleTextListe_SelectionChanged();
        QCOMPARE(t->font().pointSize(), choix.toInt());
        QCOMPARE(t->verticalHeader()->defaultSectionSize(), hauteur);
        QCOMPARE(t->verticalScrollBar()->value(), position);

        w_->PopupTailleTextListe->setCurrentIndex(2);
        // The rows go while EncodEnCours is still up, for the same reason as when they were put
        // in; the flag is given back last.
        t->setRowCount(avant);
        w_->EncodEnCours = occupe;
    }

    void tailleDuTexteDeLApercu() {
        QPlainTextEdit* const a = w_->TextAreaFich;
        QStringList lignes;
        for (int i = 0; i < 400; ++i) lignes.append(QStringLiteral("ligne %1").arg(i));
        a->setPlainText(lignes.join(QLatin1Char('\n')));
        QTextCursor c = a->textCursor();
        // Each line "ligne 0" to "ligne 9" takes 8 positions with its break, so a selection from 5
        // to 12 crosses from the first line into the second.
        c.setPosition(5);
        c.setPosition(12, QTextCursor::KeepAnchor);
        a->setTextCursor(c);
        // Set after the selection, because placing the text cursor can scroll the view.
        a->verticalScrollBar()->setValue(11);

        w_->PopupTailleTextEdField->setCurrentText(QStringLiteral("19"));
        QCOMPARE(a->font().pointSize(), 19);
        // The position is scaled as in the list: 11 x 19 / 11 = 19, and the way back gives 19 x 11
        // / 19 = 11. The selection must survive both changes.
        QCOMPARE(a->verticalScrollBar()->value(), 19);
        QCOMPARE(a->textCursor().selectionStart(), 5);
        QCOMPARE(a->textCursor().selectionEnd(), 12);
        w_->PopupTailleTextEdField->setCurrentText(QStringLiteral("11"));
        QCOMPARE(a->font().pointSize(), 11);
        QCOMPARE(a->verticalScrollBar()->value(), 11);

        // At the top there is nothing to scale, and the view must stay there.
        a->verticalScrollBar()->setValue(0);
        w_->PopupTailleTextEdField->setCurrentText(QStringLiteral("15"));
        QCOMPARE(a->verticalScrollBar()->value(), 0);
        w_->PopupTailleTextEdField->setCurrentIndex(2);
        a->clear();
    }

    void etiquettesDeBlocage() {
        QCOMPARE(w_->LabBlockUI.size(), 2);
        QLabel* m0 = w_->LabBlockUI[0];
        QLabel* m1 = w_->LabBlockUI[1];
        QCOMPARE(m1->objectName(), QStringLiteral("LabBlockUI1"));
        QCOMPARE(m1->geometry(), QRect(0, 0, 16, 16));
        QCOMPARE(m1->text(), QStringLiteral(" "));
        QCOMPARE(m0->text(), QStringLiteral(" "));
        QCOMPARE(Fncts::IndexCtrl(m1), 1);
        // With the window itself visible, the next check speaks of the labels: in a hidden window
        // isVisible() would be false for them anyway.
        QVERIFY(w_->isVisible());
        QVERIFY(!m0->isVisible() && !m1->isVisible());
        // A second opening of member 0 makes no further member.
        w_->LabBlockUI_Opening(m0);
        QCOMPARE(w_->LabBlockUI.size(), 2);
        QVERIFY(dialogues().isEmpty());
    }
};

// The test class declares Q_OBJECT in a .cpp file, so the moc output has to be included here,
// after the class, for its slots to be found.
ORV_TEST_MAIN(TestWinMain)
#include "test_winmain.moc"
