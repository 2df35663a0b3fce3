#pragma once
// The About window: icon, name, version, rights notice, information text, the maker's links,
// the donation buttons and the development tool's logo. At start-up the same window serves
// as the donation reminder.

#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>

class Canvas;
class QLabel;
class QPainter;
class QPushButton;
class QTextEdit;

class WinInfos : public QDialog {
    Q_OBJECT
public:
    // The one instance, built (and opened) on first call and again after it has closed.
    static WinInfos* instance();
    // The instance if one exists, without building it.
    static WinInfos* existing();
    // Shows the window modally; returns when it has closed.
    void ShowModal();

    // How the main window's opening shows the window: plain when no preferences were read,
    // as the donation reminder while no donation is recorded, else not at all.
    enum class ModeDemarrage { Aucun, Normal, RappelDon };
    static ModeDemarrage ModeAuDemarrage(bool aucunePref, bool dejaDonne);
    // Shows the window in that mode and returns once it has closed.
    static void AuDemarrage(bool aucunePref, bool dejaDonne);

    // Tests only (platform test mode): run inside the modal loop with the open window; a
    // window still open afterwards is closed by its Ok button. Without a hook, ShowModal
    // closes the window at once, as an Ok pressed straight away would.
    static void setTestHook(std::function<void(WinInfos*)> hook);

    // ---- Properties -------------------------------------------------------------------------
    bool OnWeb1 = false;
    bool OnEmail1 = false;
    bool OnEmail2 = false;
    bool OnWeb2 = false;
    bool DrapMovableModal = false;  // open: only the window's own buttons may close it
    bool DrapMenuTemp = false;      // Fncts::DrapMenu as it was when the window opened
    bool OnDevLogo = false;

    // ---- Controls, in creation order; objectName = member name --------------------------------
    QLabel* StaticTextVersion = nullptr;
    QLabel* StTextCopRight = nullptr;
    QTextEdit* TexteInfo = nullptr;
    QPushButton* BoutonOk = nullptr;
    QLabel* StaticTextNomProg = nullptr;
    QLabel* Web2 = nullptr;
    QLabel* Web1 = nullptr;
    QLabel* Email2 = nullptr;
    QLabel* Email1 = nullptr;
    QPushButton* BevButtDon = nullptr;
    QPushButton* BevButtDejDon = nullptr;
    Canvas* CanvIcon = nullptr;
    Canvas* CanvDevLogo = nullptr;
    QList<QLabel*> LabBlockUI;

    // ---- Handlers (x, y relative to the control) ---------------------------------------------
    void BoutonOk_Pressed();
    void Web2_MouseExit();
    void Web2_MouseEnter();
    void Web2_MouseUp(int x, int y);
    bool Web2_MouseDown(int x, int y);
    void Web1_MouseExit();
    void Web1_MouseEnter();
    void Web1_MouseUp(int x, int y);
    bool Web1_MouseDown(int x, int y);
    void Email2_MouseExit();
    void Email2_MouseEnter();
    void Email2_MouseUp(int x, int y);
    bool Email2_MouseDown(int x, int y);
    void Email1_MouseExit();
    void Email1_MouseEnter();
    bool Email1_MouseDown(int x, int y);
    void Email1_MouseUp(int x, int y);
    void BevButtDon_MouseEnter();
    void BevButtDon_MouseExit();
    void BevButtDon_Pressed();
    void BevButtDejDon_Pressed();
    void CanvIcon_Paint(QPainter& g);
    void CanvDevLogo_Paint(QPainter& g);
    bool CanvDevLogo_MouseDown(int x, int y);
    void CanvDevLogo_MouseEnter();
    void CanvDevLogo_MouseExit();
    void CanvDevLogo_MouseUp(int x, int y);
    void LabBlockUI_Opening(QLabel* label);

    // ---- Window events and services ---------------------------------------------------------
    void Event_Opening();
    bool Event_CancelClosing(bool appQuitting);  // true keeps the window open
    void Event_Activated();
    void AffMasqHelpTag(const QString& key, const QString& text);
    static bool IsEventImplemented(const QString& eventName);
    void FermeFentr();

    // The mail subject of the mail links, and the addresses behind the links.
    static QString SujetCourriel();
    static const QString kSiteOutil;

protected:
    explicit WinInfos(QWidget* parent = nullptr);
    void Layout();
    void CreateControls();
    void CreateControls0();
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QStringList MemRctCtrlNomHlpTgTxt;
    void AppuiLien(bool& flag);
    void LacherLien(QWidget* control, bool& flag, int x, int y, const std::function<void()>& action);
    void OuvrirCourriel(const QLabel* label);
    static void PointeurDoigt(QWidget* control);
    static void PointeurFleche(QWidget* control);
};
