#pragma once
// The Preferences dialog.
#include <QDialog>

class WinPrefs : public QDialog {
    Q_OBJECT
public:
    static WinPrefs* instance();
    // Shows the dialog modally; returns when it has closed.
    void ShowModal();

protected:
    explicit WinPrefs(QWidget* parent = nullptr);
};
