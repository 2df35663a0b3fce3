#pragma once
// A plain drawing surface whose events are handed to the window's handlers.

#include <QWidget>
#include <functional>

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
