/*
 * Gives the rest of the program its interface wording through free functions, so a misspelt text
 * name fails to compile instead of showing a blank label. A caller picks a function, gets a
 * QString by value, and either shows it as it is or first cuts it at its markers to put values in.
 * The same texts can also be had in bulk as key and default pairs from entries(), whose keys are
 * built from the function names. Names, declaration order and that list therefore have to change
 * together.
 */
#pragma once
// The UI string table: every named French text of the interface, one accessor per text.
// The interface is French only; every caller passes the empty language and gets the
// French text. Templates hold "¿%" where a value goes (see Fncts::FracTexte).

#include <QList>
#include <QString>

namespace Localisation {

// ---- Menu titles and items
QString Menu_Fichier(const QString& language = QString());
// The default argument QString() is a null string, for which isEmpty() is true, so Menu_FichOuvr()
// and Menu_FichOuvr(QString()) are the same call. C++ allows the default to be given only once in
// a scope, so it stands in this declaration and the definition must leave it out.
QString Menu_FichOuvr(const QString& language = QString());
QString Menu_FichOuvrListRR(const QString& language = QString());
// Differs from the accessor above only by the "2", yet it is a separate text with its own key,
// "Localisation.Menu_FichOuvr2ListRR". Both take the same arguments, so the compiler can't catch
// one being used for the other.
QString Menu_FichOuvr2ListRR(const QString& language = QString());
QString Menu_FichEnregListRR(const QString& language = QString());
QString Menu_FichVrifListRR(const QString& language = QString());
QString Menu_Edit(const QString& language = QString());
QString Menu_EditCut(const QString& language = QString());
QString Menu_EditCopy(const QString& language = QString());
QString Menu_EditPaste(const QString& language = QString());
QString Menu_EditClear(const QString& language = QString());
QString Menu_EditSelectAll(const QString& language = QString());
QString Menu_Preferences(const QString& language = QString());
QString Menu_Aide(const QString& language = QString());
QString Menu_AideAide(const QString& language = QString());
QString Menu_AppleApropos(const QString& language = QString());
QString Menu_AppleVMaJ(const QString& language = QString());

// ---- Button captions
QString Btn_Ok(const QString& language = QString());
// Order counts here as well as names: the 17 menu texts take positions 0 to 16 in entries(),
// Btn_Ok takes 17 and this one 18. A text inserted among the menus moves each later position up by
// one.
QString Btn_Annuler(const QString& language = QString());
QString Btn_Oui(const QString& language = QString());
QString Btn_Non(const QString& language = QString());
QString Btn_Fermer(const QString& language = QString());
QString Btn_Cont(const QString& language = QString());
QString Btn_Arreter(const QString& language = QString());
QString Btn_Quit(const QString& language = QString());
QString Btn_EnregSs(const QString& language = QString());
QString Btn_Enreg(const QString& language = QString());
QString Btn_NePasEnreg(const QString& language = QString());
QString Btn_Traiter(const QString& language = QString());
QString Btn_TrierListRR(const QString& language = QString());
QString Btn_NePasTrier(const QString& language = QString());
QString Btn_GardDeux(const QString& language = QString());
QString Btn_GarderA(const QString& language = QString());
QString Btn_GarderB(const QString& language = QString());
QString Btn_JumDeux(const QString& language = QString());
QString Btn_SuppDeux(const QString& language = QString());
QString Btn_Supp(const QString& language = QString());
QString Btn_LireAbout(const QString& language = QString());
QString Btn_FAQ(const QString& language = QString());
QString Btn_SiteWeb(const QString& language = QString());
QString Btn_Historic(const QString& language = QString());
QString Btn_FaireDon(const QString& language = QString());
QString Btn_DejDon(const QString& language = QString());

// ---- Check-box captions
QString ChBoxRechRempl(const QString& language = QString());
QString ChBoxCasseSbl(const QString& language = QString());
QString ChBoxConservDates(const QString& language = QString());
QString ChBoxConservTypCre(const QString& language = QString());
QString ChBoxFileType(const QString& language = QString());
// The "Pref_" prefix is part of the key, "Localisation.Pref_ChBoxAutoUpdt". Renaming the function
// to match its neighbours would also change the key, and a value stored under the old key would no
// longer match.
QString Pref_ChBoxAutoUpdt(const QString& language = QString());
QString ChBoxAlertBatch(const QString& language = QString());
QString ChBoxVrifListeRR(const QString& language = QString());
QString ChBoxAffHlpTg(const QString& language = QString());
QString ChBoxNomEncod(const QString& language = QString());

// ---- Labels, group-box caption and window title
QString GrBoxFichier(const QString& language = QString());
QString StTxt_ConvFinLigne(const QString& language = QString());
QString StTxt_TxtEoF(const QString& language = QString());
QString StTxt_TxtTab(const QString& language = QString());
QString StTxt_TxtRegl(const QString& language = QString());
// Spelled "StText_" where the labels above have "StTxt_". Keys follow the exact spelling, so a
// search by prefix has to allow for both forms.
QString StText_VolSfx(const QString& language = QString());
QString StaticTextPref1(const QString& language = QString());
QString Infos_StTextCopRight(const QString& language = QString());
QString WinPref_Title(const QString& language = QString());

// ---- Default file name
QString NomDef_ListeRR(const QString& language = QString());

// ---- Texts of the About window
QString Infos_Texte(const QString& language = QString());
QString Infos_Text_Don(const QString& language = QString());

// ---- Messages, questions and templates (templates cut at "¿%" with Fncts::FracTexte)
QString Txt_ErreurLectFich(const QString& language = QString());
// The signature doesn't tell a template from a plain message; only the text does. Adding or
// removing a "¿%" changes the number of pieces a cut gives: one marker gives two pieces, two
// markers give three. Callers that join the pieces with values must be changed along with the
// text.
QString Txt_ErreurEcritFich(const QString& language = QString());
QString Txt_ErreurEncodFich(const QString& language = QString());
QString Txt_Rempl_Imposs(const QString& language = QString());
QString Txt_FichPasModif(const QString& language = QString());
QString Txt_EncodEnCours(const QString& language = QString());
QString Txt_DropQueFichTxt(const QString& language = QString());
QString Txt_CertainsDropPasTraites(const QString& language = QString());
QString Txt_SurDeProceder(const QString& language = QString());
QString Txt_Process_annule(const QString& language = QString());
QString Txt_AlerteListeRR(const QString& language = QString());
QString Txt_ErreurListeRR(const QString& language = QString());
QString Txt_TrierListeRR(const QString& language = QString());
QString Txt_YaImbric(const QString& language = QString());
QString Txt_TextRpIdent(const QString& language = QString());
QString Txt_TextChDeuxF(const QString& language = QString());
QString Txt_ChoixA(const QString& language = QString());
QString Txt_ChoixB(const QString& language = QString());
QString Txt_TextRpDeuxF(const QString& language = QString());
QString Txt_PasAlertVrifDoubl(const QString& language = QString());
QString Txt_AlerteRReof(const QString& language = QString());
QString Txt_TypeFinLigne(const QString& language = QString());
QString Txt_RemplReglPar(const QString& language = QString());
QString Txt_Ver_a_jour(const QString& language = QString());
QString Txt_Ver_Nouv(const QString& language = QString());
QString Txt_Ver_MaJ_impo(const QString& language = QString());
QString Txt_AideNonDispo(const QString& language = QString());

// ---- Titles of the open and save dialogs
QString Txt_SelectFichAreEncod(const QString& language = QString());
// The argument is the language, not a path or a title. Any QString is accepted here, so a file
// name passed by mistake would still compile.
QString Txt_SelectDossSauv(const QString& language = QString());
QString Txt_SelectFichDeMotsRR(const QString& language = QString());
QString Txt_SelectFichDeMotsRech(const QString& language = QString());
QString Txt_SelectFichDeMotsRepl(const QString& language = QString());

// ---- Help tags and the drop-zone hint
QString GrBoxFich_HT(const QString& language = QString());
QString PopupTtEdF_HT(const QString& language = QString());
QString PopupTtList_HT(const QString& language = QString());
QString PopupEoF_HT(const QString& language = QString());
// The suffix "_HT" pairs a help tag with the control of the same base name, here
// ChBoxConservTypCre. The two are separate entries, so rewording the caption leaves the tag as it
// was.
QString ChBoxConservTypCre_HT(const QString& language = QString());
QString ChBoxConservDates_HT(const QString& language = QString());
QString Btn_Check_HT(const QString& language = QString());
QString Btn_InvCol_HT(const QString& language = QString());
QString PtitRond_HT(const QString& language = QString());
QString StTxt_TxtEoFTab_HT(const QString& language = QString());
QString PopupNoRegl_HT(const QString& language = QString());
QString StTxt_Modif_HT(const QString& language = QString());
QString ChBoxFileType_HT(const QString& language = QString());
QString ChBoxAlertBatch_HT(const QString& language = QString());
// Has no "_HT" suffix although it is declared among the help tags. Its place here sets its
// position in entries(), away from Txt_YaImbric, which is with the messages.
QString Txt_YaPasImbric(const QString& language = QString());
QString CanvDD_HT(const QString& language = QString());

// ---- Words and marks
QString Txt_Aucun(const QString& language = QString());
QString Txt_Attente(const QString& language = QString());
QString Txt_Encodage(const QString& language = QString());
QString Txt_FinLigne(const QString& language = QString());
QString Txt_PremLignIgnor(const QString& language = QString());

// One entry as the program stores it: its key ("Localisation." and the name) and its
// stored default, the marker "‡" followed by the French text.
struct Entry {
    // For Btn_Ok this is "Localisation.Btn_Ok". QString comparison is case-sensitive by default,
    // so the capitals must match the function name too.
    QString key;
    // Not equal to what the accessor returns, because of the leading marker. "‡" is one QChar, so
    // the French text begins at index 1; in UTF-8 bytes the marker takes three, so an offset
    // counted in bytes would differ.
    QString storedDefault;
};
// All entries, in the order of the accessors above.
QList<Entry> entries();

}  // namespace Localisation
