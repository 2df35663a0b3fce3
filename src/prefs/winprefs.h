#pragma once
// The Preferences dialog: seven preferences of App and Fncts, applied in memory by OK.

#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>

class QCheckBox;
class QCloseEvent;
class QLabel;
class QPushButton;
class QSlider;

class WinPrefs : public QDialog {
    Q_OBJECT
public:
    // The one instance, built when none is open (first use, or the previous one closed).
    static WinPrefs* instance();
    // The open instance, without building one.
    static WinPrefs* existing();
    // Shows the dialog modally; returns when it has closed. In test mode the hook runs once
    // the dialog shows; a dialog still open after it is cancelled.
    void ShowModal();
    static void setTestHook(std::function<void(WinPrefs*)> hook);
    // Asks the dialog to close, through its closing rule.
    bool Close();

    bool DrapMovableModal = false;
    bool DrapMenuTemp = false;

    // ---- Controls, in creation order; objectName = member name ----
    QPushButton* PushButtOk = nullptr;
    QPushButton* PushButtAnnuler = nullptr;
    QCheckBox* CheckBoxFileType = nullptr;
    QLabel* StTextPref1 = nullptr;
    QCheckBox* CheckBoxAutoUpdt = nullptr;
    QCheckBox* CheckBoxAlertBatch = nullptr;
    QCheckBox* CheckBoxVrifListRR = nullptr;
    QList<QLabel*> LabBlockUI;  // the UI-blocking label set, by index
    QCheckBox* CheckBoxAffHlpTg = nullptr;
    QLabel* StTextVolume = nullptr;
    QSlider* SliderVol = nullptr;
    QCheckBox* CheckBoxNomEncod = nullptr;

    void PushButtOk_Pressed();
    void PushButtAnnuler_Pressed();
    void LabBlockUI_Opening(QLabel* label);
    void CheckBoxAffHlpTg_ValueChanged();
    void SliderVol_ValueChanged();
    // Whether the dialog's class handles the window event of that name.
    static bool IsEventImplemented(const QString& eventName);
    bool Event_CancelClosing(bool appQuitting);
    void Event_Opening();
    void Event_Activated();
    void AffMasqHelpTag(const QString& key, const QString& text);

    ~WinPrefs() override;

protected:
    explicit WinPrefs(QWidget* parent = nullptr);
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Escape: the Cancel button.
    void reject() override;

private:
    void Layout();
    void CreateControls();
    void CreateControls0();
    // The help tags recorded at the run's first opening, then their keys; kept for the run.
    static QStringList MemRctCtrlNomHlpTgTxt;
};
