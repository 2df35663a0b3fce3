// The About window: its controls and texts, its closing rule, its links and donation
// buttons, its pictures, and the way the main window's opening shows it.
#include <QLabel>
#include <QStyle>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QUrlQuery>

#include "testmain.h"
#include "about/wininfos.h"
#include "app/app.h"
#include "app/fncts.h"
#include "app/localisation.h"
#include "mainwindow/canvas.h"

namespace {

// Lists the targets handed to the desktop, in the order of the requests. init() resets the fakes,
// so a list holds only what the current test opened.
QStringList pages() {
    QStringList out;
    for (const Plat::DesktopRecord& r : Plat::desktopRecords()) out << r.target;
    return out;
}

// Opens the window as the menu command does and runs `pendant` while it is open.
void ouvrir(const std::function<void(WinInfos*)>& pendant) {
    // The hook is emptied again after ShowModal() because the callers' lambdas capture local
    // variables by reference. Left in place, it would run on the next window with references to
    // variables that no longer exist.
    WinInfos::setTestHook(pendant);
    WinInfos::instance()->ShowModal();
    WinInfos::setTestHook({});
}

// Calls one paint handler directly on a transparent image of the canvas's size. The result holds
// only what that handler drew, without the window's background, so it can be compared pixel by
// pixel.
QImage peindre(Canvas* c, void (WinInfos::*paint)(QPainter&), WinInfos* w) {
    QImage img(c->size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter g(&img);
    (w->*paint)(g);
    return img;
}

}  // namespace

// The tests share one App, and each opens its own window through a hook that runs while the window
// is up. The checks on the window belong inside that hook; what follows it can only look at
// lasting state, such as the flags, DejaDonne and the recorded pages.
class TestWinInfos : public QObject {
    Q_OBJECT
    App* app = nullptr;

private slots:
    void initTestCase() {
        app = new App;
        app->registerApp();
    }

    // Sets the state the tests start from: idle interface, help tags on, no donation noted. These
    // are globals or members of the shared App, so without this a donation click in one test would
    // leave DejaDonne true for the next.
    void init() {
        Plat::resetFakes();
        Fncts::DrapMenu = true;
        Fncts::AffHelpTag = true;
        app->DejaDonne = false;
    }

    // The start-up tests set the hook without ouvrir(), so it is removed here, even after a check
    // that failed. No window may outlive its test, since instance() would hand the same one to the
    // next.
    void cleanup() {
        WinInfos::setTestHook({});
        QVERIFY(!WinInfos::existing());
    }

    // The first column is the object name used for the lookup, the second the design rectangle
    // within the window and the third the visibility at a normal opening.
    void controls_data() {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<bool>("visible");
        QTest::newRow("StaticTextVersion") << "StaticTextVersion" << QRect(310, 151, 100, 16) << true;
        QTest::newRow("StTextCopRight") << "StTextCopRight" << QRect(20, 179, 390, 16) << true;
        QTest::newRow("TexteInfo") << "TexteInfo" << QRect(20, 205, 390, 162) << true;
        QTest::newRow("BoutonOk") << "BoutonOk" << QRect(336, 440, 74, 20) << true;
        QTest::newRow("StaticTextNomProg") << "StaticTextNomProg" << QRect(111, 139, 208, 36) << true;
        QTest::newRow("Web2") << "Web2" << QRect(20, 375, 190, 12) << true;
        QTest::newRow("Web1") << "Web1" << QRect(20, 390, 190, 12) << false;
        QTest::newRow("Email2") << "Email2" << QRect(250, 375, 160, 12) << true;
        QTest::newRow("Email1") << "Email1" << QRect(250, 390, 160, 12) << false;
        QTest::newRow("BevButtDon") << "BevButtDon" << QRect(302, 411, 108, 20) << true;
        QTest::newRow("BevButtDejDon") << "BevButtDejDon" << QRect(20, 411, 166, 20) << false;
        QTest::newRow("CanvIcon") << "CanvIcon" << QRect(151, 14, 128, 128) << true;
        QTest::newRow("CanvDevLogo") << "CanvDevLogo" << QRect(20, 439, 148, 22) << true;
        QTest::newRow("LabBlockUI") << "LabBlockUI" << QRect(0, 0, 16, 16) << false;
        QTest::newRow("LabBlockUI1") << "LabBlockUI1" << QRect(0, 0, 16, 16) << false;
    }
    void controls() {
        QFETCH(QString, nom);
        QFETCH(QRect, place);
        QFETCH(bool, visible);
        ouvrir([&](WinInfos* w) {
            auto* c = w->findChild<QWidget*>(nom);
            QVERIFY(c);
            // Links are recognised by being underlined labels, not by name, so another underlined
            // label would fall under the looser size rule too.
            if (qobject_cast<QLabel*>(c) && c->font().underline()) {
                // A link is as large as its text needs, at least its design size, and keeps
                // its top and the side it is aligned on.
                QCOMPARE(c->y(), place.y());
                // Email2 is designed at x = 250 with a width of 160, so its right() is 409. If its
                // text needed 180 pixels, it would start at 230 and still end at 409. A link
                // aligned left grows the other way and keeps its x.
                if (static_cast<QLabel*>(c)->alignment() & Qt::AlignRight) QCOMPARE(c->geometry().right(), place.right());
                else QCOMPARE(c->x(), place.x());
                QVERIFY(c->width() >= place.width() && c->height() >= place.height());
            } else {
                QCOMPARE(c->geometry(), place);
            }
            // isVisible() is true only while the window itself is shown, so this check has a
            // meaning only inside the hook.
            QCOMPARE(c->isVisible(), visible);
        });
    }

    // Each link shows its whole text, descenders included, and its underline, in the font
    // this platform gives it.
    void linksShowTextAndUnderline() {
        ouvrir([&](WinInfos* w) {
            // Web1 and Email1 are hidden at this opening, but their font and geometry are set all
            // the same and can be measured.
            for (QLabel* l : {w->Web2, w->Web1, w->Email2, w->Email1}) {
                const QFontMetrics fm(l->font());
                const QRect dedans = l->contentsRect();
                // Rebuilds the rectangle the label gives its text: the size the font needs, placed
                // in the contents area by the label's own alignment.
                const QRect texte = QStyle::alignedRect(l->layoutDirection(), l->alignment(),
                                                        fm.size(Qt::TextSingleLine, l->text()), dedans);
                QVERIFY2(dedans.contains(texte), qPrintable(QStringLiteral("%1 %2x%3 in %4x%5").arg(l->objectName()).arg(texte.width()).arg(texte.height()).arg(dedans.width()).arg(dedans.height())));
                // Top plus ascent is the baseline, and underlinePos() is the distance from there
                // down to the underline.
                const int souligne = texte.top() + fm.ascent() + fm.underlinePos();
                // The lower limit is written as top plus height because QRect::bottom() is one
                // less than that. With a top of 0, a height of 12 and a line one pixel thick, the
                // underline may start at 11 at the latest.
                QVERIFY2(souligne >= dedans.top() && souligne + fm.lineWidth() <= dedans.top() + dedans.height(),
                         qPrintable(l->objectName()));
                // The two rows stay apart from the donation buttons under them, and the web
                // links from the mail links beside them.
                QVERIFY(l->geometry().bottom() < w->BevButtDon->y());
                QVERIFY(w->Web2->geometry().right() < w->Email2->x() && w->Web1->geometry().right() < w->Email1->x());
            }
        });
    }

    void textsAndWindow() {
        ouvrir([&](WinInfos* w) {
            QCOMPARE(w->windowTitle(), Localisation::Menu_AppleApropos());
            QCOMPARE(w->size(), QSize(430, 480));
            // Equal minimum and maximum sizes are what keeps the user from resizing the window.
            QCOMPARE(w->minimumSize(), w->maximumSize());
            QVERIFY(w->isModal());
            QVERIFY(!(w->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                                          Qt::WindowMaximizeButtonHint)));
            QCOMPARE(w->StaticTextVersion->text(), QStringLiteral("v.1.5.7"));
            // The date, the time and the zone are joined by no-break spaces, U+00A0. Ordinary
            // spaces would look the same on screen but fail the comparison.
            QCOMPARE(w->StaticTextVersion->toolTip(),
                     Fncts::TypeCompil() + QStringLiteral(" - 2024-04-19\u00A017:15\u00A0CET"));
            QCOMPARE(w->StTextCopRight->text(), App::LongVersion() + QStringLiteral(". Tous droits réservés."));
            QCOMPARE(w->StaticTextNomProg->text(), QStringLiteral("Orvandel"));
            const QString info = w->TexteInfo->toPlainText();
            // The licence comes after the information text, separated by lines that hold a single
            // space rather than by empty ones.
            QVERIFY(info.startsWith(Localisation::Infos_Texte() + QStringLiteral("\n \n \n")));
            QVERIFY(info.contains(u"General Public License"));
            QVERIFY(w->TexteInfo->isReadOnly());
            QCOMPARE(w->TexteInfo->lineWrapMode(), QTextEdit::WidgetWidth);
            QCOMPARE(w->BoutonOk->text(), Localisation::Btn_Ok());
            QVERIFY(w->BoutonOk->isDefault());
            QCOMPARE(w->BevButtDon->text(), QStringLiteral("Faire un don…"));
            QCOMPARE(w->BevButtDejDon->text(), QStringLiteral("J'ai déjà donné !"));
            QVERIFY(w->Web2->text().startsWith(u"https://"));
            QVERIFY(w->Email2->text().contains(u'@'));
            QCOMPARE(w->Web2->palette().color(QPalette::WindowText), QColor(0, 0, 255));
            QVERIFY(w->Web2->font().underline() && w->Email2->font().underline());
            QVERIFY(w->Email2->alignment() & Qt::AlignRight);
            QVERIFY(w->StaticTextNomProg->font().bold());
            QCOMPARE(w->StaticTextNomProg->font().pointSize(), 16);
            // The donation buttons' face shows the light peach behind the caption.
            const QImage face = w->BevButtDon->grab().toImage();
            // The sampled point lies close to the top left corner of the 108 by 20 button, clear
            // of the caption, so a letter's pixel cannot be read in place of the face colour.
            QCOMPARE(QColor(face.pixel(4, 3)), QColor(0xFF, 0xE8, 0xB8));
        });
    }

    // Opened from an idle interface: busy while open, idle again after; opened while the
    // interface is busy (the start-up), it stays busy. Every close but the buttons' is refused.
    void modalAndClosingRule_data() {
        QTest::addColumn<bool>("menuAvant");
        QTest::newRow("from the menu") << true;
        QTest::newRow("during the start-up") << false;
    }
    void modalAndClosingRule() {
        // The flag's value before the opening is the only thing that differs between the rows, and
        // the same value is expected back at the end.
        QFETCH(bool, menuAvant);
        Fncts::DrapMenu = menuAvant;
        WinInfos* premier = nullptr;
        ouvrir([&](WinInfos* w) {
            premier = w;
            QVERIFY(w->isVisible());
            QVERIFY(!Fncts::DrapMenu);
            // While the window is open, instance() must return it and not build a second one.
            QCOMPARE(WinInfos::instance(), w);
            w->close();
            QVERIFY(w->isVisible());
            QTest::keyClick(w, Qt::Key_Escape);
            QVERIFY(w->isVisible());
            // One beep for the refused close() and one for the refused Escape. The count starts
            // from zero because init() has reset the fakes.
            QCOMPARE(Plat::beepCount(), 2);
            QTest::keyClick(w, Qt::Key_Return);  // Return presses Ok
            QVERIFY(!w->isVisible());
        });
        // The earlier value is restored, not simply set to true: with a busy start the flag has to
        // be false both before and after.
        QCOMPARE(bool(Fncts::DrapMenu), menuAvant);
        QVERIFY(!WinInfos::existing());
        QCOMPARE(app->DejaDonne, false);
        QVERIFY(pages().isEmpty());
        // The next request builds a new window from its design.
        QPointer<WinInfos> ancien(premier);
        // QTRY_VERIFY keeps the event loop running while it waits, which lets the postponed
        // deletion take place.
        QTRY_VERIFY(!ancien);
        ouvrir([&](WinInfos* w) { QVERIFY(!w->BevButtDejDon->isVisible()); });
    }

    void donationButtons_data() {
        QTest::addColumn<QString>("bouton");
        QTest::addColumn<bool>("donne");
        QTest::addColumn<QStringList>("ouvertes");
        QTest::newRow("Faire un don…") << "BevButtDon" << true
                                       << QStringList{"https://www.mervasse.fr/site/PayPage.html?Orvandel"};
        QTest::newRow("J'ai déjà donné !") << "BevButtDejDon" << true << QStringList{};
        QTest::newRow("Ok") << "BoutonOk" << false << QStringList{};
    }
    void donationButtons() {
        QFETCH(QString, bouton);
        QFETCH(bool, donne);
        QFETCH(QStringList, ouvertes);
        ouvrir([&](WinInfos* w) {
            // This button is hidden at a normal opening, so it is shown first, and the three rows
            // run with the same window state.
            w->BevButtDejDon->setVisible(true);
            w->findChild<QPushButton*>(bouton)->click();
            QVERIFY(!w->isVisible());
        });
        // init() has set DejaDonne to false, so a true here can only come from the click. Both
        // donation buttons set it, and Ok leaves it alone.
        QCOMPARE(app->DejaDonne, donne);
        QCOMPARE(pages(), ouvertes);
        for (const QString& p : pages()) QVERIFY(p.startsWith(u"https://"));
        QVERIFY(Fncts::DrapMenu);
    }

    // A link opens only when the button went down on it and comes up within it, edges included.
    void linkClickRule_data() {
        QTest::addColumn<bool>("appui");
        QTest::addColumn<QPoint>("lacher");  // relative to Web2
        QTest::addColumn<bool>("ouvre");
        QTest::newRow("inside") << true << QPoint(5, 5) << true;
        // Web2 is designed 190 wide and 12 high. Pixels inside it run from 0 to 189 and from 0 to
        // 11, so 190 and 12 lie one step beyond but are still accepted, while 191 is refused.
        QTest::newRow("right edge") << true << QPoint(190, 5) << true;
        QTest::newRow("bottom edge") << true << QPoint(5, 12) << true;
        QTest::newRow("past the right edge") << true << QPoint(191, 5) << false;
        QTest::newRow("left of it") << true << QPoint(-1, 5) << false;
        // Web2 starts at x = 20, so 240 relative to it is 260 in the window, which falls within
        // Email2's design range of 250 to 409. Releasing over another link must open neither of
        // them.
        QTest::newRow("over Email2") << true << QPoint(240, 5) << false;
        QTest::newRow("release without a press") << false << QPoint(5, 5) << false;
    }
    void linkClickRule() {
        QFETCH(bool, appui);
        QFETCH(QPoint, lacher);
        QFETCH(bool, ouvre);
        ouvrir([&](WinInfos* w) {
            // The handlers are called directly with chosen coordinates, which allows a release
            // outside the label. The press must return true and set OnWeb2, which the release then
            // depends on.
            if (appui) QVERIFY(w->Web2_MouseDown(5, 5));
            QCOMPARE(w->OnWeb2, appui);
            w->Web2_MouseUp(lacher.x(), lacher.y());
            // The release clears the flag whether or not the page opens. Otherwise a later release
            // without a press would count as a click.
            QVERIFY(!w->OnWeb2);
        });
        QCOMPARE(pages(), ouvre ? QStringList{QStringLiteral("https://www.mervasse.fr")} : QStringList{});
    }

    // Real mouse events reach the handlers: the mail link and the tool's logo.
    void mailAndLogoClicks() {
        QString adresse;
        ouvrir([&](WinInfos* w) {
            adresse = w->Email2->text();
            QTest::mouseClick(w->Email2, Qt::LeftButton, {}, QPoint(10, 6));
            QTest::mouseClick(w->CanvDevLogo, Qt::LeftButton, {}, QPoint(10, 10));
        });
        const QStringList p = pages();
        // The order matters below: the mail request comes first, as its link was clicked first,
        // and the logo's page second.
        QCOMPARE(p.size(), 2);
        const QUrl mail(p[0]);
        QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
        // The path and the subject are compared fully decoded, since a URL carries spaces, U+00A0
        // and other special characters in percent-encoded form.
        QCOMPARE(mail.path(QUrl::FullyDecoded), adresse);
        QCOMPARE(QUrlQuery(mail).queryItemValue(QStringLiteral("Subject"), QUrl::FullyDecoded),
                 QStringLiteral("A propos de Orvandel v.1.5.7 ") + Fncts::TypeCompil() +
                     QStringLiteral(" - 2024-04-19\u00A017:15\u00A0CET"));
        QVERIFY(p[1].startsWith(u"https://"));
    }

    void pointer() {
        ouvrir([&](WinInfos* w) {
            w->BevButtDon_MouseEnter();
            QCOMPARE(w->BevButtDon->cursor().shape(), Qt::PointingHandCursor);
            w->BevButtDon_MouseExit();
            QCOMPARE(w->BevButtDon->cursor().shape(), Qt::ArrowCursor);
            // A disabled link must keep the arrow. The same call after enabling it again gives the
            // hand, which shows that the enabled state decides and not a handler that does
            // nothing.
            w->Web2->setEnabled(false);
            w->Web2_MouseEnter();
            QCOMPARE(w->Web2->cursor().shape(), Qt::ArrowCursor);
            w->Web2->setEnabled(true);
            w->Web2_MouseEnter();
            QCOMPARE(w->Web2->cursor().shape(), Qt::PointingHandCursor);
        });
    }

    void logoFollowsDarkMode_data() {
        QTest::addColumn<bool>("sombre");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void logoFollowsDarkMode() {
        QFETCH(bool, sombre);
        // The mode is set before the window opens, so the window is built and painted under it.
        Plat::setFakeDarkMode(sombre);
        ouvrir([&](WinInfos* w) {
            const QImage logo = peindre(w->CanvDevLogo, &WinInfos::CanvDevLogo_Paint, w);
            QImage attendu(logo.size(), QImage::Format_ARGB32_Premultiplied);
            attendu.fill(Qt::transparent);
            QPainter g(&attendu);
            // The expected image has the same size, format and transparent ground as the one from
            // peindre(), so equality also proves that the logo is drawn unscaled at the top left
            // corner.
            g.drawPixmap(0, 0, sombre ? x_Kalvo_Logo_Dm::Kalvo_Logo_Dm() : x_Kalvo_Logo_Lm::Kalvo_Logo_Lm());
            g.end();
            QCOMPARE(logo, attendu);
            QVERIFY(!peindre(w->CanvIcon, &WinInfos::CanvIcon_Paint, w).isNull());
        });
    }

    // The version label's help tag follows the preference at each opening.
    void helpTag() {
        Fncts::AffHelpTag = false;
        // The tag is decided when the window opens, so each value of the preference needs a window
        // of its own.
        ouvrir([](WinInfos* w) { QVERIFY(w->StaticTextVersion->toolTip().isEmpty()); });
        Fncts::AffHelpTag = true;
        ouvrir([](WinInfos* w) { QVERIFY(w->StaticTextVersion->toolTip().startsWith(Fncts::TypeCompil())); });
    }

    void startupMode_data() {
        QTest::addColumn<bool>("aucunePref");
        QTest::addColumn<bool>("dejaDonne");
        QTest::addColumn<int>("mode");
        QTest::newRow("no preferences read") << true << false << int(WinInfos::ModeDemarrage::Normal);
        // Without preferences the result is Normal even when a donation is noted: dejaDonne counts
        // only once preferences have been read.
        QTest::newRow("no preferences read, donated") << true << true << int(WinInfos::ModeDemarrage::Normal);
        QTest::newRow("read, not donated") << false << false << int(WinInfos::ModeDemarrage::RappelDon);
        QTest::newRow("read, donated") << false << true << int(WinInfos::ModeDemarrage::Aucun);
    }
    void startupMode() {
        QFETCH(bool, aucunePref);
        QFETCH(bool, dejaDonne);
        QFETCH(int, mode);
        QCOMPARE(int(WinInfos::ModeAuDemarrage(aucunePref, dejaDonne)), mode);
        // Stands for the start-up, when the interface is still busy. The last check of this test
        // wants the flag still false after the window has closed.
        Fncts::DrapMenu = false;
        bool montre = false;
        QString texte;
        bool dejDonVisible = false;
        // The texts and the visibility are copied inside the hook because the window is already
        // closed when AuDemarrage() returns. montre stays false if no window was opened.
        WinInfos::setTestHook([&](WinInfos* w) {
            montre = true;
            texte = w->TexteInfo->toPlainText();
            dejDonVisible = w->BevButtDejDon->isVisible();
        });
        WinInfos::AuDemarrage(aucunePref, dejaDonne);
        QCOMPARE(montre, mode != int(WinInfos::ModeDemarrage::Aucun));
        if (!montre) return;
        const bool rappel = mode == int(WinInfos::ModeDemarrage::RappelDon);
        QCOMPARE(dejDonVisible, rappel);
        // Only the normal window starts with the information text; the reminder puts its own text
        // in its place and shows the second donation button.
        QCOMPARE(texte.startsWith(Localisation::Infos_Texte()), !rappel);
        QVERIFY(!Fncts::DrapMenu);
    }

    // The reminder's heading: the button's caption, bold, underlined, two points larger.
    void reminderHeading() {
        WinInfos::setTestHook([](WinInfos* w) {
            const QString titre = Localisation::Btn_FaireDon();
            // The caption "Faire un don…" has 13 characters, its ellipsis being a single one. The
            // cursor positions below are built on that length.
            QCOMPARE(titre.size(), 13);
            // The text area reads the request's CR line ends as paragraph ends.
            QCOMPARE(w->TexteInfo->toPlainText(),
                     titre + "\n\n" + Localisation::Infos_Text_Don().replace(u'\r', u'\n'));
            QVERIFY(!w->TexteInfo->textCursor().hasSelection());
            QTextCursor c(w->TexteInfo->document());
            // charFormat() describes the character before the cursor, so position 13 reads the
            // last character of the heading.
            c.setPosition(13);
            const QTextCharFormat titreF = c.charFormat();
            QVERIFY(titreF.fontWeight() >= QFont::Bold);
            QVERIFY(titreF.fontUnderline());
            QCOMPARE(titreF.fontPointSize(), w->TexteInfo->font().pointSizeF() + 2);
            // Thirteen characters and two paragraph ends make 15, so position 16 reads the first
            // character of the body, where the heading's format must have stopped.
            c.setPosition(16);
            QVERIFY(c.charFormat().fontWeight() < QFont::Bold);
            QVERIFY(!c.charFormat().fontUnderline());
        });
        // Preferences read and no donation noted is the one combination that brings up the
        // reminder.
        WinInfos::AuDemarrage(false, false);
    }
};

ORV_TEST_MAIN(TestWinInfos)
#include "test_wininfos.moc"
