/*
 * Works on the controls of any window by walking its widget tree, with the little state it needs
 * kept as dynamic properties on the widgets themselves. The list of named controls feeds the help
 * tag record and the position nudge, and name plus set index forms the key that ties a control to
 * its recorded tag. The rest checks the open windows, routes Edit commands to the focused control,
 * measures labels and builds the second blocking label. Inconsistencies are reported in a message
 * box and the work then goes on.
 */
#include "mainwindow/fncts_ui.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSlider>
#include <QTableWidget>
#include <QTextEdit>
#include <QWindow>
#include <algorithm>
#include <limits>

#include "app/fncts.h"
#include "mainwindow/labblockui.h"
#include "platform/seams.h"
#include "rules/listboxcells.h"

namespace {

// Names of the dynamic properties that hold a control's set index and the mark of the content
// area.
const char* const kIndex = "orvIndex";
const char* const kContenu = "orvContenu";

bool estContenu(const QWidget* w) { return w && w->property(kContenu).toBool(); }

// The template lies on the window when its parent is the window or the window's content area.
bool surLaFenetre(const QWidget* parent, const QWidget* window) {
    if (!parent) return false;
    if (parent == window) return true;
    return estContenu(parent) && parent->parentWidget() == window;
}

}  // namespace

namespace Fncts {

QList<QWidget*> Controles(QWidget* window) {
    QList<QWidget*> out;
    if (!window) return out;
    // findChildren walks depth first in child order, which is the order of creation.
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    for (QWidget* w : all) {
        const QString name = w->objectName();
        // Names starting with qt_ belong to Qt's own inner widgets, such as the viewport of a
        // scroll area.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) continue;
        // Leaving a widget out does not leave out its children: the search has already listed
        // them, so the controls inside the content area are still found.
        if (w->isWindow() || estContenu(w)) continue;
        if (qobject_cast<QMenuBar*>(w) || qobject_cast<QMenu*>(w)) continue;
        out.append(w);
    }
    return out;
}

int IndexCtrl(const QWidget* control) {
    const QVariant v = control->property(kIndex);
    // A missing property must not read as 0, which is a valid index in a set.
    return v.isValid() ? v.toInt() : -1;
}

void SetIndexCtrl(QWidget* control, int index) { control->setProperty(kIndex, index); }

QString CleCtrl(const QWidget* control) {
    const int i = IndexCtrl(control);
    return i >= 0 ? control->objectName() + QString::number(i) : control->objectName();
}

void MarquerContenu(QWidget* content) { content->setProperty(kContenu, true); }

QStringList CmAffMasqHelpTag(QWidget* window, QStringList memo, const QString& key, const QString& text) {
    const QList<QWidget*> ctrls = Controles(window);
    // The first call only records, and ignores key and text. Each tag is stored before it is
    // cleared, otherwise hidden tags would be lost. The keys are appended after all the tags, in
    // the same order.
    if (memo.isEmpty()) {
        QStringList cles;
        for (QWidget* w : ctrls) {
            cles.append(CleCtrl(w));
            memo.append(w->toolTip());
            if (!AffHelpTag) w->setToolTip(QString());
        }
        memo.append(cles);
        return memo;
    }
    // Tag i sits at i and its key at i + n. For controls a and b the memo is tipA, tipB, a, b and
    // n is 2; b is found at 3, so its tag is at 3 - 2 = 1. Searching from n keeps a tag whose text
    // equals some key from being matched.
    const qsizetype n = memo.size() / 2;
    const QString prefixe = QStringLiteral("Error ! Please contact the authors, AffMasqHelpTag :\n");
    for (QWidget* w : ctrls) {
        const QString cle = CleCtrl(w);
        if (key.isEmpty()) {
            if (!AffHelpTag) {
                w->setToolTip(QString());
                continue;
            }
            // A control created after the record was made has no key in it and keeps the tooltip
            // it has.
            const qsizetype p = memo.indexOf(cle, n);
            if (p >= 0) w->setToolTip(memo.at(p - n));
            continue;
        }
        // The given key may differ in case, but the lookup below uses the control's own key,
        // because indexOf is case-sensitive.
        if (cle.compare(key, Qt::CaseInsensitive) != 0) continue;
        const qsizetype p = memo.indexOf(cle, n);
        if (p < 0) {
            Plat::messageBox(prefixe + key + QStringLiteral("\niNbre = -1"));
            continue;
        }
        // The record changes even while the tags are hidden, so the new text appears when they are
        // next shown.
        memo[p - n] = text;
        if (AffHelpTag) {
            w->setToolTip(text);
        } else if (!w->toolTip().isEmpty()) {
            Plat::messageBox(prefixe + key + QStringLiteral("' helptag should be empty '' :\n'") + w->toolTip() +
                             QStringLiteral("'"));
        }
    }
    return memo;
}

bool CmLabBlockUI(int mode, QWidget* window, QLabel* modele, QLabel* nouveau) {
    switch (mode) {
    case 0:
        // Without both labels nothing is set up, yet the result is still true.
        if (!modele || !nouveau) break;
        if (!surLaFenetre(modele->parentWidget(), window)) {
            Plat::messageBox(QStringLiteral("Error !\nPlease contact the authors.\n"
                                            "LabBlockUI, LabBlockUI(0).Parent is not Nil"));
        }
        nouveau->setObjectName(modele->objectName() + QStringLiteral("1"));
        nouveau->setText(QStringLiteral(" "));
        // Geometry is relative to the parent, so the new label covers the template only when both
        // have the same parent, as LabBlockUIOpening arranges.
        nouveau->setGeometry(modele->geometry());
        modele->setText(QStringLiteral(" "));
        break;
    case 2:
        // No window is ever remembered as the one to keep in front, so there is nothing to do.
        break;
    default:
        Plat::messageBox(QStringLiteral("Error !\nPlease contact the authors.\nCmLabBlockUI, Which case ? TampNbre = ") +
                         QString::number(mode));
        break;
    }
    return true;
}

void CtrlFenetrOuv(const QList<QWidget*>& windows) {
    // The application's open windows in the order the desk lists them.
    QList<QWidget*> ouvertes;
    const QList<QWidget*> tops = QApplication::topLevelWidgets();
    // The outer loop over the window handles sets the order; the widget list serves only to find
    // the widget behind each handle.
    for (QWindow* handle : QGuiApplication::topLevelWindows()) {
        for (QWidget* w : tops) {
            if (w->windowHandle() != handle || !w->isVisible()) continue;
            // Menus, tooltips and splash screens are top-level widgets too, but do not count as
            // open windows.
            const Qt::WindowType type = w->windowType();
            if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop || type == Qt::SplashScreen) continue;
            ouvertes.append(w);
        }
    }
    QString rapport;
    // Walking backwards while prepending leaves the report in the order of the list.
    for (qsizetype i = ouvertes.size() - 1; i >= 0; --i) {
        QWidget* w = ouvertes.at(i);
        if (windows.contains(w)) continue;
        rapport.prepend(QStringLiteral("\n • '") + w->windowTitle() + QStringLiteral("'"));
    }
    if (!rapport.isEmpty()) {
        Plat::messageBox(QStringLiteral("Error ! Please contact the authors, PrefsCharger, Windows launched before read "
                                        "AffHelpTag !") +
                         rapport);
    }
}

// The shift is relative to the present position, so a second call moves the same controls again.
void DecPosCtrl(QWidget* window) {
    for (QWidget* w : Controles(window)) {
        int decalage = -1;
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
            qobject_cast<QLabel*>(w)) {
            decalage = 0;
        } else if (qobject_cast<QSlider*>(w)) {
            decalage = 2;
        } else if (qobject_cast<QProgressBar*>(w)) {
            decalage = 3;
        } else if (qobject_cast<QAbstractSpinBox*>(w)) {
            decalage = 0;
        }
        // Both 0 and -1, the value for a kind not listed above, leave the control where it is.
        if (decalage > 0) w->move(w->x(), w->y() + decalage);
    }
}

namespace {

// A template because QPlainTextEdit and QTextEdit share these calls by name but not through a
// common base class.
template <class T>
void editText(T* w, Edit what) {
    switch (what) {
        case Edit::Undo: w->undo(); break;
        case Edit::Cut: w->cut(); break;
        case Edit::Copy: w->copy(); break;
        case Edit::Paste: w->paste(); break;
        // textCursor() returns a copy, but removing through it edits the document itself. Without
        // a selection nothing happens.
        case Edit::Clear: w->textCursor().removeSelectedText(); break;
        case Edit::SelectAll: w->selectAll(); break;
    }
}

void editLine(QLineEdit* w, Edit what) {
    switch (what) {
        case Edit::Undo: w->undo(); break;
        case Edit::Cut: w->cut(); break;
        case Edit::Copy: w->copy(); break;
        case Edit::Paste: w->paste(); break;
        // Deletes the selection or, when there is none, the character to the right of the cursor.
        case Edit::Clear: w->del(); break;
        case Edit::SelectAll: w->selectAll(); break;
    }
}

// The rows are copied as the list shows them: search, TAB, replacement.
void editRules(QTableWidget* w, Edit what) {
    if (what == Edit::SelectAll) w->selectAll();
    else if (what == Edit::Copy) QGuiApplication::clipboard()->setText(RuleCells::selectedRowsText(w));
}

}  // namespace

void EditFocused(Edit what) {
    QWidget* w = QApplication::focusWidget();
    if (!w) return;
    // Copying and selecting stay possible in a read-only field; the other commands count as
    // changes.
    const bool changes = what != Edit::Copy && what != Edit::SelectAll;
    // Some of Qt's own edit calls (clearing a selection, undo, a line's cut and paste) do
    // not look at the read-only flag themselves.
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        if (!(changes && line->isReadOnly())) editLine(line, what);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        if (!(changes && plain->isReadOnly())) editText(plain, what);
    } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
        if (!(changes && rich->isReadOnly())) editText(rich, what);
    } else if (auto* box = qobject_cast<QTableWidget*>(w)) {
        editRules(box, what);
    }
}

void SansLimiteDeLongueur(QLineEdit* field) { field->setMaxLength(std::numeric_limits<int>::max()); }

int HauteurTexte(const QLabel* label) {
    const QMargins m = label->contentsMargins();
    // At least 1, so that a label not yet laid out or narrower than its margins still gives a
    // valid rectangle.
    const int largeur = std::max(1, label->width() - m.left() - m.right());
    const QFontMetrics fm(label->font());
    const int drapeaux = label->wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine;
    int hauteur = fm.boundingRect(QRect(0, 0, largeur, QWIDGETSIZE_MAX), drapeaux, label->text()).height();
    // The underline of the last line may lie below its descent.
    if (label->font().underline()) {
        // Measured from the top of the line to just below the underline. With ascent 12, underline
        // position 3, line width 1 and font height 15, this is 12 + 3 + 1 + 1 = 17, so 2 pixels
        // are added.
        const int dessous = fm.ascent() + fm.underlinePos() + fm.lineWidth() + 1;
        hauteur += std::max(0, dessous - fm.height());
    }
    return hauteur + m.top() + m.bottom();
}

void LabBlockUIOpening(QWidget* window, QList<QLabel*>& set, QLabel* label,
                       const std::function<void(QLabel*)>& onOpening) {
    // value() gives null past the end of the list, so no size check is needed. Once the second
    // member exists, later openings create nothing.
    if (!set.value(1)) {
        auto* nouveau = new ::LabBlockUI(label->parentWidget());
        nouveau->onOpening = onOpening;
        // The constructor gave index 0; the size before the append is the real position, 1 when
        // the set holds only the design member. This relies on the caller having put that member
        // in first.
        SetIndexCtrl(nouveau, int(set.size()));
        set.append(nouveau);
        CmLabBlockUI(0, window, label, nouveau);
    } else if (set.value(2)) {
        Plat::messageBox(QStringLiteral("Error !\nPlease contact the authors.\nLabBlockUI, LabBlockUI(2) is not Nil"));
    }
}

}  // namespace Fncts
