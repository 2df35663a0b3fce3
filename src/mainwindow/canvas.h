#pragma once
// A plain drawing surface whose events are handed to the window's handlers.

#include <QStringList>
#include <QWidget>
#include <functional>

class QMimeData;
class QPainter;

class Canvas : public QWidget {
    Q_OBJECT
public:
    explicit Canvas(QWidget* parent = nullptr);
    std::function<void(QPainter&)> onPaint;
    std::function<void()> onMouseEnter;
    std::function<void()> onMouseExit;
    std::function<bool(const QString& key)> onKeyDown;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;
};

// Hands the file drags and drops of a widget (a canvas or the file group box) to the
// window's handlers. A drag is taken when it brings files and onDragEnter, if set, does not
// refuse it (true refuses). The widget takes drags only once AcceptFileDrop() was called.
class DropZone : public QObject {
    Q_OBJECT
public:
    explicit DropZone(QWidget* zone);
    // Takes drags of files from now on: every file, or (extensions given, with their dots,
    // such as ".txt") only drags that bring at least one file with one of them; other drags
    // never reach the handlers.
    void AcceptFileDrop(const QStringList& extensions = {});
    std::function<bool(const QStringList& items)> onDragEnter;
    std::function<void()> onDragExit;
    // unreadable: the positions in items of the files that cannot be named (see Items).
    std::function<void(const QStringList& items, const QList<int>& unreadable)> onDrop;
    // The dragged items as local paths, in drag order; "" for an item that is no local file,
    // and for a file whose name no path here can hold without naming another file (its
    // position then goes to unreadable, when given).
    static QStringList Items(const QMimeData* data, QList<int>* unreadable = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool acceptable(const QMimeData* data) const;
    QWidget* zone_;
    QStringList extensions_;
};

// The busy indicator shown while a batch runs.
class ProgressWheel : public QWidget {
    Q_OBJECT
public:
    explicit ProgressWheel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void timerEvent(QTimerEvent*) override;

private:
    int timer_ = 0;
    int step_ = 0;
};
