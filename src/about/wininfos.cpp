/*
 * Builds one modal dialog on demand, runs it and disposes of it once closed. instance() creates
 * the window, records it as the current one and runs its opening handlers; ShowModal() then blocks
 * in exec() until a button handler calls FermeFentr(). DrapMovableModal ties both ends together:
 * opening sets it, FermeFentr() clears it, and closeEvent() refuses to close while it is set.
 * Mouse events on the links and the logo go through eventFilter() to paired press and release
 * handlers, which act only on a click completed on the control. Fncts::DrapMenu is set to false at
 * opening and restored at closing.
 */
#include "about/wininfos.h"

#include <QCloseEvent>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <algorithm>

#include "about/versionfile.h"
#include "app/app.h"
#include "app/fncts.h"
#include "app/localisation.h"
#include "mainwindow/canvas.h"
#include "mainwindow/fncts_ui.h"
#include "mainwindow/labblockui.h"
#include "menus/urls.h"
#include "platform/seams.h"

namespace {

const QColor kNoir(0x00, 0x00, 0x00);
const QColor kBlanc(0xFF, 0xFF, 0xFF);
const QColor kBleu(0x00, 0x00, 0xFF);
const QString kEndOfLine = QStringLiteral("\r\n");

// The addresses behind the link labels: each label shows what its click opens.
const QString kWeb2 = URLSiteAuteurs;
const QString kWeb1 = URLSiteAuteurs + QStringLiteral("/site/");
const QString kEmail2 = QStringLiteral("contact@mervasse.fr");
const QString kEmail1 = QStringLiteral("auteurs@mervasse.fr");

// Appended below the information text by Event_Opening(); the donation reminder replaces that
// whole text, licence included.
const QString kLicence = QStringLiteral(
    "This program is distributed under the GNU General Public License, version 3 or any later "
    "version. You can read the licence at https://www.gnu.org/licenses/gpl-3.0.html.");

// Returned by reference so that instance() can fill the slot and closing can empty it. The slot
// owns nothing: ShowModal() schedules the deletion.
WinInfos*& courant() {
    static WinInfos* w = nullptr;
    return w;
}

// Empty until setTestHook() fills it; in test mode ShowModal() chooses its path by whether a
// function is held here.
std::function<void(WinInfos*)>& crochet() {
    static std::function<void(WinInfos*)> h;
    return h;
}

// Returns the widget with its own type, so creating and naming it fit in one assignment, even for
// a Canvas.
template <class T>
T* nommer(T* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
}

// Labels draw with WindowText and push buttons with ButtonText, so setting the roles together lets
// one helper serve both.
void couleurTexte(QWidget* w, const QColor& c) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, c);
    pal.setColor(QPalette::ButtonText, c);
    pal.setColor(QPalette::Text, c);
    w->setPalette(pal);
}

// A size of zero or less keeps the present size. Bold and underline are set either way, so false
// removes them.
void police(QWidget* w, int points, bool gras, bool souligne) {
    QFont f = w->font();
    if (points > 0) f.setPointSize(points);
    f.setBold(gras);
    f.setUnderline(souligne);
    w->setFont(f);
}

// PlainText shows the text literally instead of reading it as markup. Vertical centring is added
// here, so callers pass only the horizontal side.
QLabel* etiquette(QWidget* parent, const char* name, Qt::Alignment align) {
    auto* l = nommer(new QLabel(parent), name);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(false);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

// The design size (12 pixels high) is too small for a 10-point underlined text in this
// platform's fonts: the label takes the height its text and underline need, and the width
// of its text, growing away from the side it is aligned on.
QLabel* lien(QWidget* parent, const char* name, const QString& texte, Qt::Alignment align, QRect place) {
    QLabel* l = etiquette(parent, name, align);
    couleurTexte(l, kBleu);
    l->setText(texte);
    // The font has to be set before the measurements below, which are taken from it.
    police(l, 10, false, true);
    const QMargins m = l->contentsMargins();
    const int largeur = l->fontMetrics().horizontalAdvance(texte) + m.left() + m.right() + 1;
    if (largeur > place.width()) {
        // QRect::right() is left + width - 1, hence the + 1. For a place at x 250, 160 wide,
        // right() is 409; a text needing 200 moves the left edge to 409 - 200 + 1 = 210 and the
        // right edge stays at 409. A left-aligned label keeps its x and grows to the right.
        if (align & Qt::AlignRight) place.setLeft(place.right() - largeur + 1);
        else place.setWidth(largeur);
    }
    l->setGeometry(place);
    // The top edge stays and the height never shrinks: if the text needs 17 pixels, a place 12
    // high becomes 17 high.
    l->resize(l->width(), std::max(l->height(), Fncts::HauteurTexte(l)));
    return l;
}

// Without focus and without auto-default, these buttons cannot take the Return key away from
// BoutonOk, the dialog's default button.
QPushButton* bouton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = nommer(new QPushButton(parent), name);
    couleurTexte(b, kNoir);
    b->setText(caption);
    police(b, 10, false, false);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    return b;
}

// The donation buttons' light peach face behind their caption.
void faceDon(QPushButton* b) {
    b->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: #FFE8B8; color: #000000; border: 1px solid #B0A080; }"));
}

// An address that UrlWebSure() refuses is dropped without a message. The mail links do not pass
// here; OuvrirCourriel() builds their address itself.
void ouvrirWeb(const QString& url) {
    if (VersionFile::UrlWebSure(url)) Plat::openUrl(QUrl(url, QUrl::StrictMode));
}

}  // namespace

const QString WinInfos::kSiteOutil = QStringLiteral("https://www.qt.io/");
// Static, so the help tag state outlives a window and is handed on to the next one.
QStringList WinInfos::MemRctCtrlNomHlpTgTxt;

// ---- Instance ------------------------------------------------------------------------------

WinInfos* WinInfos::instance() {
    if (!courant()) {
        auto* w = new WinInfos();
        // Recorded before the opening handlers run, so a call to instance() from inside them gets
        // this window instead of building a second one.
        courant() = w;
        // The controls' opening events, then the window's.
        const QList<QLabel*> membres = w->LabBlockUI;
        // The loop runs over a copy, so the handlers may change LabBlockUI meanwhile. The class
        // needs its leading :: because the member of the same name hides it.
        for (QLabel* l : membres) {
            if (auto* b = qobject_cast<::LabBlockUI*>(l)) b->Opening();
        }
        // Runs once per window built: later calls return the same window without opening it again,
        // until closing empties the slot.
        w->Event_Opening();
    }
    return courant();
}

WinInfos* WinInfos::existing() { return courant(); }

// An empty function removes the hook, which brings back the immediate closing in test mode.
void WinInfos::setTestHook(std::function<void(WinInfos*)> hook) { crochet() = std::move(hook); }

// Only builds the widgets. The opening state, such as DrapMovableModal and the saved menu flag, is
// set later by instance() through Event_Opening().
WinInfos::WinInfos(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("WinInfos"));
    Layout();
    CreateControls();
}

void WinInfos::Layout() {
    setWindowTitle(Localisation::Menu_AppleApropos());
    // A title bar that moves the window, and no button in it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::ApplicationModal);
    // The controls are placed at absolute coordinates within this size: those starting at x 20 and
    // 390 wide end at 410, which leaves the same margin of 20 on the right.
    setFixedSize(430, 480);
    setSizeGripEnabled(false);
}

void WinInfos::CreateControls() { CreateControls0(); }

// Each control is a child of the window and is destroyed with it. Several texts set here are
// provisional, since Event_Opening() writes them again.
void WinInfos::CreateControls0() {
    StaticTextVersion = etiquette(this, "StaticTextVersion", Qt::AlignRight);
    couleurTexte(StaticTextVersion, kNoir);
    // Holds the place until Event_Opening() writes the real version.
    StaticTextVersion->setText(QStringLiteral("v.0.0.0"));
    police(StaticTextVersion, 10, true, false);
    StaticTextVersion->setGeometry(310, 151, 100, 16);

    StTextCopRight = etiquette(this, "StTextCopRight", Qt::AlignHCenter);
    StTextCopRight->setText(Localisation::Infos_StTextCopRight());
    couleurTexte(StTextCopRight, kNoir);
    police(StTextCopRight, 10, false, false);
    StTextCopRight->setGeometry(20, 179, 390, 16);

    TexteInfo = nommer(new QTextEdit(this), "TexteInfo");
    {
        // Black on white is fixed here, so the text area does not follow a dark palette.
        QPalette pal = TexteInfo->palette();
        pal.setColor(QPalette::Base, kBlanc);
        pal.setColor(QPalette::Text, kNoir);
        TexteInfo->setPalette(pal);
    }
    TexteInfo->setAcceptRichText(false);
    TexteInfo->setPlainText(Localisation::Infos_Texte());
    police(TexteInfo, 11, false, false);
    TexteInfo->setReadOnly(true);
    TexteInfo->setLineWrapMode(QTextEdit::WidgetWidth);
    // A permanent scroll bar keeps the wrapping width the same whether or not the text overflows.
    TexteInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TexteInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the next control instead of being taken by the text area.
    TexteInfo->setTabChangesFocus(true);
    TexteInfo->setGeometry(20, 205, 390, 162);

    BoutonOk = nommer(new QPushButton(this), "BoutonOk");
    BoutonOk->setText(Localisation::Btn_Ok());
    BoutonOk->setDefault(true);
    BoutonOk->setGeometry(336, 440, 74, 20);
    connect(BoutonOk, &QPushButton::clicked, this, [this] { BoutonOk_Pressed(); });

    StaticTextNomProg = etiquette(this, "StaticTextNomProg", Qt::AlignHCenter);
    couleurTexte(StaticTextNomProg, kNoir);
    StaticTextNomProg->setText(QStringLiteral("Orvandel"));
    police(StaticTextNomProg, 16, true, false);
    StaticTextNomProg->setGeometry(111, 139, 208, 36);

    Web2 = lien(this, "Web2", kWeb2, Qt::AlignLeft, QRect(20, 375, 190, 12));
    Web1 = lien(this, "Web1", kWeb1, Qt::AlignLeft, QRect(20, 390, 190, 12));
    // Built hidden, yet it gets the same event filter and handlers as the visible links.
    Web1->setVisible(false);
    Email2 = lien(this, "Email2", kEmail2, Qt::AlignRight, QRect(250, 375, 160, 12));
    Email1 = lien(this, "Email1", kEmail1, Qt::AlignRight, QRect(250, 390, 160, 12));
    Email1->setVisible(false);

    BevButtDon = bouton(this, "BevButtDon", Localisation::Btn_FaireDon());
    BevButtDon->setGeometry(302, 411, 108, 20);
    connect(BevButtDon, &QPushButton::clicked, this, [this] { BevButtDon_Pressed(); });

    BevButtDejDon = bouton(this, "BevButtDejDon", Localisation::Btn_DejDon());
    BevButtDejDon->setGeometry(20, 411, 166, 20);
    // Stays hidden in the plain window; AuDemarrage() shows it for the reminder.
    BevButtDejDon->setVisible(false);
    connect(BevButtDejDon, &QPushButton::clicked, this, [this] { BevButtDejDon_Pressed(); });

    CanvIcon = nommer(new Canvas(this), "CanvIcon");
    CanvIcon->setFocusPolicy(Qt::NoFocus);
    // Centred: (430 - 128) / 2 = 151.
    CanvIcon->setGeometry(151, 14, 128, 128);
    CanvIcon->onPaint = [this](QPainter& g) { CanvIcon_Paint(g); };

    CanvDevLogo = nommer(new Canvas(this), "CanvDevLogo");
    CanvDevLogo->setFocusPolicy(Qt::NoFocus);
    CanvDevLogo->setGeometry(20, 439, 148, 22);
    CanvDevLogo->onPaint = [this](QPainter& g) { CanvDevLogo_Paint(g); };

    auto* lab = new ::LabBlockUI(this);
    LabBlockUI.append(lab);
    // Has to be in place before instance() calls Opening() on the label, just after construction.
    lab->onOpening = [this](QLabel* l) { LabBlockUI_Opening(l); };

    // The links and the donation button answer the mouse through the window.
    for (QWidget* w : {static_cast<QWidget*>(Web2), static_cast<QWidget*>(Web1), static_cast<QWidget*>(Email2),
                       static_cast<QWidget*>(Email1), static_cast<QWidget*>(BevButtDon),
                       static_cast<QWidget*>(CanvDevLogo)}) {
        // BoutonOk and BevButtDejDon are left out and so keep their ordinary pointer. BevButtDon
        // is here for the pointer only; its click comes through its own signal.
        w->installEventFilter(this);
    }
}

// ---- Showing and closing -----------------------------------------------------------------

void WinInfos::ShowModal() {
    // The window may be destroyed while exec() runs. The guarded pointer is tested before any
    // member is read afterwards.
    QPointer<WinInfos> self(this);
    if (Plat::testMode() && !crochet()) {
        FermeFentr();
    } else {
        if (Plat::testMode()) {
            // A zero timer fires once exec() has started its event loop, so the hook sees a window
            // that is really running.
            QTimer::singleShot(0, this, [this] {
                crochet()(this);
                // The hook may have closed the window itself; the flag is still true only if it
                // did not.
                if (DrapMovableModal) FermeFentr();
            });
        }
        exec();
    }
    // If the loop ended while DrapMovableModal is still set, the window was not closed by the
    // rule, so it is kept along with its slot.
    if (self && !DrapMovableModal) {
        // Closing normally empties the slot already. The comparison protects a newer window that
        // may have taken it since. The deletion is deferred because handlers of this window may
        // still be on the call stack.
        if (courant() == self) courant() = nullptr;
        self->deleteLater();
    }
}

// The flag must fall first: with it still set, close() would only beep and leave the window open.
void WinInfos::FermeFentr() {
    DrapMovableModal = false;
    close();
}

// Escape and every other rejection go through the closing rule.
void WinInfos::reject() { close(); }

void WinInfos::closeEvent(QCloseEvent* event) {
    // A refusal leaves exec() running with the window on screen.
    if (Event_CancelClosing(false)) {
        event->ignore();
        return;
    }
    event->accept();
    // Ends exec() directly. QDialog's own closeEvent() would call reject(), which is overridden
    // here to call close() again.
    QDialog::done(QDialog::Rejected);
}

// The argument is ignored: the answer depends on DrapMovableModal alone. A refusal has no effect
// but the beep; an acceptance also undoes what the opening did.
bool WinInfos::Event_CancelClosing(bool) {
    if (DrapMovableModal) {
        Fncts::BeepNbT(1);
        return true;
    }
    // Emptied at closing rather than at deletion, so instance() builds a fresh window even while
    // this one waits to be deleted.
    if (courant() == this) courant() = nullptr;
    // Puts back the value found at opening: true becomes true again, and a flag that was already
    // false stays false.
    Fncts::DrapMenu = DrapMenuTemp;
    Fncts::WAcrashWinClose(this);
    return false;
}

// ---- Opening and the start-up modes ------------------------------------------------------

void WinInfos::Event_Opening() {
    Fncts::DecPosCtrl(this);
    DrapMovableModal = true;
    // Must be read before the next line clears the flag, or closing would restore false and leave
    // the menus disabled.
    DrapMenuTemp = Fncts::DrapMenu;
    Fncts::DrapMenu = false;
    // Replaces the text from CreateControls0(). AuDemarrage() relies on this having run before it
    // writes the reminder.
    TexteInfo->setPlainText(Localisation::Infos_Texte() + QStringLiteral("\n \n \n") + kLicence);
    StaticTextVersion->setText(QStringLiteral("v.") + App::ShortVersion());
    StaticTextVersion->setToolTip(Fncts::TypeCompil() + QStringLiteral(" - ") + App::BuildStamp());
    StTextCopRight->setText(App::LongVersion() + Localisation::Infos_StTextCopRight());
    // Forgets any half-finished click: a release counts only after a press on the same control.
    OnWeb1 = OnWeb2 = OnEmail1 = OnEmail2 = OnDevLogo = false;
    faceDon(BevButtDon);
    faceDon(BevButtDejDon);
    AffMasqHelpTag(QString(), QString());
}

// Missing preferences win over the donation flag: (true, true) gives Normal, (false, false) gives
// RappelDon and (false, true) gives Aucun.
WinInfos::ModeDemarrage WinInfos::ModeAuDemarrage(bool aucunePref, bool dejaDonne) {
    if (aucunePref) return ModeDemarrage::Normal;
    return dejaDonne ? ModeDemarrage::Aucun : ModeDemarrage::RappelDon;
}

void WinInfos::AuDemarrage(bool aucunePref, bool dejaDonne) {
    switch (ModeAuDemarrage(aucunePref, dejaDonne)) {
        // Returns before instance() is called, so no window is built.
        case ModeDemarrage::Aucun:
            return;
        case ModeDemarrage::Normal:
            instance()->ShowModal();
            return;
        case ModeDemarrage::RappelDon:
            break;
    }
    // The reminder: the donation request under the donation button's caption as a heading.
    const QString titre = Localisation::Btn_FaireDon();
    // This call builds and opens the window if needed, so Event_Opening() has already filled the
    // text that the reminder now replaces.
    QTextEdit* texte = instance()->TexteInfo;
    texte->setPlainText(titre + QStringLiteral("\n\n") + Localisation::Infos_Text_Don());
    QTextCursor c(texte->document());
    c.setPosition(0);
    // Selects the heading alone: for a caption of 8 characters the selection runs from 0 to 8 and
    // stops before the line breaks.
    c.setPosition(int(titre.size()), QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setFontWeight(QFont::Bold);
    f.setFontUnderline(true);
    // Relative to the text's own font: the 11 points set in CreateControls0() give a heading of
    // 13.
    f.setFontPointSize(texte->font().pointSizeF() + 2);
    // Merging changes only the three properties set above; the selection is then dropped so the
    // heading does not appear highlighted.
    c.mergeCharFormat(f);
    c.clearSelection();
    texte->setTextCursor(c);
    instance()->BevButtDejDon->setVisible(true);
    instance()->ShowModal();
}

// ---- Links -------------------------------------------------------------------------------

void WinInfos::AppuiLien(bool& flag) { flag = true; }

// Completes a click begun by AppuiLien(). Qt sends the release to the control that was pressed
// even when the pointer has left it, so the position decides whether the action runs. On a control
// 190 wide, x = 190 still counts and 191 does not.
void WinInfos::LacherLien(QWidget* control, bool& flag, int x, int y, const std::function<void()>& action) {
    if (!flag) return;
    // Cleared before the action and also for a release outside, so one press leads to one action
    // at most.
    flag = false;
    PointeurFleche(control);
    // Both edges count as inside.
    if (x >= 0 && x <= control->width() && y >= 0 && y <= control->height()) action();
}

// Both parts are percent-encoded, so a space in the subject becomes %20 and no character in it can
// be read as a separator of the address.
void WinInfos::OuvrirCourriel(const QLabel* label) {
    const QByteArray url = QByteArrayLiteral("mailto:") + QUrl::toPercentEncoding(label->text()) +
                           QByteArrayLiteral("?Subject=") + QUrl::toPercentEncoding(SujetCourriel());
    Plat::openUrl(QUrl::fromEncoded(url, QUrl::StrictMode));
}

// Carries the same version, build type and stamp as the version label and its tool tip.
QString WinInfos::SujetCourriel() {
    return QStringLiteral("A propos de Orvandel v.") + App::ShortVersion() + QLatin1Char(' ') + Fncts::TypeCompil() +
           QStringLiteral(" - ") + App::BuildStamp();
}

// A disabled control keeps its present pointer, while PointeurFleche() resets it in every case.
void WinInfos::PointeurDoigt(QWidget* control) {
    if (control->isEnabled()) control->setCursor(Qt::PointingHandCursor);
}

void WinInfos::PointeurFleche(QWidget* control) { control->setCursor(Qt::ArrowCursor); }

// Returning true keeps the event from the control and false lets it through. Events handled by no
// branch go to QDialog.
bool WinInfos::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w) return QDialog::eventFilter(watched, event);
    const QEvent::Type t = event->type();
    if (t == QEvent::Enter || t == QEvent::Leave) {
        const bool entre = t == QEvent::Enter;
        if (w == Web2) entre ? Web2_MouseEnter() : Web2_MouseExit();
        else if (w == Web1) entre ? Web1_MouseEnter() : Web1_MouseExit();
        else if (w == Email2) entre ? Email2_MouseEnter() : Email2_MouseExit();
        else if (w == Email1) entre ? Email1_MouseEnter() : Email1_MouseExit();
        else if (w == BevButtDon) entre ? BevButtDon_MouseEnter() : BevButtDon_MouseExit();
        else if (w == CanvDevLogo) entre ? CanvDevLogo_MouseEnter() : CanvDevLogo_MouseExit();
        // Let through so that the control still does its own hover drawing.
        return false;
    }
    // BevButtDon is excluded because it needs its presses and releases to emit clicked.
    if ((t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease) && w != BevButtDon) {
        const auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() != Qt::LeftButton) return false;
        const QPoint p = m->position().toPoint();
        if (t == QEvent::MouseButtonPress) {
            if (w == Web2) return Web2_MouseDown(p.x(), p.y());
            if (w == Web1) return Web1_MouseDown(p.x(), p.y());
            if (w == Email2) return Email2_MouseDown(p.x(), p.y());
            if (w == Email1) return Email1_MouseDown(p.x(), p.y());
            if (w == CanvDevLogo) return CanvDevLogo_MouseDown(p.x(), p.y());
        } else {
            if (w == Web2) Web2_MouseUp(p.x(), p.y());
            else if (w == Web1) Web1_MouseUp(p.x(), p.y());
            else if (w == Email2) Email2_MouseUp(p.x(), p.y());
            else if (w == Email1) Email1_MouseUp(p.x(), p.y());
            else if (w == CanvDevLogo) CanvDevLogo_MouseUp(p.x(), p.y());
            // The release is consumed like the press, even when no click was pending.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void WinInfos::Web2_MouseExit() { PointeurFleche(Web2); }
void WinInfos::Web2_MouseEnter() { PointeurDoigt(Web2); }
// The address is read from the label at the moment of release, so what is shown is what opens.
void WinInfos::Web2_MouseUp(int x, int y) { LacherLien(Web2, OnWeb2, x, y, [this] { ouvrirWeb(Web2->text()); }); }
bool WinInfos::Web2_MouseDown(int, int) { AppuiLien(OnWeb2); return true; }
void WinInfos::Web1_MouseExit() { PointeurFleche(Web1); }
void WinInfos::Web1_MouseEnter() { PointeurDoigt(Web1); }
void WinInfos::Web1_MouseUp(int x, int y) { LacherLien(Web1, OnWeb1, x, y, [this] { ouvrirWeb(Web1->text()); }); }
bool WinInfos::Web1_MouseDown(int, int) { AppuiLien(OnWeb1); return true; }
void WinInfos::Email2_MouseExit() { PointeurFleche(Email2); }
void WinInfos::Email2_MouseEnter() { PointeurDoigt(Email2); }
void WinInfos::Email2_MouseUp(int x, int y) { LacherLien(Email2, OnEmail2, x, y, [this] { OuvrirCourriel(Email2); }); }
bool WinInfos::Email2_MouseDown(int, int) { AppuiLien(OnEmail2); return true; }
void WinInfos::Email1_MouseExit() { PointeurFleche(Email1); }
void WinInfos::Email1_MouseEnter() { PointeurDoigt(Email1); }
bool WinInfos::Email1_MouseDown(int, int) { AppuiLien(OnEmail1); return true; }
void WinInfos::Email1_MouseUp(int x, int y) { LacherLien(Email1, OnEmail1, x, y, [this] { OuvrirCourriel(Email1); }); }
bool WinInfos::CanvDevLogo_MouseDown(int, int) { AppuiLien(OnDevLogo); return true; }
void WinInfos::CanvDevLogo_MouseEnter() { PointeurDoigt(CanvDevLogo); }
void WinInfos::CanvDevLogo_MouseExit() { PointeurFleche(CanvDevLogo); }
void WinInfos::CanvDevLogo_MouseUp(int x, int y) {
    LacherLien(CanvDevLogo, OnDevLogo, x, y, [] { ouvrirWeb(kSiteOutil); });
}

// ---- Buttons and drawing -----------------------------------------------------------------

void WinInfos::BoutonOk_Pressed() { FermeFentr(); }
void WinInfos::BevButtDon_MouseEnter() { PointeurDoigt(BevButtDon); }
void WinInfos::BevButtDon_MouseExit() { PointeurFleche(BevButtDon); }

// The donation is recorded on the click itself, whether or not the page opens. Without an App
// object only the recording is skipped.
void WinInfos::BevButtDon_Pressed() {
    PointeurFleche(BevButtDon);
    if (App* app = App::instance()) app->DejaDonne = true;
    ouvrirWeb(URLPageDon);
    FermeFentr();
}

void WinInfos::BevButtDejDon_Pressed() {
    if (App* app = App::instance()) app->DejaDonne = true;
    FermeFentr();
}

void WinInfos::CanvIcon_Paint(QPainter& g) { g.drawPixmap(0, 0, x_IconApp_128::IconApp_128()); }

// The choice is made at each painting, so a change of theme shows at the next repaint.
void WinInfos::CanvDevLogo_Paint(QPainter& g) {
    g.drawPixmap(0, 0, Plat::darkMode() ? x_Kalvo_Logo_Dm::Kalvo_Logo_Dm() : x_Kalvo_Logo_Lm::Kalvo_Logo_Lm());
}

// ---- Help tags, UI-blocking labels, activation ----------------------------------------------

void WinInfos::AffMasqHelpTag(const QString& key, const QString& text) {
    // The list returned by one call is the input of the next, so the result has to be stored each
    // time.
    MemRctCtrlNomHlpTgTxt = Fncts::CmAffMasqHelpTag(this, MemRctCtrlNomHlpTgTxt, key, text);
}

void WinInfos::LabBlockUI_Opening(QLabel* label) {
    // Passes this same handler along as a callback, together with the window's list of labels.
    Fncts::LabBlockUIOpening(this, LabBlockUI, label, [this](QLabel* l) { LabBlockUI_Opening(l); });
}

void WinInfos::Event_Activated() { Fncts::CmLabBlockUI(2, this, nullptr, nullptr); }

void WinInfos::changeEvent(QEvent* event) {
    // ActivationChange comes both when the window gains and when it loses activation;
    // isActiveWindow() keeps only the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Event_Activated();
    QDialog::changeEvent(event);
}

// The comparison is case-sensitive: "opening" gives false.
bool WinInfos::IsEventImplemented(const QString& eventName) {
    return eventName == QLatin1String("Opening") || eventName == QLatin1String("CancelClosing") ||
           eventName == QLatin1String("Activated");
}
