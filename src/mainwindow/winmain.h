#pragma once
// The main window: its controls, the working state of a conversion (file text, rule list,
// presets, the settings snapshot the worker owns a copy of, the batch queue) and the
// operations that act on it. The operations live in the folder of the part of the program
// they belong to (engine/, rules/, batch/, settings/...); this class only gathers them.

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "platform/textencoding.h"
#include "settings/interfaceth.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QThread;
class QTimer;
class Canvas;
class ProgressWheel;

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
    void CreateControls();
    void Event_Opening();
    bool Event_CancelClosing(bool appQuitting);
    bool Event_KeyDown(const QString& key);
    void Event_Activated();
    void Event_Resized();
    void TimerQuit_Action();
    void LabBlockUI_Opening(QLabel* label);
    void PopupTailleTextEdField_SelectionChanged();
    void PopupTailleTextListe_SelectionChanged();
    void AffMasqHelpTag(const QString& key, const QString& text);
    QString StTextLire(const QString& text);
    void StTextEcrire(const QString& text);
    void AffCanvDrag(int left, int top, int width, int height);

    // ---- Engine: conversion, preview and save (engine/) ------------------------------------

    // ---- Rule list (rules/) ---------------------------------------------------------------

    // ---- Drops and batch (batch/) ---------------------------------------------------------

    // ---- Settings and presets (settings/) -------------------------------------------------

    // ---- Update check (about/) ------------------------------------------------------------

protected:
    explicit WinMain(QWidget* parent = nullptr);
};
