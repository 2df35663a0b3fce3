// The 43 members of the main window, made in their design order with their texts, colours
// and design values.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QTimer>

#include "app/localisation.h"
#include "engine/preview_area.h"
#include "mainwindow/canvas.h"
#include "mainwindow/fncts_ui.h"
#include "mainwindow/labblockui.h"
#include "mainwindow/winmain.h"

namespace {

// Fixed colours for the palettes below, so that label and field text does not follow the text
// colour of the system theme.
const QColor kNoir(0x00, 0x00, 0x00);
const QColor kBlanc(0xFF, 0xFF, 0xFF);

// Returns the pointer with its own type, so a control is made, named and stored in its member in
// one expression. The name is read as Latin-1, so it has to stay plain ASCII like the member names
// it repeats.
template <class T>
T* nommer(T* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
}

// Without a colour group, setColor covers the active, inactive and disabled states at once, so
// these labels stay black even when disabled. Only WindowText changes, because the rest of the
// palette is a copy of the widget's own.
void texteNoir(QWidget* w) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, kNoir);
    w->setPalette(pal);
}

// Only the usable states are forced: a disabled field keeps the style's colours, so that it
// looks disabled during a batch or a cell edit.
void fondBlancTexteNoir(QWidget* w) {
    QPalette pal = w->palette();
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(g, QPalette::Base, kBlanc);
        pal.setColor(g, QPalette::Text, kNoir);
    }
    w->setPalette(pal);
}

// Outside text (file paths) reaches the labels: they never read markup.
QLabel* etiquette(QWidget* parent, const char* name) {
    // Labels fill their own background and take no mouse text selection. The left, vertically
    // centred alignment is only a default: a caller that wants another one sets it after this
    // call.
    auto* l = nommer(new QLabel(parent), name);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(false);
    l->setAutoFillBackground(true);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

// The rows go in before the selection because the index, counted from 0, must refer to an existing
// row. These index changes reach no window handler: ConnectHandlers uses the finished controls, so
// it can only run later.
QComboBox* popup(QWidget* parent, const char* name, const QStringList& rows, int selected) {
    auto* p = nommer(new QComboBox(parent), name);
    p->addItems(rows);
    p->setCurrentIndex(selected);
    return p;
}

// Both ends are included: nombres(9, 16) gives the 8 texts "9" to "16". When from is greater than
// to, the list is empty.
QStringList nombres(int from, int to) {
    QStringList out;
    for (int i = from; i <= to; ++i) out.append(QString::number(i));
    return out;
}

// Sets only the period, in milliseconds; nothing is started here. The timer is not single-shot, so
// once started it repeats until it is stopped.
QTimer* minuterie(QObject* parent, const char* name, int periodMs) {
    auto* t = nommer(new QTimer(parent), name);
    t->setInterval(periodMs);
    return t;
}

// Changes the size alone, on a copy of the widget's current font, so family and style are kept.
void taillePolice(QWidget* w, int points) {
    QFont f = w->font();
    f.setPointSize(points);
    w->setFont(f);
}

}  // namespace

// Both halves must have run before the tab order is set, since it links controls made in each of
// them. ConnectHandlers dereferences the same members and so also depends on this having finished.
void WinMain::CreateControls() {
    CreateControls0();
    CreateControls1();

    // Focus order: ascending tab index among the window's members, the group box's own
    // members taking the group box's place.
    const QList<QWidget*> ordre = {
        PushButtOuvFich,  StaticTextFichier,     PushButtSauvFich,       ProgWheelEnc,          PopupEncodSrc,
        PopupEncodDest,   CheckBoxRechRempl,     PushButtAdd,            PushButtSupp,          ListBoxRechRempl,
        TextAreaFich,     PopupTailleTextEdField, PopupTailleTextListe,  PopupEoF,              CheckBoxConservTypCre,
        CanvasMultiDD,    StTextDeVers,          StTextConvEoF,          CheckBoxConservDates,  PushButtCheck,
        CanvPtitRond,     PushButtInvCol,        CheckBoxSpecial,        TextFieldTxtEoF,       TextFieldTxtTab,
        StTextTxtEoF,     StTextTxtTab,          CanvFocus,              LabBlockUI.value(0),   PushButtDebug,
        PopupNoRegl,      StTextTxtRegl,         CheckBoxCasseSbl,       StTextModif};
    // Each call places one widget right after the previous one, so the pairs must be linked from
    // the front of the list: 34 entries give 33 links. Hidden controls and plain labels are in the
    // chain too, but Tab passes over them.
    for (qsizetype i = 1; i < ordre.size(); ++i) QWidget::setTabOrder(ordre.at(i - 1), ordre.at(i));
}

// Contenu_ must already exist. Each object is made a child of it or of the group box, so Qt
// deletes them with their parent. Creation order is also stacking order: a later sibling lies
// above an earlier one, which matters for the drop highlight.
void WinMain::CreateControls0() {
    QWidget* const c = Contenu_;

    GroupBoxFichier = nommer(new QGroupBox(c), "GroupBoxFichier");
    // Texts are fetched from Localisation once, at creation, so the language has to be settled
    // before this runs.
    GroupBoxFichier->setTitle(Localisation::GrBoxFichier());
    GroupBoxFichier->setToolTip(Localisation::GrBoxFich_HT());
    DropZoneFichier = new DropZone(GroupBoxFichier);
    Dessiner(GroupBoxFichier, 20, 18, 460, 103, VG | VH | VD);

    PushButtOuvFich = nommer(new QPushButton(GroupBoxFichier), "PushButtOuvFich");
    PushButtOuvFich->setText(Localisation::Menu_FichOuvr());
    // The button is a child of the group box, yet its place is counted from the content area. It
    // spans 360 to 466 across and 86 to 106 down, inside the box's 20 to 480 and 18 to 121. Read
    // as box coordinates, 466 would pass the box's width of 460.
    Dessiner(PushButtOuvFich, 360, 86, 106, 20, VH | VD);

    StaticTextFichier = etiquette(GroupBoxFichier, "StaticTextFichier");
    texteNoir(StaticTextFichier);
    // Replaces the vertically centred default, so the first line of the status text stays in place
    // whether one or two lines are shown.
    StaticTextFichier->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    taillePolice(StaticTextFichier, 12);
    // Filler of the design; the opening writes the status text before the window shows.
    StaticTextFichier->setText(
        QStringLiteral("Chemin du fichier ouvert : ce texte de remplissage occupe les deux lignes de "
                       "l'étiquette jusqu'à ce que l'ouverture de la fenêtre le remplace."));
    Dessiner(StaticTextFichier, 34, 43, 432, 40, VG | VH | VD);

    PushButtSauvFich = nommer(new QPushButton(c), "PushButtSauvFich");
    PushButtSauvFich->setText(Localisation::Btn_EnregSs());
    Dessiner(PushButtSauvFich, 490, 560, 150, 20, VD | VB);

    ProgWheelEnc = nommer(new ProgressWheel(c), "ProgWheelEnc");
    // An explicit hide is needed: a child left alone would appear together with the window.
    ProgWheelEnc->setVisible(false);
    Dessiner(ProgWheelEnc, 512, 22, 16, 16, VH | VD);

    PopupEncodSrc = popup(c, "PopupEncodSrc", {QStringLiteral("MacRoman")}, 0);
    Dessiner(PopupEncodSrc, 84, 345, 200, 20, VG | VB);

    PopupEncodDest = popup(c, "PopupEncodDest", {QStringLiteral("ISO Latin1")}, 0);
    Dessiner(PopupEncodDest, 440, 345, 200, 20, VD | VB);

    CheckBoxRechRempl = nommer(new QCheckBox(c), "CheckBoxRechRempl");
    CheckBoxRechRempl->setText(Localisation::ChBoxRechRempl());
    Dessiner(CheckBoxRechRempl, 20, 375, 185, 19, VG | VB);

    PushButtAdd = nommer(new QPushButton(c), "PushButtAdd");
    PushButtAdd->setText(QStringLiteral("+"));
    Dessiner(PushButtAdd, 20, 398, 26, 20, VG | VB);

    PushButtSupp = nommer(new QPushButton(c), "PushButtSupp");
    PushButtSupp->setText(QStringLiteral("-"));
    Dessiner(PushButtSupp, 49, 398, 26, 20, VG | VB);

    // Starts with no rows and three columns: a narrow one and two wide ones for the texts.
    // ListBoxRechRempl_Opening completes the column setup and binds the cell events.
    ListBoxRechRempl = nommer(new QTableWidget(0, 3, c), "ListBoxRechRempl");
    {
        QTableWidget* const t = ListBoxRechRempl;
        t->horizontalHeader()->hide();
        t->verticalHeader()->hide();
        t->setShowGrid(true);
        t->setSelectionBehavior(QAbstractItemView::SelectRows);
        t->setSelectionMode(QAbstractItemView::ExtendedSelection);
        t->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        t->setDragDropMode(QAbstractItemView::NoDragDrop);
        t->setDropIndicatorShown(false);
        // Tab goes on to the next control, as everywhere in the window.
        t->setTabKeyNavigation(false);
        // Column widths "22,*,*": the first fixed, the two others sharing the rest.
        t->horizontalHeader()->setMinimumSectionSize(1);
        t->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
        // A header refuses widths under its minimum section size, which the style may set above 22
        // pixels. The minimum was lowered first so that this width holds.
        t->horizontalHeader()->resizeSection(0, 22);
        t->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
        t->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
        taillePolice(t, 11);
        // Starts disabled, in step with CheckBoxRechRempl, which starts unchecked.
        t->setEnabled(false);
    }
    // The top side is not kept: the list holds its height of 173 and moves with the bottom edge,
    // while its width follows the window.
    Dessiner(ListBoxRechRempl, 234, 375, 406, 173, VG | VD | VB);

    TextAreaFich = nommer(new PreviewArea(c), "TextAreaFich");
    {
        QPlainTextEdit* const a = TextAreaFich;
        a->setReadOnly(true);
        // Wrapping goes with the hidden horizontal scroll bar below: without it, the end of a long
        // line would have no scroll bar to reach it.
        a->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        a->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        a->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        a->setTabChangesFocus(true);
        taillePolice(a, 11);
        fondBlancTexteNoir(a);
        // The selection is not shown while the area has not the focus.
        QPalette pal = a->palette();
        // These are the colours fondBlancTexteNoir gave to Base and Text, so selected text looks
        // like the rest. The selection itself remains.
        pal.setColor(QPalette::Inactive, QPalette::Highlight, kBlanc);
        pal.setColor(QPalette::Inactive, QPalette::HighlightedText, kNoir);
        a->setPalette(pal);
    }
    // All four sides are kept, so this area absorbs a change in window height. It ends at 133 +
    // 201 = 334; the controls below it keep the bottom side and move along, the nearest starting
    // at 338.
    Dessiner(TextAreaFich, 20, 133, 620, 201, VG | VH | VD | VB);

    // Index 2 of 9, 10, 11... is 11, the size given to TextAreaFich above. The first number, the
    // index and that size have to change together.
    PopupTailleTextEdField = popup(c, "PopupTailleTextEdField", nombres(9, 19), 2);
    PopupTailleTextEdField->setToolTip(Localisation::PopupTtEdF_HT());
    Dessiner(PopupTailleTextEdField, 20, 338, 60, 20, VG | VB);

    // Index 2 is again 11, matching the font size set on ListBoxRechRempl.
    PopupTailleTextListe = popup(c, "PopupTailleTextListe", nombres(9, 16), 2);
    PopupTailleTextListe->setToolTip(Localisation::PopupTtList_HT());
    Dessiner(PopupTailleTextListe, 170, 398, 60, 20, VG | VB);

    // Only row 0 exists at this point. The line endings in FinDeLigne belong to rows 1 to 3, which
    // have to be added before one can be chosen.
    PopupEoF = popup(c, "PopupEoF", {QStringLiteral("EndOfLine Mac Unix Win")}, 0);
    PopupEoF->setToolTip(Localisation::PopupEoF_HT());
    Dessiner(PopupEoF, 20, 474, 185, 20, VG | VB);

    CheckBoxConservTypCre = nommer(new QCheckBox(c), "CheckBoxConservTypCre");
    CheckBoxConservTypCre->setText(Localisation::ChBoxConservTypCre());
    CheckBoxConservTypCre->setToolTip(Localisation::ChBoxConservTypCre_HT());
    // Checked before ConnectHandlers binds the toggled signal, so this raises no settings
    // reaction.
    CheckBoxConservTypCre->setChecked(true);
    Dessiner(CheckBoxConservTypCre, 208, 560, 202, 19, VG | VB);

    CanvasMultiDD = nommer(new Canvas(c), "CanvasMultiDD");
    CanvasMultiDD->setFocusPolicy(Qt::NoFocus);
    DropZoneMultiDD = new DropZone(CanvasMultiDD);
    Dessiner(CanvasMultiDD, 540, 20, 100, 100, VH | VD);

    StTextDeVers = etiquette(c, "StTextDeVers");
    texteNoir(StTextDeVers);
    StTextDeVers->setAlignment(Qt::AlignCenter);
    {
        // A row of arrows wider than the label ever gets: the label shows its centre.
        QStringList fleches;
        // 52 arrows joined by three spaces make 52 + 51 × 3 = 205 characters. With the centred
        // alignment, the excess is cut equally at both ends.
        for (int i = 0; i < 52; ++i) fleches.append(QStringLiteral("⇢"));
        StTextDeVers->setText(fleches.join(QStringLiteral("   ")));
    }
    // Fills the space between the encoding popups with 5 pixels on each side: the source ends at
    // 284, the label runs from 289 to 435, and the destination starts at 440. Keeping both left
    // and right lets it stretch as the popups move apart.
    Dessiner(StTextDeVers, 289, 345, 146, 20, VG | VD | VB);

    StTextConvEoF = etiquette(c, "StTextConvEoF");
    texteNoir(StTextConvEoF);
    StTextConvEoF->setText(Localisation::StTxt_ConvFinLigne());
    Dessiner(StTextConvEoF, 20, 451, 185, 20, VG | VB);

    CheckBoxConservDates = nommer(new QCheckBox(c), "CheckBoxConservDates");
    CheckBoxConservDates->setText(Localisation::ChBoxConservDates());
    CheckBoxConservDates->setToolTip(Localisation::ChBoxConservDates_HT());
    Dessiner(CheckBoxConservDates, 20, 560, 185, 19, VG | VB);

    TimerFinEncod = minuterie(c, "TimerFinEncod", 10);
    TimerDebug = minuterie(c, "TimerDebug", 1);

    // The drop highlight lies over the group box; mouse and drags go through it to the box.
    CanvDrag = nommer(new Canvas(c), "CanvDrag");
    CanvDrag->setAttribute(Qt::WA_TransparentForMouseEvents);
    CanvDrag->setAcceptDrops(false);
    CanvDrag->setFocusPolicy(Qt::NoFocus);
    // A provisional place, set directly and without kept sides, unlike the drawn controls.
    // AffCanvDrag takes the rectangle to cover.
    CanvDrag->setGeometry(430, 560, 20, 20);
    CanvDrag->setVisible(false);
    CanvDrag->setEnabled(false);

    TimerVerMaJ = minuterie(c, "TimerVerMaJ", 1);

    PushButtCheck = nommer(new QPushButton(c), "PushButtCheck");
    PushButtCheck->setText(QStringLiteral("✓"));
    PushButtCheck->setToolTip(Localisation::Btn_Check_HT());
    Dessiner(PushButtCheck, 105, 398, 26, 20, VG | VB);

    TimerListBox = minuterie(c, "TimerListBox", 1);

    CanvPtitRond = nommer(new Canvas(c), "CanvPtitRond");
    CanvPtitRond->setFocusPolicy(Qt::NoFocus);
    CanvPtitRond->setToolTip(Localisation::PtitRond_HT());
    // The canvas draws nothing by itself; CanvPtitRond_Paint, bound in ConnectHandlers, gives it
    // its look. It ends at 228, 6 pixels left of the rule list.
    Dessiner(CanvPtitRond, 216, 380, 12, 12, VG | VB);

    PushButtInvCol = nommer(new QPushButton(c), "PushButtInvCol");
    PushButtInvCol->setText(QStringLiteral("⇄"));
    PushButtInvCol->setToolTip(Localisation::Btn_InvCol_HT());
    Dessiner(PushButtInvCol, 134, 398, 30, 20, VG | VB);

    CheckBoxSpecial = nommer(new QCheckBox(c), "CheckBoxSpecial");
    CheckBoxSpecial->setText(QStringLiteral("ChBoxSpecial"));
    CheckBoxSpecial->setVisible(false);
    Dessiner(CheckBoxSpecial, 369, 581, 118, 19, VG | VB);

    TimerQuit = minuterie(c, "TimerQuit", 10);
}

void WinMain::CreateControls1() {
    QWidget* const c = Contenu_;

    TextFieldTxtEoF = nommer(new QLineEdit(c), "TextFieldTxtEoF");
    fondBlancTexteNoir(TextFieldTxtEoF);
    // A QLineEdit holds 32767 characters by default and cuts a longer text.
    Fncts::SansLimiteDeLongueur(TextFieldTxtEoF);
    Dessiner(TextFieldTxtEoF, 86, 526, 70, 22, VG | VB);

    TextFieldTxtTab = nommer(new QLineEdit(c), "TextFieldTxtTab");
    fondBlancTexteNoir(TextFieldTxtTab);
    Fncts::SansLimiteDeLongueur(TextFieldTxtTab);
    Dessiner(TextFieldTxtTab, 160, 526, 70, 22, VG | VB);

    StTextTxtEoF = etiquette(c, "StTextTxtEoF");
    texteNoir(StTextTxtEoF);
    StTextTxtEoF->setToolTip(Localisation::StTxt_TxtEoFTab_HT());
    StTextTxtEoF->setText(Localisation::StTxt_TxtEoF());
    Dessiner(StTextTxtEoF, 86, 505, 70, 20, VG | VB);

    StTextTxtTab = etiquette(c, "StTextTxtTab");
    texteNoir(StTextTxtTab);
    StTextTxtTab->setToolTip(Localisation::StTxt_TxtEoFTab_HT());
    StTextTxtTab->setText(Localisation::StTxt_TxtTab());
    Dessiner(StTextTxtTab, 160, 505, 70, 20, VG | VB);

    // Takes the keyboard focus after an encoding choice, for the arrow keys.
    CanvFocus = nommer(new Canvas(c), "CanvFocus");
    // The other canvases refuse the focus; this one must accept it, because its key presses go to
    // CanvFocus_KeyDown.
    CanvFocus->setFocusPolicy(Qt::StrongFocus);
    Dessiner(CanvFocus, 630, 0, 30, 20, VH | VD);

    // The leading :: is required: inside WinMain, the plain name means the member list, not the
    // class. The local pointer keeps the derived type, which onOpening needs, while the list
    // stores plain QLabel pointers.
    auto* lab = new ::LabBlockUI(c);
    LabBlockUI.append(lab);
    // Bound here and not in ConnectHandlers, so the label is ready when ControlsOpening calls
    // Opening on the members of the set.
    lab->onOpening = [this](QLabel* l) { LabBlockUI_Opening(l); };
    Dessiner(lab, 0, 0, 16, 16, VG | VH);

    URLCnctVerMaJ = nommer(new QNetworkAccessManager(c), "URLCnctVerMaJ");
    // Only the thread object is made here, and it belongs to the main thread, which is why
    // ConnectHandlers needs a direct connection to run the worker on the new one. As a child of
    // the content area it must have finished running before that area is destroyed: Qt aborts when
    // a running QThread is deleted.
    ThreadEncod = nommer(new QThread(c), "ThreadEncod");

    PushButtDebug = nommer(new QPushButton(c), "PushButtDebug");
    PushButtDebug->setText(QStringLiteral("Debug Butt"));
    PushButtDebug->setAutoFillBackground(true);
    PushButtDebug->setVisible(false);
    Dessiner(PushButtDebug, 28, 585, 98, 16, VG | VB);

    // The texts run from "1" to "8" while rows count from 0, so the number shown is one more than
    // the row index.
    PopupNoRegl = popup(c, "PopupNoRegl", nombres(1, 8), 0);
    PopupNoRegl->setToolTip(Localisation::PopupNoRegl_HT());
    Dessiner(PopupNoRegl, 20, 526, 50, 20, VG | VB);

    StTextTxtRegl = etiquette(c, "StTextTxtRegl");
    texteNoir(StTextTxtRegl);
    StTextTxtRegl->setText(Localisation::StTxt_TxtRegl());
    Dessiner(StTextTxtRegl, 20, 505, 56, 20, VG | VB);

    CheckBoxCasseSbl = nommer(new QCheckBox(c), "CheckBoxCasseSbl");
    CheckBoxCasseSbl->setText(Localisation::ChBoxCasseSbl());
    Dessiner(CheckBoxCasseSbl, 20, 428, 210, 19, VG | VB);

    StTextModif = etiquette(c, "StTextModif");
    texteNoir(StTextModif);
    StTextModif->setAlignment(Qt::AlignCenter);
    StTextModif->setToolTip(Localisation::StTxt_Modif_HT());
    StTextModif->setText(QStringLiteral("?"));
    // Ends at 488, 2 pixels before the save button at 490. Both keep the right and bottom sides,
    // so the mark stays beside the button when the window is resized.
    Dessiner(StTextModif, 468, 560, 20, 20, VD | VB);
}
