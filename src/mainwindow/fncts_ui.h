#pragma once

#include <functional>
#include <QList>
// Fncts: services that the windows call on their own controls (help tags, the UI-blocking
// label set, the start-up window check, the position nudge of some control kinds).

#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QWidget;

namespace Fncts {

// A window's controls, in the order in which the window created them: every named widget
// under the window, the window's own Qt internals, menus and its content area left out.
QList<QWidget*> Controles(QWidget* window);

// Members of a control set carry their index; -1 for a control outside any set.
int IndexCtrl(const QWidget* control);
void SetIndexCtrl(QWidget* control, int index);
// The key under which a control's help tag is recorded: its name, then its index in a set.
QString CleCtrl(const QWidget* control);

// Marks the plain widget that holds a window's controls below its menu bar: for the routines
// here it counts as the window itself.
void MarquerContenu(QWidget* content);

// Records the help tags of a window's controls at the first call (memo empty) and from then
// on shows or hides them all from that record; with a key, replaces that control's recorded
// tag. Returns the memo: the n recorded tags followed by the n keys.
QStringList CmAffMasqHelpTag(QWidget* window, QStringList memo, const QString& key, const QString& text);

// The UI-blocking label set. Mode 0: the new label becomes "<template name>1", laid over the
// template, both blank. Mode 2 (a window became active): nothing to do. Always true.
bool CmLabBlockUI(int mode, QWidget* window, QLabel* modele, QLabel* nouveau);

// The opening of a member of a window's UI-blocking label set: the design member makes the
// second one; a third is an inconsistency. onOpening is the window's own handler.
void LabBlockUIOpening(QWidget* window, QList<QLabel*>& set, QLabel* label,
                       const std::function<void(QLabel*)>& onOpening);

// Reports, in one box, every open window that is not in `windows`.
void CtrlFenetrOuv(const QList<QWidget*>& windows);

// Moves sliders 2 pixels and progress bars 3 pixels down from where they are.
void DecPosCtrl(QWidget* window);

// The standard Edit commands, on the control that has the keyboard focus: a text field or
// area, or the rule list box (select all, copy). A read-only control is never changed.
enum class Edit { Undo, Cut, Copy, Paste, Clear, SelectAll };
void EditFocused(Edit what);

// Rule texts and placeholders have no length limit of their own: the field takes as much as
// a line edit can hold, instead of Qt's default 32,767 characters, which it would cut silently.
void SansLimiteDeLongueur(QLineEdit* field);

// The height a label needs to show its whole text at its present width in its own font:
// every wrapped line, descenders, and the underline of an underlined font. Design heights
// were set for another platform's fonts; this one's may need more.
int HauteurTexte(const QLabel* label);

}  // namespace Fncts
