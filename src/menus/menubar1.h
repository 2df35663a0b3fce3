#pragma once
// The program's one menu bar: File, Edit and Help. Twelve of its items are commands carried
// out by the application object, tied to it by item name; the others are the standard quit
// and edit items. Every menu and item has its name as objectName.

#include <QMenuBar>
#include <QStringList>

class QAction;
class QEvent;
class QMenu;

class MenuBar1 : public QMenuBar {
    Q_OBJECT
public:
    // The shared bar, built at the first call (parentless until a window shows it).
    static MenuBar1* instance();
    // The shared bar if it exists, without building it.
    static MenuBar1* existing();
    // The item of that name below the application's menu bar; nullptr when there is none.
    static QAction* Item(const QString& name);

    // The twelve command items, in the order their handlers are registered, and in the order
    // they stand in the menus.
    static QStringList CommandItemsRegistrationOrder();
    static QStringList CommandItemsEnablingOrder();

protected:
    // A shortcut acts like a selection of the bar: the items take the idle flag first, so a
    // shortcut works again as soon as the program is idle, without the menu being opened.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MenuBar1();
    void Untitled0();  // File
    void Untitled1();  // Edit
    void Untitled2();  // Help
    QMenu* addTitle(const QString& name, const QString& text);
    QAction* addEntry(const QString& menuName, const QString& name, const QString& text,
                      bool autoEnabled, const QString* shortcut);
};

// Registers the twelve command methods of App by item name. Needs the application object.
void ApplicationAddMenuHandlers();

// The twelve command items, each found by its name below the application's menu bar at every
// call. Without an application object, a menu bar or the item they throw std::logic_error.
QAction* FichierOuvrFich();
QAction* FichierSauvFich();
QAction* FichierOuvrListRR();
QAction* FichierOuvr2ListRR();
QAction* FichierSauvListRR();
QAction* FichierVrifListRR();
QAction* FichierTriListRR();
QAction* ApplePrefs();
QAction* AideAide();
QAction* AppleApropos();
QAction* AppleDon();
QAction* AppleVMaJ();
