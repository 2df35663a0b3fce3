#pragma once
// The main window: its controls, the working state of a conversion (file text, rule list,
// presets, the settings snapshot the worker owns a copy of, the batch queue) and the
// operations that act on it. The operations live in the folder of the part of the program
// they belong to (engine/, rules/, batch/, settings/...); this class only gathers them.

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "platform/textencoding.h"
#include "settings/interfaceth.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QThread;
class QTimer;
class Canvas;
class DropZone;
class ProgressWheel;
namespace Engine {
struct PreviewText;
}

// The window derives from the snapshot, so the snapshot's fields are the window's own
// `Th...` members and the worker can take a plain copy of them.
class WinMain : public QWidget, public InterfaceTh {
    Q_OBJECT
public:
    // The one main window, created on first call.
    static WinMain* instance();
    // The instance if it exists, without creating it.
    static WinMain* existing();
    ~WinMain() override;

    // ---- Properties (the Th... snapshot fields come from InterfaceTh) ---------------------
    QStringList FinDeLigne;          // LF, CR LF, CR for rows 1..3 of the line-ending popup
    EncText TexteFichier;            // the file last read, as read in the source encoding
    bool EncodEnCours = true;        // busy: a batch runs, or the rule list is being refilled
    QStringList FichsDD;             // the batch queue (absolute paths)
    QString TextCanvDD;              // hint painted in the batch drop zone
    QStringList TampAlerte;          // worker's failure report: [message, file name] or empty
    QString TextDebug;
    QString DerDossSauv;             // folder the save dialog opens in (empty: none)
    QStringList TabListRech{8};      // presets: per preset, TAB-joined texts
    QStringList TabListRepl{8};
    QStringList TabListDrap{8};
    QString FichActuel;              // file shown in the preview (empty: none)
    QString TextAreaFichFont;

    // ---- Controls, in creation order; objectName = member name ----------------------------
    QGroupBox* GroupBoxFichier = nullptr;
    QPushButton* PushButtOuvFich = nullptr;
    QLabel* StaticTextFichier = nullptr;
    QPushButton* PushButtSauvFich = nullptr;
    ProgressWheel* ProgWheelEnc = nullptr;
    QComboBox* PopupEncodSrc = nullptr;
    QComboBox* PopupEncodDest = nullptr;
    QCheckBox* CheckBoxRechRempl = nullptr;
    QPushButton* PushButtAdd = nullptr;
    QPushButton* PushButtSupp = nullptr;
    QTableWidget* ListBoxRechRempl = nullptr;
    QPlainTextEdit* TextAreaFich = nullptr;
    QComboBox* PopupTailleTextEdField = nullptr;
    QComboBox* PopupTailleTextListe = nullptr;
    QComboBox* PopupEoF = nullptr;
    QCheckBox* CheckBoxConservTypCre = nullptr;
    Canvas* CanvasMultiDD = nullptr;
    QLabel* StTextDeVers = nullptr;
    QLabel* StTextConvEoF = nullptr;
    QCheckBox* CheckBoxConservDates = nullptr;
    QTimer* TimerFinEncod = nullptr;
    QTimer* TimerDebug = nullptr;
    Canvas* CanvDrag = nullptr;
    QTimer* TimerVerMaJ = nullptr;
    QPushButton* PushButtCheck = nullptr;
    QTimer* TimerListBox = nullptr;
    Canvas* CanvPtitRond = nullptr;
    QPushButton* PushButtInvCol = nullptr;
    QCheckBox* CheckBoxSpecial = nullptr;
    QTimer* TimerQuit = nullptr;
    QLineEdit* TextFieldTxtEoF = nullptr;
    QLineEdit* TextFieldTxtTab = nullptr;
    QLabel* StTextTxtEoF = nullptr;
    QLabel* StTextTxtTab = nullptr;
    Canvas* CanvFocus = nullptr;
    QList<QLabel*> LabBlockUI;       // the UI-blocking label set, by index
    QNetworkAccessManager* URLCnctVerMaJ = nullptr;
    QThread* ThreadEncod = nullptr;
    QPushButton* PushButtDebug = nullptr;
    QComboBox* PopupNoRegl = nullptr;
    QLabel* StTextTxtRegl = nullptr;
    QCheckBox* CheckBoxCasseSbl = nullptr;
    QLabel* StTextModif = nullptr;

    // ---- Window: construction, layout, events (mainwindow/) ------------------------------
    // The content area below the menu bar: it holds the drawn controls, and every design
    // place and size is counted from its top left corner.
    QWidget* contentArea() const { return Contenu_; }
    void Layout();
    void CreateControls();
    void CreateControls0();
    void CreateControls1();
    // Binds the controls' events to the window's handlers, once, at construction.
    void ConnectHandlers();
    // The controls' own opening events, raised after construction and before Event_Opening.
    void ControlsOpening();
    DropZone* DropZoneFichier = nullptr;  // the drags over GroupBoxFichier
    DropZone* DropZoneMultiDD = nullptr;  // the drags over CanvasMultiDD
    void Event_Opening();
    bool Event_CancelClosing(bool appQuitting);
    bool Event_KeyDown(const QString& key);
    void Event_Activated();
    void Event_Resized();
    // Whether the window class handles the window event of that name.
    static bool IsEventImplemented(const QString& eventName);
    void TimerQuit_Action();
    void LabBlockUI_Opening(QLabel* label);
    void PopupTailleTextEdField_SelectionChanged();
    void PopupTailleTextListe_SelectionChanged();
    void AffMasqHelpTag(const QString& key, const QString& text);
    QString StTextLire(const QString& text);
    void StTextEcrire(const QString& text);
    void AffCanvDrag(int left, int top, int width, int height);
    // The rule list's row height, lowering Qt's minimum row height when it is below it.
    void HauteurLignesListe(int hauteur);
    // The items of the window's menu bar, in the order the window lists them; nullptr while
    // the window has no menu bar. The commands themselves find their items through the
    // application's bar (menus/menubar1.h).
    QAction* AideMenu() const;
    QAction* AppleVMaJ() const;
    QAction* UntitledSeparator() const;
    QAction* AppleDon() const;
    QAction* AppleApropos() const;
    QAction* UntitledSeparator4() const;
    QAction* AideAide() const;
    QAction* EditMenu() const;
    QAction* ApplePrefs() const;
    QAction* UntitledSeparator1() const;
    QAction* EditSelectAll() const;
    QAction* EditClear() const;
    QAction* EditPaste() const;
    QAction* EditCopy() const;
    QAction* EditCut() const;
    QAction* UntitledSeparator3() const;
    QAction* EditUndo() const;
    QAction* FichMenu() const;
    QAction* FichierQuitter() const;
    QAction* UntitledSeparator2() const;
    QAction* FichierTriListRR() const;
    QAction* FichierVrifListRR() const;
    QAction* FichierSauvListRR() const;
    QAction* FichierOuvr2ListRR() const;
    QAction* FichierOuvrListRR() const;
    QAction* UntitledSeparator0() const;
    QAction* FichierSauvFich() const;
    QAction* FichierOuvrFich() const;
    QStringList MemRctCtrlNomHlpTgTxt;  // the help tags recorded at the opening, then their keys
    int DefStTextSize = 0;              // the status label's normal font size, read once
    QString RetPath;                    // the status text last written, CR LF where it was cut

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A drawn control's design rectangle (content coordinates) and the sides it keeps.
    enum Verrou { VG = 1, VH = 2, VD = 4, VB = 8 };
    struct Dessin {
        QWidget* w;
        QRect r;
        int verrous;
    };
    QList<Dessin> Dessins_;
    QWidget* Contenu_ = nullptr;
    class PreviewDisplay* Apercu_ = nullptr;  // made on first use, after the text area
    class PreviewDisplay* apercu();
    QString OuvertureEnCours_;                // a big file being opened, until it is shown
    void LancerOuverture(const QString& f, int n);
    void MontrerApercu(const Engine::PreviewText& p, bool ouverture);
    // The save button and the menu's save item wait while a preview is worked out: the text
    // read and the mark are not yet those the save would write. Held from the start of the
    // work to the conversion shown; meanwhile the enabling rules' state is kept aside.
    void RetenirSauvFich();
    void LibererSauvFich();
    bool SauvFichRetenu_ = false;             // the save waits for a conversion
    bool SauvFichVoulu_ = false;              // the button's state once it is shown
    void Dessiner(QWidget* w, int left, int top, int width, int height, int verrous);
    QAction* ItemMenu(const QString& name) const;
    void PlacerControles();

public:

    // ---- Engine: conversion, preview and save (engine/) ------------------------------------
    // The window's side of engine/conversion.h: these read the window's own snapshot and, for
    // the file dates, App (main thread). The batch worker calls the Engine functions with its
    // own snapshot copy instead and hands the dates back.
    void FairePopupEoF();
    // Decodes text.bytes as ThEncodSrc, converts line endings, applies the rules. Without a
    // converter: the text unprocessed after "Pouet", or "" while the worker runs.
    QString ReEncLFtexte(const EncText& text, int n);
    QString RecherchRempl(const QString& text, int n);
    QString ZzSpecial(const QString& text);  // hidden special mode: never switched on
    // True on failure. Reads into TexteFichier; the dates go to App::DateCreat/DateModif.
    bool LireFichier(const QString& file);
    // True on failure: the target is then left as it was. Writes in ThEncodDest, with App's
    // dates when ThDrapConsvDates.
    bool SauvFichier(const QString& file, const QString& text);
    // After a SauvFichier that failed because the text holds a character the destination
    // cannot write: that character and its line (from 1). Both 0 after any other outcome.
    char32_t EchecEcritCarac = 0;
    int EchecEcritLigne = 0;
    // preview and save (engine/preview_winmain.cpp; the file box and buttons in batch/singlefile.cpp)
    // Opens and previews a file; an empty path asks for one.
    void ActOuvrF(const QString& file);
    // Saves the previewed conversion under a chosen name; during a batch, requests its stop.
    void ActSauvF();
    // A file that cannot be read for the preview: the read message, the preview emptied.
    void EchecLectApercu();
    // The window holds no file's text any more (a failed open, the end of a batch): it forgets
    // the previewed file as well, so that a save offers the empty text under the default name,
    // never over a file whose text it no longer has.
    void OublierFichier(const EncText& vide);
    // The text area shows text. A long text goes in piece by piece between events
    // (engine/preview_display.h); the save does not wait for it: the text shown is a whole
    // conversion, and the save works it out again from the text read.
    void AffApercu(const QString& text);
    // A preview is worked out or its text still goes in.
    bool ApercuEnCours() const;
    // A preview is being worked out: no conversion exists yet for a save, whose button and
    // menu item stay disabled until it is shown.
    bool SauvFichAttend() const { return SauvFichRetenu_; }
    // The save button's enabled state as the enabling rules set it.
    void EnableSauvFich(bool enabled);
    // The preview of a settings change, or of the rule list's Sort and Check (rule
    // placeholders already substituted): the text last read processed again with its mark; a
    // big one is worked out off this thread.
    void RafraichirApercu(int n);
    // Drops on the file box: the dropped items as local paths (an empty entry: an item that
    // brings no local file); unreadable: the positions of the files whose names no path can
    // hold (DropZone::Items), refused with the read message.
    void GroupBoxFichier_DropObject(const QStringList& items, const QList<int>& unreadable = {});
    bool GroupBoxFichier_DragEnter(const QStringList& items);  // always false: the drag goes on
    void GroupBoxFichier_DragExit();
    // The drop highlight: the canvas darkened, its corners rounded.
    void CanvDrag_Paint(class QPainter& g);
    void PushButtOuvFich_Pressed();
    void PushButtSauvFich_Pressed();

    // ---- Rule list (rules/) ---------------------------------------------------------------
    // The list box shows rows 0..n of the rule arrays. ListBoxRechRempl_Opening sets its
    // columns and binds its cell events (edit start and end, check box toggled, background)
    // to the four handlers below: bind nothing else of the list box. Cell access for other
    // folders: rules/listboxcells.h.
    void AffListeRR(int n);
    int RetNbEltsList() const;
    void ListBoxRechRempl_Opening();
    void ListBoxRechRempl_CellFocusReceived(int row, int column);
    void ListBoxRechRempl_CellFocusLost(int row, int column);
    void ListBoxRechRempl_CellAction(int row, int column);
    bool ListBoxRechRempl_PaintCellBackground(class QPainter& g, const QRect& cell, int row,
                                              int column);
    // Rule-list file: what the File menu's three commands call.
    void SauvListeRR();
    void LireListeRR(bool deuxFichiers);
    // Check, sort and nesting test work on the arrays only; the callers redisplay the list.
    bool VerifListeRR(int finNbre, bool alertes);
    void TrierListeRR(int n);
    bool VerifImbric(int n);
    void CanvPtitRond_Paint(class QPainter& g);
    // Placeholders in and out of rows 1..n around a conversion. Callers use PrepListeRRGuard
    // (rules/prepguard.h), which makes the backward pass even when the conversion throws.
    void PrepListeRR(int finNbre, bool forward, bool interactive);
    void TextFieldTxtEoF_TextChanged();
    void TextFieldTxtTab_TextChanged();
    QString MemMeTextEoF;  // the last text each placeholder field accepted
    QString MemMeTextTab;
    // Editing: the rules box, the case box and the buttons "+", "-", "✓" and "⇄".
    void CheckBoxRechRempl_ValueChanged();
    void CheckBoxCasseSbl_ValueChanged();
    void PushButtAdd_Pressed();
    void PushButtSupp_Pressed();
    void PushButtCheck_Pressed();
    void PushButtInvCol_Pressed();
    void TimerListBox_Action();
    // Handlers of controls that are never shown or started; kept bound as the design has them.
    void TimerDebug_Action();
    void CheckBoxSpecial_ValueChanged();
    void PushButtDebug_Pressed();
    struct ImbricCache;  // the last nesting test, kept until the search texts change
    std::shared_ptr<ImbricCache> ImbricCache_;

    // ---- Drops and batch (batch/) ---------------------------------------------------------
    // Batch drop zone. Dropped items arrive as local paths, in drag order; an empty entry
    // stands for an item that brings no local file, or for one of the unreadable files
    // (positions in items) whose names no path can hold: those are refused with the read message.
    void CanvasMultiDD_DropObject(const QStringList& items, const QList<int>& unreadable = {});
    bool CanvasMultiDD_DragEnter(const QStringList& items);  // always false: the drag goes on
    void CanvasMultiDD_DragExit();
    void CanvasMultiDD_MouseEnter();
    void CanvasMultiDD_MouseExit();
    void CanvasMultiDD_Paint(class QPainter& g);
    // Launch (main thread), worker run (on ThreadEncod, over its own copies) and the report.
    void L_ThreadEncod();
    void ThreadEncod_Run();
    void TimerFinEncod_Action();
    // The batch's share of the stop requests: Escape (and the save button) while a batch
    // runs, and the close box's question while a batch runs. Both do nothing when idle.
    void DemandeArretBatch();
    void QuestionArretBatch();
    void DemarreThreadEncod();                 // one run of the worker over the queue
    struct BatchEtat;                          // the run being handed to the worker
    std::shared_ptr<BatchEtat> BatchEtat_;

    // ---- Settings and presets (settings/) -------------------------------------------------
    // Copies the settings controls into the snapshot; n >= 0 also rebuilds the rule arrays
    // from rows 0..n of the list box, n < 0 leaves them alone.
    void MemInterface(int n);
    // Diagnostic: reports in plain boxes where the snapshot differs from the controls.
    void CtrlMemInterf(int n);
    // The reaction to a settings change: encoding row, snapshot, check, preview and mark.
    void ChangeConfig(int n, bool encodingsChanged, bool listChanged, bool verify);
    void PopupEncodSrc_SelectionChanged();
    void PopupEncodDest_SelectionChanged();
    void PopupEoF_SelectionChanged();
    void CheckBoxConservDates_ValueChanged();  // also serves CheckBoxConservTypCre
    // Up (character 30) and Down (31) step the source encoding; always false.
    bool CanvFocus_KeyDown(const QString& key);
    // Presets (text form: settings/preset.h). Puts preset k on screen, storing the one shown
    // before; returns what the load found: 1 lists cut, 2 empty rules removed, 3 both. Runs
    // with Fncts::AinitProg false, so the controls it sets raise no settings reaction.
    int ChangeNoReglage(int k);
    // Tells the user what a code of ChangeNoReglage means.
    void ChangeNoReglErr(int code);
    // Stores the settings on screen and the rule arrays into preset k.
    void ChangeNoReglMem(int k);
    void PopupNoRegl_SelectionChanged();
    int MemNo = -1;  // the preset on screen; -1 until the first load

    // ---- Update check (about/) ------------------------------------------------------------
    // The connection's finished reply: an answer with any HTTP status goes to ContentReceived;
    // a transport failure, a refused certificate, a time-out or an oversize answer to Error.
    void URLCnctVerMaJ_Finished(class QNetworkReply* reply);
    void URLCnctVerMaJ_ContentReceived(const QString& url, int httpStatus, const QByteArray& content);
    void URLCnctVerMaJ_Error(int errorNumber, const QString& message);
    // Evaluates the stored answer once the interface is idle, retrying every second until then.
    void TimerVerMaJ_Action();

protected:
    explicit WinMain(QWidget* parent = nullptr);
};
