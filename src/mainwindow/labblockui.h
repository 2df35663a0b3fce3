#pragma once
// The UI-blocking label set that each window carries: small hidden red labels, member 0 made
// with the window's controls, member 1 made when member 0 opens.

#include <QLabel>
#include <functional>

class LabBlockUI : public QLabel {
    Q_OBJECT
public:
    // The design member: "LabBlockUI", index 0, hidden, 16 x 16 at the top left corner.
    explicit LabBlockUI(QWidget* parent);
    // A member with a given index.
    LabBlockUI(QWidget* parent, qint64 index);

    // The window's handler of the member's opening; run by Opening().
    std::function<void(QLabel*)> onOpening;
    void Opening();
};
