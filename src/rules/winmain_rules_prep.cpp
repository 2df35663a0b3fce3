// The placeholders for a line end and a TAB: the passes around a conversion and the fields.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "app/fncts.h"
#include "app/localisation.h"
#include "mainwindow/winmain.h"
#include "rules/placeholders.h"
#include "rules/prepguard.h"
#include "rules/rules_glue.h"

using RulesGlue::eol;

// Runs the forward pass now and leaves the backward pass to the destructor, so the rules get their
// placeholders back however the scope ends. finNbre is kept because both passes must cover the
// same rows.
PrepListeRRGuard::PrepListeRRGuard(WinMain& window, int finNbre, bool interactive)
    : window_(window), finNbre_(finNbre) {
    try {
        window_.PrepListeRR(finNbre_, true, interactive);
    } catch (...) {
        // The forward pass may have changed rows before it failed.
        RulesGlue::guarded("PrepListeRR", [this] { window_.PrepListeRR(finNbre_, false, false); });
        // A constructor that throws gets no destructor call, hence the backward pass by hand just
        // above.
        throw;
    }
}

// Guarded, because an exception leaving a destructor would end the program.
PrepListeRRGuard::~PrepListeRRGuard() {
    RulesGlue::guarded("PrepListeRR", [this] { window_.PrepListeRR(finNbre_, false, false); });
}

void WinMain::PrepListeRR(int finNbre, bool forward, bool interactive) {
    const QString problem = QStringLiteral("Error ! Please contact the authors.") + eol() +
                            QStringLiteral("PrepListeRR, problem !") + eol();
    if (finNbre == -1) {
        RulesGlue::internalError(problem + QStringLiteral("Fin_Nbre = -1"));
        return;
    }
    // Both passes look at this box, so its state must not change between them.
    if (!CheckBoxRechRempl->isChecked()) return;
    if (ThTxtEoF.isEmpty() || ThTxtTab.isEmpty())
        RulesGlue::internalError(problem + QStringLiteral("ThTxtEoF = '") + ThTxtEoF + QStringLiteral("'") +
                                 eol() + QStringLiteral("ThTxtTab = '") + ThTxtTab + QStringLiteral("'"));
    // The line end used for the rules when the popup asks for no conversion.
    const QString lf = FinDeLigne.isEmpty() ? QStringLiteral("\n") : FinDeLigne.first();
    const bool noConversion = ThPopEoF.isEmpty();
    const QString lineEnd = noConversion ? lf : ThPopEoF;
    if (!forward) {
        Rules::placeholdersBackward(ThLBoxRech, ThLBoxRepl, finNbre, ThTxtEoF, ThTxtTab, lineEnd);
        return;
    }
    if (!Rules::placeholdersForward(ThLBoxDrap, ThLBoxRech, ThLBoxRepl, finNbre, ThTxtEoF, ThTxtTab, lineEnd,
                                    noConversion))
        return;
    Fncts::BeepNbT(1);
    // Without a user to correct the setting, the stop flag is raised and the popup stays as it is.
    if (!interactive) Fncts::ArretUrg = true;
    Fncts::MyDialogBox(Localisation::Txt_AlerteRReof(), QString(),
                       interactive ? Localisation::Btn_Ok() : Localisation::Btn_Arreter(), QString(),
                       QString(), 0, this, true);
    if (!interactive) return;
    // The popup's own handler must not react: the rows already hold LF, now the chosen end.
    struct Restart {
        ~Restart() { Fncts::AinitProg = true; }
    } restart;
    // With this flag false PopupEoF_SelectionChanged returns at once, so ThPopEoF is set by hand
    // below. Restart raises the flag again at the end of the scope, even after an exception.
    Fncts::AinitProg = false;
    PopupEoF->setCurrentIndex(1);
    // The backward pass then works out the same lineEnd as this pass did: lf came from
    // noConversion before, and comes from ThPopEoF now.
    ThPopEoF = lf;
}

namespace {

// Lets a new placeholder through or puts back the last accepted one; accepted changes only when
// the text passes.
void placeholderChanged(QLineEdit* field, QString& accepted, const QLineEdit* other) {
    const QString text = field->text();
    // During start-up the text is taken without a test, which gives the field its first accepted
    // value.
    if (!Fncts::AinitProg) {
        accepted = text;
        return;
    }
    // The other field takes part in the test, as the two placeholders are judged together.
    if (Rules::placeholderRefused(text, other ? other->text() : QString())) {
        Fncts::BeepNbT(1);
        field->setText(accepted);
        return;
    }
    accepted = text;
}

}  // namespace

void WinMain::TextFieldTxtEoF_TextChanged() {
    placeholderChanged(TextFieldTxtEoF, MemMeTextEoF, TextFieldTxtTab);
}

void WinMain::TextFieldTxtTab_TextChanged() {
    placeholderChanged(TextFieldTxtTab, MemMeTextTab, TextFieldTxtEoF);
}
