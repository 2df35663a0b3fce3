#pragma once
// The About window.
#include <QDialog>

class WinInfos : public QDialog {
    Q_OBJECT
public:
    static WinInfos* instance();
    // Shows the window modally; returns when it has closed.
    void ShowModal();

protected:
    explicit WinInfos(QWidget* parent = nullptr);
};
