// The bindings of the controls' events to the window's handlers, in the design order.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <concepts>
#include <exception>
#include <type_traits>
#include <utility>

#include "mainwindow/canvas.h"
#include "mainwindow/labblockui.h"
#include "mainwindow/winmain.h"
#include "platform/seams.h"

namespace {

// The report is shown on the main thread, whichever thread the failure came from.
void signaler(const QString& texte) {
    if (QThread::currentThread() == qApp->thread()) {
        Plat::messageBox(texte);
        return;
    }
    QMetaObject::invokeMethod(qApp, [texte] { Plat::messageBox(texte); }, Qt::QueuedConnection);
}

// Every handler is an entry point from the event loop: a failure is reported and stops
// there, it never travels into Qt.
template <class F>
auto garde(F f) {
    // Constrained, so that Qt's connect sees the handler's own number of arguments.
    return [f](auto&&... args) -> decltype(f(std::forward<decltype(args)>(args)...))
        requires std::invocable<const F&, decltype(args)...>
    {
        try {
            return f(std::forward<decltype(args)>(args)...);
        } catch (const std::exception& e) {
            signaler(QStringLiteral("Error ! Please contact the authors.\n") + QString::fromUtf8(e.what()));
        } catch (...) {
            signaler(QStringLiteral("Error ! Please contact the authors."));
        }
        using R = decltype(f(std::forward<decltype(args)>(args)...));
        if constexpr (!std::is_void_v<R>) return R{};
    };
}

}  // namespace

void WinMain::ConnectHandlers() {
    // GroupBoxFichier: DropObject, DragEnter, DragExit (the single-file zone).
    DropZoneFichier->onDrop = garde([this](const QStringList& items, const QList<int>& unreadable) {
        GroupBoxFichier_DropObject(items, unreadable);
    });
    DropZoneFichier->onDragEnter = garde([this](const QStringList& items) { return GroupBoxFichier_DragEnter(items); });
    DropZoneFichier->onDragExit = garde([this] { GroupBoxFichier_DragExit(); });
    connect(PushButtOuvFich, &QPushButton::clicked, this, garde([this] { PushButtOuvFich_Pressed(); }));
    connect(PushButtSauvFich, &QPushButton::clicked, this, garde([this] { PushButtSauvFich_Pressed(); }));
    connect(PopupEncodSrc, &QComboBox::currentIndexChanged, this, garde([this] { PopupEncodSrc_SelectionChanged(); }));
    connect(PopupEncodDest, &QComboBox::currentIndexChanged, this,
            garde([this] { PopupEncodDest_SelectionChanged(); }));
    connect(CheckBoxRechRempl, &QCheckBox::toggled, this, garde([this] { CheckBoxRechRempl_ValueChanged(); }));
    connect(PushButtAdd, &QPushButton::clicked, this, garde([this] { PushButtAdd_Pressed(); }));
    connect(PushButtSupp, &QPushButton::clicked, this, garde([this] { PushButtSupp_Pressed(); }));
    // ListBoxRechRempl: its opening (ControlsOpening) binds its own cell events.
    connect(PopupTailleTextEdField, &QComboBox::currentIndexChanged, this,
            garde([this] { PopupTailleTextEdField_SelectionChanged(); }));
    connect(PopupTailleTextListe, &QComboBox::currentIndexChanged, this,
            garde([this] { PopupTailleTextListe_SelectionChanged(); }));
    connect(PopupEoF, &QComboBox::currentIndexChanged, this, garde([this] { PopupEoF_SelectionChanged(); }));
    // One body serves both keep-dates boxes.
    connect(CheckBoxConservTypCre, &QCheckBox::toggled, this, garde([this] { CheckBoxConservDates_ValueChanged(); }));
    DropZoneMultiDD->onDrop = garde([this](const QStringList& items, const QList<int>& unreadable) {
        CanvasMultiDD_DropObject(items, unreadable);
    });
    CanvasMultiDD->onMouseEnter = garde([this] { CanvasMultiDD_MouseEnter(); });
    CanvasMultiDD->onMouseExit = garde([this] { CanvasMultiDD_MouseExit(); });
    CanvasMultiDD->onPaint = garde([this](QPainter& g) { CanvasMultiDD_Paint(g); });
    DropZoneMultiDD->onDragEnter = garde([this](const QStringList& items) { return CanvasMultiDD_DragEnter(items); });
    DropZoneMultiDD->onDragExit = garde([this] { CanvasMultiDD_DragExit(); });
    connect(CheckBoxConservDates, &QCheckBox::toggled, this, garde([this] { CheckBoxConservDates_ValueChanged(); }));
    connect(TimerFinEncod, &QTimer::timeout, this, garde([this] { TimerFinEncod_Action(); }));
    connect(TimerDebug, &QTimer::timeout, this, garde([this] { TimerDebug_Action(); }));
    CanvDrag->onPaint = garde([this](QPainter& g) { CanvDrag_Paint(g); });
    connect(TimerVerMaJ, &QTimer::timeout, this, garde([this] { TimerVerMaJ_Action(); }));
    connect(PushButtCheck, &QPushButton::clicked, this, garde([this] { PushButtCheck_Pressed(); }));
    connect(TimerListBox, &QTimer::timeout, this, garde([this] { TimerListBox_Action(); }));
    CanvPtitRond->onPaint = garde([this](QPainter& g) { CanvPtitRond_Paint(g); });
    connect(PushButtInvCol, &QPushButton::clicked, this, garde([this] { PushButtInvCol_Pressed(); }));
    connect(CheckBoxSpecial, &QCheckBox::toggled, this, garde([this] { CheckBoxSpecial_ValueChanged(); }));
    connect(TimerQuit, &QTimer::timeout, this, garde([this] { TimerQuit_Action(); }));
    connect(TextFieldTxtEoF, &QLineEdit::textChanged, this, garde([this] { TextFieldTxtEoF_TextChanged(); }));
    connect(TextFieldTxtTab, &QLineEdit::textChanged, this, garde([this] { TextFieldTxtTab_TextChanged(); }));
    CanvFocus->onKeyDown = garde([this](const QString& key) { return CanvFocus_KeyDown(key); });
    // LabBlockUI: Opening, bound when the label is made.
    // URLCnctVerMaJ: ContentReceived and Error, told apart from the finished reply.
    connect(URLCnctVerMaJ, &QNetworkAccessManager::finished, this,
            garde([this](QNetworkReply* reply) { URLCnctVerMaJ_Finished(reply); }));
    // The worker's run: started is emitted on the new thread, where the run must happen.
    connect(ThreadEncod, &QThread::started, this, garde([this] { ThreadEncod_Run(); }), Qt::DirectConnection);
    connect(PushButtDebug, &QPushButton::clicked, this, garde([this] { PushButtDebug_Pressed(); }));
    connect(PopupNoRegl, &QComboBox::currentIndexChanged, this, garde([this] { PopupNoRegl_SelectionChanged(); }));
    connect(CheckBoxCasseSbl, &QCheckBox::toggled, this, garde([this] { CheckBoxCasseSbl_ValueChanged(); }));
}

void WinMain::ControlsOpening() {
    ListBoxRechRempl_Opening();
    // A member's opening may add a member to the set.
    const QList<QLabel*> membres = LabBlockUI;
    for (QLabel* l : membres) {
        if (auto* b = qobject_cast<::LabBlockUI*>(l)) b->Opening();
    }
}
