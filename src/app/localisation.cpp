/*
 * Holds the interface texts in a table compiled into the program and hands them out through
 * accessors named after the entries. An accessor has its name turned into a table index during
 * compilation, then gets the stored text copied into a QString without its opening marker. The
 * language argument is passed along but does not affect the result. The table is constant, so
 * calls need no order and share no changing state. Texts with "¿%" gaps come back as templates, in
 * the form that Fncts::FracTexte cuts into parts. A separate function lists the whole table,
 * markers included.
 */
#include "app/localisation.h"

#include <string_view>

namespace Localisation {

namespace {

using std::u16string_view;

// The marker that opens every stored default.
constexpr char16_t kMarker = u'\u2021';

// Both views point into string literals, which live as long as the program, so an entry owns
// nothing and can be built at compile time.
struct Stored {
    u16string_view name;
    u16string_view stored;  // marker + French text
};

// The texts are constant for the whole run and read on both threads: plain constant data,
// no initialisation, no lock.
constexpr Stored kTable[] = {
    {u"Menu_Fichier", u"‡Fichier"},
    {u"Menu_FichOuvr", u"‡Ouvrir…"},
    {u"Menu_FichOuvrListRR", u"‡Ouvrir liste R/R…"},
    {u"Menu_FichOuvr2ListRR", u"‡Ouvrir 2 listes R/R…"},
    {u"Menu_FichEnregListRR", u"‡Enregistrer liste R/R sous…"},
    {u"Menu_FichVrifListRR", u"‡Vérifier liste R/R"},
    {u"Menu_Edit", u"‡Édition"},
    {u"Menu_EditCut", u"‡Couper"},
    {u"Menu_EditCopy", u"‡Copier"},
    {u"Menu_EditPaste", u"‡Coller"},
    {u"Menu_EditClear", u"‡Effacer"},
    {u"Menu_EditSelectAll", u"‡Tout sélectionner"},
    {u"Menu_Preferences", u"‡Préférences…"},
    {u"Menu_Aide", u"‡Aide"},
    {u"Menu_AideAide", u"‡Aide Orvandel"},
    {u"Menu_AppleApropos", u"‡À propos de Orvandel"},
    {u"Menu_AppleVMaJ", u"‡Vérifier les mises à jour…"},
    {u"Btn_Ok", u"‡Ok"},
    {u"Btn_Annuler", u"‡Annuler"},
    {u"Btn_Oui", u"‡Oui"},
    {u"Btn_Non", u"‡Non"},
    {u"Btn_Fermer", u"‡Fermer"},
    {u"Btn_Cont", u"‡Continuer"},
    {u"Btn_Arreter", u"‡Arrêter"},
    {u"Btn_Quit", u"‡Quitter"},
    {u"Btn_EnregSs", u"‡Enregistrer sous…"},
    {u"Btn_Enreg", u"‡Enregistrer"},
    {u"Btn_NePasEnreg", u"‡Ne pas enregistrer"},
    {u"Btn_Traiter", u"‡Traiter"},
    {u"Btn_TrierListRR", u"‡Trier liste R/R"},
    {u"Btn_NePasTrier", u"‡Ne pas trier"},
    {u"Btn_GardDeux", u"‡Garder les deux"},
    {u"Btn_GarderA", u"‡Garder A"},
    {u"Btn_GarderB", u"‡Garder B"},
    {u"Btn_JumDeux", u"‡Jumeler les deux"},
    {u"Btn_SuppDeux", u"‡Supprimer les deux"},
    {u"Btn_Supp", u"‡Supprimer"},
    {u"Btn_LireAbout", u"‡Lire À propos"},
    {u"Btn_FAQ", u"‡FAQ"},
    {u"Btn_SiteWeb", u"‡Site Web"},
    {u"Btn_Historic", u"‡Historique"},
    {u"Btn_FaireDon", u"‡Faire un don…"},
    {u"Btn_DejDon", u"‡J'ai déjà donné !"},
    {u"ChBoxRechRempl", u"‡Rechercher/Remplacer"},
    {u"ChBoxCasseSbl", u"‡Sensible à la casse"},
    {u"ChBoxConservDates", u"‡Conserver Dates"},
    {u"ChBoxConservTypCre", u"‡Conserver Type et Créateur"},
    {u"ChBoxFileType", u"‡Accepter tout type de fichier (pas que texte)"},
    {u"Pref_ChBoxAutoUpdt", u"‡Vérifier automatiquement les mises à jour"},
    {u"ChBoxAlertBatch", u"‡Alerte avant traitement par lot"},
    {u"ChBoxVrifListeRR", u"‡Vérifier la liste Rechercher/Remplacer en cours de frappe"},
    {u"ChBoxAffHlpTg", u"‡Afficher les bulles d'aide"},
    {u"ChBoxNomEncod", u"‡Utiliser le nom d’encodage internet dans la liste R/R"},
    {u"GrBoxFichier", u"‡Fichier"},
    {u"StTxt_ConvFinLigne", u"‡Conversion Fins de Ligne :"},
    {u"StTxt_TxtEoF", u"‡F/R FdL"},
    {u"StTxt_TxtTab", u"‡F/R Tab"},
    {u"StTxt_TxtRegl", u"‡Réglage"},
    {u"StText_VolSfx", u"‡Effets sonores :"},
    {u"StaticTextPref1", u"‡Les changements ne prendront effet qu'au prochain démarrage de l'application (suivant la version du système)"},
    {u"Infos_StTextCopRight", u"‡. Tous droits réservés."},
    {u"WinPref_Title", u"‡Préférences"},
    {u"NomDef_ListeRR", u"‡Orvandel Liste R/R.txt"},
    {u"Infos_Texte", u"‡Ce programme permet de réenregistrer un fichier texte (.txt, .csv, .html, .htm, .xml) avec un encodage différent, et le cas échéant en modifiant les fins de ligne. Il est également possible de Rechercher/Remplacer des groupes de mots. Ceux de la colonne de droite remplaceront ceux de la colonne de gauche si la case est cochée. Le nom internet de l'encodage choisi via le popup menu est automatiquement copié en première ligne. Les flèches haut et bas changent le PopupMenu Encodage Source (aucun contrôle ne doit avoir le focus, presser la touche Tab jusqu'à ce que les flèches haut et bas changent le PopupMenu).\nUn encodage d'UTF8 en UTF8 remplace certains caractères combinés (e´ par é etc.).\n \nGlisser/déposer des fichiers sur l'icône en haut à droite afin de procéder à un traitement par lot avec les réglages sélectionnés. Attention, lors d'un traitement par lot, les fichiers d'origines sont modifiés. Il est préférable, au préalable, de faire un essai sur un seul fichier et de l'enregistrer sous un nouveau nom.\n \nVous pouvez enregistrer votre liste de mots à Rechercher/Remplacer. Vous pouvez bien sûr l'ouvrir à nouveau. Vous pouvez également ouvrir 2 listes, la première sera celle des mots à rechercher, la seconde celle des mots de remplacements. Les fichiers textes sont traités en UTF8.\n \n \nToute distribution de ce programme, commerciale ou non, est interdite sans autorisation préalable.\n \nCordialement,\nLucien Mervasse et Hélène Darbois.\n \nToutes les suggestions sont les bienvenues.\nSi vous remarquez des dysfonctionnements, merci de nous le faire savoir. \n \nCe programme crée un dossier nommé “fr.Mervasse.Orvandel Datas” dans le dossier “Application Support”.\nLes auteurs déclinent toute responsabilité quant à l'utilisation de ce programme. Ils ne sauraient être tenus pour responsables d'une quelconque perte de données consécutive à son utilisation.\n \n \nUn grand merci aux personnes suivantes pour les tests et les localisations.\nLocalisation Anglaise : Margaret Holloway"},
    {u"Infos_Text_Don", u"‡Un don serait apprécié afin de m'aider à continuer le développement de ce programme, car cela a un coût. Outre le temps passé, je dois payer mes licences.\r \rIl suffit de cliquer le bouton PayPal ci-dessous, même si vous ne faites pas de don, pour ne plus voir apparaître cette fenêtre.\r \rMerci beaucoup."},
    {u"Txt_ErreurLectFich", u"‡Il y a eu une erreur pendant la lecture du fichier."},
    {u"Txt_ErreurEcritFich", u"‡Il y a eu une erreur pendant l'écriture du fichier."},
    {u"Txt_ErreurEncodFich", u"‡Il y a une erreur d'encodage du fichier, il n'a pas été enregistré."},
    {u"Txt_Rempl_Imposs", u"‡Remplacement impossible !"},
    {u"Txt_FichPasModif", u"‡Le fichier n'a pas été modifié, souhaitez-vous l'enregistrer tout de même ?"},
    {u"Txt_EncodEnCours", u"‡Vous ne pouvez pas quitter car un encodage est en cours, souhaitez-vous l'arrêter ?"},
    {u"Txt_DropQueFichTxt", u"‡Vous ne pouvez glisser déposer qu'un seul fichier texte ici (.txt;.csv;.html;.htm;.xml), vous pouvez modifier ce réglage dans les préférences (ou maintenez pressée la touche ⌃ lors d'un glissé/déposé d'un fichier).\n \nLe traitement par lot s'effectue via l'image ci-contre."},
    {u"Txt_CertainsDropPasTraites", u"‡Certains fichiers n'ont pas été traités car non conformes."},
    {u"Txt_SurDeProceder", u"‡Êtes vous sûr de vouloir procéder, vous ne pourrez pas annuler ?\nPressez ⌃ et ⌥ tout en cliquant sur le bouton “Traiter” afin de convertir également les fichiers ayant des problèmes d'encodage."},
    {u"Txt_Process_annule", u"‡Certains fichiers n'ont pas été modifiés car l'opération a été annulée."},
    {u"Txt_AlerteListeRR", u"‡Des lignes ont été supprimées car des cellules de mots à rechercher étaient vides."},
    {u"Txt_ErreurListeRR", u"‡Il n'y a pas le même nombre d'éléments dans chaque rubrique, la liste a été tronquée."},
    {u"Txt_TrierListeRR", u"‡Souhaitez-vous trier la liste R/R ?"},
    {u"Txt_YaImbric", u"‡Il y a des imbrications des premiers mots recherchés dans les suivants"},
    {u"Txt_TextRpIdent", u"‡Le texte “¿%” est recherché et remplacé à l'identique."},
    {u"Txt_TextChDeuxF", u"‡Le texte “¿%” est recherché deux fois. Choisissez par quel texte le remplacer :"},
    {u"Txt_ChoixA", u"‡A : “¿%”"},
    {u"Txt_ChoixB", u"‡B : “¿%”"},
    {u"Txt_TextRpDeuxF", u"‡Le texte “¿%” est recherché pour être remplacé par “¿%” qui lui même est recherché pour être remplacé par “¿%”."},
    {u"Txt_PasAlertVrifDoubl", u"‡Maintenir pressée la touche ⌥ tout en cliquant le bouton pour éviter les alertes suivantes."},
    {u"Txt_AlerteRReof", u"‡Si vous recherchez / remplacez des fins de ligne, vous devez définir une conversion de fins de ligne."},
    {u"Txt_TypeFinLigne", u"‡Type de fin de Ligne :\n"},
    {u"Txt_RemplReglPar", u"‡Êtes-vous sûr de vouloir recopier le réglage n° ¿% sur le  le réglage n° ¿% ?\nCe dernier sera écrasé."},
    {u"Txt_Ver_a_jour", u"‡Cette version est à jour."},
    {u"Txt_Ver_Nouv", u"‡Une nouvelle mise à jour est disponible."},
    {u"Txt_Ver_MaJ_impo", u"‡Impossible de vérifier les mises à jour pour le moment, veuillez vérifier votre connexion internet ou réessayer plus tard."},
    {u"Txt_AideNonDispo", u"‡L'aide n'est pas disponible pour ¿%.\nVeuillez lire “¿%”.\n \nCette version a été compilée pour ¿% le ¿%."},
    {u"Txt_SelectFichAreEncod", u"‡Sélectionner le fichier à réencoder :"},
    {u"Txt_SelectDossSauv", u"‡Sélectionner le dossier de sauvegarde :"},
    {u"Txt_SelectFichDeMotsRR", u"‡Sélectionner le fichier de mots Rechercher/Remplacer :"},
    {u"Txt_SelectFichDeMotsRech", u"‡Sélectionner le fichier de mots à rechercher :"},
    {u"Txt_SelectFichDeMotsRepl", u"‡Sélectionner le fichier de mots de remplacements :"},
    {u"GrBoxFich_HT", u"‡Glisser déposer un fichier ici ou cliquer le bouton Ouvrir… (⇧ clic sur le bouton pour révéler ce fichier dans le Finder)"},
    {u"PopupTtEdF_HT", u"‡Taille du texte du champ"},
    {u"PopupTtList_HT", u"‡Taille du texte de la liste"},
    {u"PopupEoF_HT", u"‡Maintenir pressée la touche ⌥ tout en sélectionnant ce popupmenu pour afficher le type de Fin de Ligne"},
    {u"ChBoxConservTypCre_HT", u"‡Conserve le type et le créateur du fichier d'origine"},
    {u"ChBoxConservDates_HT", u"‡Conserve les dates de création et de modification du fichier d'origine"},
    {u"Btn_Check_HT", u"‡Cocher toutes les lignes sélectionnées (⌥ clic pour les décocher), s'applique à toute la liste si aucune ligne n'est sélectionnée (ou presser ⇧), ⌘ pour ne pas ignorer la première ligne"},
    {u"Btn_InvCol_HT", u"‡Inverser les colonnes de toutes les lignes sélectionnées, s'applique à toute la liste si aucune ligne n'est sélectionnée (ou presser ⇧), ⌘ pour ne pas ignorer la première ligne"},
    {u"PtitRond_HT", u"‡Indique si la liste a besoin d'être triée (imbrication) quand “Rechercher/Remplacer” est cochée"},
    {u"StTxt_TxtEoFTab_HT", u"‡Entrer les chaînes de texte ci-dessous dans la liste Rechercher/Remplacer à la place des Fins de Ligne ou des Tabulations"},
    {u"PopupNoRegl_HT", u"‡Changer de réglages\n(Maintenir pressée la touche ⌥ tout en sélectionnant un autre n° de réglages pour recopier les réglages actuels)"},
    {u"StTxt_Modif_HT", u"‡= : Fichier original inchangé\n≠ : Fichier original modifié\n# : Problème d'encodage"},
    {u"ChBoxFileType_HT", u"‡Maintenir pressée la touche ⌃ lors de l'ouverture ou d'un glissé/déposé d'un fichier pour activer momentanément"},
    {u"ChBoxAlertBatch_HT", u"‡Presser la touche ⌥ pendant le glissé déposé des fichiers pour ne pas avoir d’alerte"},
    {u"Txt_YaPasImbric", u"‡Il n'y a pas d'imbrication des premiers mots recherchés dans les suivants"},
    {u"CanvDD_HT", u"‡Glisser déposer un ou plusieurs fichier(s) ici afin de les traiter par lot"},
    {u"Txt_Aucun", u"‡Aucun"},
    {u"Txt_Attente", u"‡…"},
    {u"Txt_Encodage", u"‡Encodage"},
    {u"Txt_FinLigne", u"‡Fin de Ligne"},
    {u"Txt_PremLignIgnor", u"‡ (la première ligne est ignorée)"},
};

// Index of a name, worked out while compiling: a misspelt name does not build.
consteval std::size_t at(u16string_view name) {
    // The whole name is compared, letter case included, and the first match wins. A duplicate name
    // would therefore build, but its second text could not be reached through an accessor.
    for (std::size_t i = 0; i < std::size(kTable); ++i)
        if (kTable[i].name == name) return i;
    // Reaching a throw makes the expression non-constant, and a consteval call must be constant,
    // so the compiler rejects it. Nothing is thrown at run time.
    throw "unknown text name";
}

// The length is passed explicitly because a view need not end in a NUL. The QString holds its own
// copy, which the caller may change freely.
QString fromView(u16string_view v) { return QString::fromUtf16(v.data(), qsizetype(v.size())); }

// No translation is shipped: whatever the language asked, the stored default without its
// marker is the text.
QString lookup(std::size_t i, const QString& /*language*/) {
    // The index comes from at(), so it lies within the table and needs no range check here.
    const u16string_view stored = kTable[i].stored;
    // The marker is one UTF-16 unit, so dropping one unit removes exactly it: "‡Ok" gives "Ok".
    // The assertion on the table below guarantees that there is a first unit to drop.
    return fromView(stored.substr(1));
}

// Checks the rule that lookup relies on. The test for an empty text stands before front(), which
// needs at least one character. A second marker is refused too, since lookup strips just the first
// and the other would show up on screen.
constexpr bool everyEntryMarked() {
    for (const Stored& s : kTable)
        if (s.stored.empty() || s.stored.front() != kMarker ||
            s.stored.find(kMarker, 1) != u16string_view::npos)
            return false;
    return true;
}
// Adding or removing an entry means changing this number as well, or the build stops. It catches
// an entry lost or doubled by accident during an edit of the table.
static_assert(std::size(kTable) == 118);
static_assert(everyEntryMarked(), "a stored default holds the marker once, first");

}  // namespace

// The pattern for the accessors that follow: at() is worked out by the compiler, here to index 0,
// and the running program does no search by name. Reordering the table does not disturb the
// accessors, since the indexes are worked out again at the next build.
QString Menu_Fichier(const QString& language) {
    return lookup(at(u"Menu_Fichier"), language);
}
// The text ends in the single character "…", not in three dots, so "Ouvrir…" has a length of 7.
// Comparisons with a typed text must use the same character.
QString Menu_FichOuvr(const QString& language) {
    return lookup(at(u"Menu_FichOuvr"), language);
}
QString Menu_FichOuvrListRR(const QString& language) {
    return lookup(at(u"Menu_FichOuvrListRR"), language);
}
// This name and the previous accessor's differ by one character and both exist in the table.
// Swapping them would build and show the wrong caption, because at() catches unknown names, not
// mistaken ones.
QString Menu_FichOuvr2ListRR(const QString& language) {
    return lookup(at(u"Menu_FichOuvr2ListRR"), language);
}
QString Menu_FichEnregListRR(const QString& language) {
    return lookup(at(u"Menu_FichEnregListRR"), language);
}
// The spelling "Vrif" has to match the table letter for letter; writing "Verif" here alone stops
// the build.
QString Menu_FichVrifListRR(const QString& language) {
    return lookup(at(u"Menu_FichVrifListRR"), language);
}
// "Menu_Edit" is also the beginning of the names that follow, such as "Menu_EditCut". Whole names
// are compared, so there is no confusion between them.
QString Menu_Edit(const QString& language) {
    return lookup(at(u"Menu_Edit"), language);
}
QString Menu_EditCut(const QString& language) {
    return lookup(at(u"Menu_EditCut"), language);
}
QString Menu_EditCopy(const QString& language) {
    return lookup(at(u"Menu_EditCopy"), language);
}
QString Menu_EditPaste(const QString& language) {
    return lookup(at(u"Menu_EditPaste"), language);
}
QString Menu_EditClear(const QString& language) {
    return lookup(at(u"Menu_EditClear"), language);
}
QString Menu_EditSelectAll(const QString& language) {
    return lookup(at(u"Menu_EditSelectAll"), language);
}
// Ends in "…", unlike the otherwise identical WinPref_Title, so the two texts are not
// interchangeable in a comparison.
QString Menu_Preferences(const QString& language) {
    return lookup(at(u"Menu_Preferences"), language);
}
QString Menu_Aide(const QString& language) {
    return lookup(at(u"Menu_Aide"), language);
}
// The program's name is written out inside the text, not inserted through a gap. A change of the
// name handed to Qt does not reach it.
QString Menu_AideAide(const QString& language) {
    return lookup(at(u"Menu_AideAide"), language);
}
// Also contains the program's name as plain text, so a renaming has to touch this entry as well as
// the help entry.
QString Menu_AppleApropos(const QString& language) {
    return lookup(at(u"Menu_AppleApropos"), language);
}
QString Menu_AppleVMaJ(const QString& language) {
    return lookup(at(u"Menu_AppleVMaJ"), language);
}
QString Btn_Ok(const QString& language) {
    return lookup(at(u"Btn_Ok"), language);
}
QString Btn_Annuler(const QString& language) {
    return lookup(at(u"Btn_Annuler"), language);
}
QString Btn_Oui(const QString& language) {
    return lookup(at(u"Btn_Oui"), language);
}
QString Btn_Non(const QString& language) {
    return lookup(at(u"Btn_Non"), language);
}
QString Btn_Fermer(const QString& language) {
    return lookup(at(u"Btn_Fermer"), language);
}
QString Btn_Cont(const QString& language) {
    return lookup(at(u"Btn_Cont"), language);
}
QString Btn_Arreter(const QString& language) {
    return lookup(at(u"Btn_Arreter"), language);
}
QString Btn_Quit(const QString& language) {
    return lookup(at(u"Btn_Quit"), language);
}
// Differs from the next accessor's text by more than the dots: this one is "Enregistrer sous…",
// the next plain "Enregistrer". Both names are valid, so the compiler cannot tell when one is used
// for the other.
QString Btn_EnregSs(const QString& language) {
    return lookup(at(u"Btn_EnregSs"), language);
}
QString Btn_Enreg(const QString& language) {
    return lookup(at(u"Btn_Enreg"), language);
}
QString Btn_NePasEnreg(const QString& language) {
    return lookup(at(u"Btn_NePasEnreg"), language);
}
QString Btn_Traiter(const QString& language) {
    return lookup(at(u"Btn_Traiter"), language);
}
// The caption of the sorting action. The related question is Txt_TrierListeRR, whose name has
// "Liste" where this one has "List"; the two spellings are not interchangeable.
QString Btn_TrierListRR(const QString& language) {
    return lookup(at(u"Btn_TrierListRR"), language);
}
QString Btn_NePasTrier(const QString& language) {
    return lookup(at(u"Btn_NePasTrier"), language);
}
QString Btn_GardDeux(const QString& language) {
    return lookup(at(u"Btn_GardDeux"), language);
}
// The letter A in this caption refers to the choice labelled "A : " in Txt_ChoixA. Changing the
// letter in one text without the other would leave the user with no match between button and
// choice.
QString Btn_GarderA(const QString& language) {
    return lookup(at(u"Btn_GarderA"), language);
}
// Tied to Txt_ChoixB in the same way, by the letter B.
QString Btn_GarderB(const QString& language) {
    return lookup(at(u"Btn_GarderB"), language);
}
QString Btn_JumDeux(const QString& language) {
    return lookup(at(u"Btn_JumDeux"), language);
}
QString Btn_SuppDeux(const QString& language) {
    return lookup(at(u"Btn_SuppDeux"), language);
}
QString Btn_Supp(const QString& language) {
    return lookup(at(u"Btn_Supp"), language);
}
QString Btn_LireAbout(const QString& language) {
    return lookup(at(u"Btn_LireAbout"), language);
}
QString Btn_FAQ(const QString& language) {
    return lookup(at(u"Btn_FAQ"), language);
}
QString Btn_SiteWeb(const QString& language) {
    return lookup(at(u"Btn_SiteWeb"), language);
}
QString Btn_Historic(const QString& language) {
    return lookup(at(u"Btn_Historic"), language);
}
QString Btn_FaireDon(const QString& language) {
    return lookup(at(u"Btn_FaireDon"), language);
}
QString Btn_DejDon(const QString& language) {
    return lookup(at(u"Btn_DejDon"), language);
}
QString ChBoxRechRempl(const QString& language) {
    return lookup(at(u"ChBoxRechRempl"), language);
}
QString ChBoxCasseSbl(const QString& language) {
    return lookup(at(u"ChBoxCasseSbl"), language);
}
QString ChBoxConservDates(const QString& language) {
    return lookup(at(u"ChBoxConservDates"), language);
}
QString ChBoxConservTypCre(const QString& language) {
    return lookup(at(u"ChBoxConservTypCre"), language);
}
QString ChBoxFileType(const QString& language) {
    return lookup(at(u"ChBoxFileType"), language);
}
// The name starts with "Pref_", unlike the check box names around it, and the table entry does
// too. Shortening it to match its neighbours would have to happen in both places.
QString Pref_ChBoxAutoUpdt(const QString& language) {
    return lookup(at(u"Pref_ChBoxAutoUpdt"), language);
}
QString ChBoxAlertBatch(const QString& language) {
    return lookup(at(u"ChBoxAlertBatch"), language);
}
QString ChBoxVrifListeRR(const QString& language) {
    return lookup(at(u"ChBoxVrifListeRR"), language);
}
QString ChBoxAffHlpTg(const QString& language) {
    return lookup(at(u"ChBoxAffHlpTg"), language);
}
// Uses the curly apostrophe in "d’encodage", while many other texts have the straight one. A
// search of the table for one form misses the other.
QString ChBoxNomEncod(const QString& language) {
    return lookup(at(u"ChBoxNomEncod"), language);
}
// Gives the same word as Menu_Fichier but from its own entry, so the menu title and this caption
// can be reworded separately.
QString GrBoxFichier(const QString& language) {
    return lookup(at(u"GrBoxFichier"), language);
}
// The space and colon belong to the text; a caller that added its own would show two colons.
QString StTxt_ConvFinLigne(const QString& language) {
    return lookup(at(u"StTxt_ConvFinLigne"), language);
}
QString StTxt_TxtEoF(const QString& language) {
    return lookup(at(u"StTxt_TxtEoF"), language);
}
QString StTxt_TxtTab(const QString& language) {
    return lookup(at(u"StTxt_TxtTab"), language);
}
QString StTxt_TxtRegl(const QString& language) {
    return lookup(at(u"StTxt_TxtRegl"), language);
}
// The name begins with "StText_", where the preceding labels have "StTxt_". The colon is part of
// the text here too.
QString StText_VolSfx(const QString& language) {
    return lookup(at(u"StText_VolSfx"), language);
}
QString StaticTextPref1(const QString& language) {
    return lookup(at(u"StaticTextPref1"), language);
}
// Begins with a full stop and a space, so it is a continuation: it reads properly when placed
// right after other text, not by itself.
QString Infos_StTextCopRight(const QString& language) {
    return lookup(at(u"Infos_StTextCopRight"), language);
}
QString WinPref_Title(const QString& language) {
    return lookup(at(u"WinPref_Title"), language);
}
QString NomDef_ListeRR(const QString& language) {
    return lookup(at(u"NomDef_ListeRR"), language);
}
// The extensions in brackets repeat those of the "text_almost" type in filetypes.cpp. They are
// typed out here, so adding an extension there leaves this text behind. Its paragraphs are parted
// by a line holding one space, written "\n \n", so a search for two adjacent line feeds finds
// none.
QString Infos_Texte(const QString& language) {
    return lookup(at(u"Infos_Texte"), language);
}
// Its line breaks are "\r", whereas the other texts with several lines use "\n". Code that splits
// at "\n" would treat this one as a single line.
QString Infos_Text_Don(const QString& language) {
    return lookup(at(u"Infos_Text_Don"), language);
}
QString Txt_ErreurLectFich(const QString& language) {
    return lookup(at(u"Txt_ErreurLectFich"), language);
}
QString Txt_ErreurEcritFich(const QString& language) {
    return lookup(at(u"Txt_ErreurEcritFich"), language);
}
QString Txt_ErreurEncodFich(const QString& language) {
    return lookup(at(u"Txt_ErreurEncodFich"), language);
}
QString Txt_Rempl_Imposs(const QString& language) {
    return lookup(at(u"Txt_Rempl_Imposs"), language);
}
QString Txt_FichPasModif(const QString& language) {
    return lookup(at(u"Txt_FichPasModif"), language);
}
QString Txt_EncodEnCours(const QString& language) {
    return lookup(at(u"Txt_EncodEnCours"), language);
}
// Names the default extensions in the same form as FileType::Extensions, separated by semicolons,
// but as fixed text. It must be edited by hand when that list changes.
QString Txt_DropQueFichTxt(const QString& language) {
    return lookup(at(u"Txt_DropQueFichTxt"), language);
}
QString Txt_CertainsDropPasTraites(const QString& language) {
    return lookup(at(u"Txt_CertainsDropPasTraites"), language);
}
// The "\n" parts the question from the hint about modifier keys, so the message takes at least two
// lines.
QString Txt_SurDeProceder(const QString& language) {
    return lookup(at(u"Txt_SurDeProceder"), language);
}
QString Txt_Process_annule(const QString& language) {
    return lookup(at(u"Txt_Process_annule"), language);
}
QString Txt_AlerteListeRR(const QString& language) {
    return lookup(at(u"Txt_AlerteListeRR"), language);
}
QString Txt_ErreurListeRR(const QString& language) {
    return lookup(at(u"Txt_ErreurListeRR"), language);
}
QString Txt_TrierListeRR(const QString& language) {
    return lookup(at(u"Txt_TrierListeRR"), language);
}
// The opposite message is Txt_YaPasImbric, near the end of the accessors. The names differ by
// "Pas" and both are valid, so using the wrong one would build and reverse the meaning.
QString Txt_YaImbric(const QString& language) {
    return lookup(at(u"Txt_YaImbric"), language);
}
// One gap makes two parts for FracTexte: part 1 is "Le texte “" and part 2 starts at the closing
// quote. The quotes are in the template, so the inserted text needs none. Asking for part 3 would
// bring up the error box.
QString Txt_TextRpIdent(const QString& language) {
    return lookup(at(u"Txt_TextRpIdent"), language);
}
// Has one gap and ends in a colon because the choices are meant to come next; their texts are in
// Txt_ChoixA and Txt_ChoixB.
QString Txt_TextChDeuxF(const QString& language) {
    return lookup(at(u"Txt_TextChDeuxF"), language);
}
// Part 1 is "A : “" and part 2 just the closing quote. Leaving out part 2 would leave the
// quotation open.
QString Txt_ChoixA(const QString& language) {
    return lookup(at(u"Txt_ChoixA"), language);
}
QString Txt_ChoixB(const QString& language) {
    return lookup(at(u"Txt_ChoixB"), language);
}
// Three gaps make four parts. The order of the insertions carries the sense: the searched text,
// its replacement, then what that replacement becomes. For the rules a to b and b to c, they are
// a, b, c. Part 4 is the closing quote and the full stop.
QString Txt_TextRpDeuxF(const QString& language) {
    return lookup(at(u"Txt_TextRpDeuxF"), language);
}
QString Txt_PasAlertVrifDoubl(const QString& language) {
    return lookup(at(u"Txt_PasAlertVrifDoubl"), language);
}
QString Txt_AlerteRReof(const QString& language) {
    return lookup(at(u"Txt_AlerteRReof"), language);
}
// Ends in a line feed, so whatever is appended starts on a line of its own. Trimming the text
// would pull it up beside the colon.
QString Txt_TypeFinLigne(const QString& language) {
    return lookup(at(u"Txt_TypeFinLigne"), language);
}
// Two gaps, three parts. The first number is the setting copied from and the second the one that
// is overwritten; reversing them would make the warning name the wrong setting.
QString Txt_RemplReglPar(const QString& language) {
    return lookup(at(u"Txt_RemplReglPar"), language);
}
QString Txt_Ver_a_jour(const QString& language) {
    return lookup(at(u"Txt_Ver_a_jour"), language);
}
QString Txt_Ver_Nouv(const QString& language) {
    return lookup(at(u"Txt_Ver_Nouv"), language);
}
QString Txt_Ver_MaJ_impo(const QString& language) {
    return lookup(at(u"Txt_Ver_MaJ_impo"), language);
}
// Four gaps make five parts, with line breaks inside parts 2 and 3. The insertions are, in order,
// what the help is unavailable for, what to read instead, the build's target and its date. Part 4
// is " le " with both spaces, so the values around it need none.
QString Txt_AideNonDispo(const QString& language) {
    return lookup(at(u"Txt_AideNonDispo"), language);
}
QString Txt_SelectFichAreEncod(const QString& language) {
    return lookup(at(u"Txt_SelectFichAreEncod"), language);
}
QString Txt_SelectDossSauv(const QString& language) {
    return lookup(at(u"Txt_SelectDossSauv"), language);
}
QString Txt_SelectFichDeMotsRR(const QString& language) {
    return lookup(at(u"Txt_SelectFichDeMotsRR"), language);
}
// Asks for the list of searched words, while the next accessor asks for the replacements. A mix-up
// would have the user supply the two lists in reverse.
QString Txt_SelectFichDeMotsRech(const QString& language) {
    return lookup(at(u"Txt_SelectFichDeMotsRech"), language);
}
QString Txt_SelectFichDeMotsRepl(const QString& language) {
    return lookup(at(u"Txt_SelectFichDeMotsRepl"), language);
}
// The name is built on "GrBoxFich", not on the caption's full "GrBoxFichier". A help text's name
// therefore cannot be derived in general by adding "_HT" to a caption's name.
QString GrBoxFich_HT(const QString& language) {
    return lookup(at(u"GrBoxFich_HT"), language);
}
QString PopupTtEdF_HT(const QString& language) {
    return lookup(at(u"PopupTtEdF_HT"), language);
}
QString PopupTtList_HT(const QString& language) {
    return lookup(at(u"PopupTtList_HT"), language);
}
QString PopupEoF_HT(const QString& language) {
    return lookup(at(u"PopupEoF_HT"), language);
}
QString ChBoxConservTypCre_HT(const QString& language) {
    return lookup(at(u"ChBoxConservTypCre_HT"), language);
}
QString ChBoxConservDates_HT(const QString& language) {
    return lookup(at(u"ChBoxConservDates_HT"), language);
}
// Promises specific behaviour for ⌥, ⇧ and ⌘ clicks, including that the first row is skipped
// unless ⌘ is held. A change to those keys in the button's handling needs a change here.
QString Btn_Check_HT(const QString& language) {
    return lookup(at(u"Btn_Check_HT"), language);
}
QString Btn_InvCol_HT(const QString& language) {
    return lookup(at(u"Btn_InvCol_HT"), language);
}
QString PtitRond_HT(const QString& language) {
    return lookup(at(u"PtitRond_HT"), language);
}
// One text covers both line endings and tabs, which is why the name joins "EoF" and "Tab",
// although the captions StTxt_TxtEoF and StTxt_TxtTab are separate entries.
QString StTxt_TxtEoFTab_HT(const QString& language) {
    return lookup(at(u"StTxt_TxtEoFTab_HT"), language);
}
QString PopupNoRegl_HT(const QString& language) {
    return lookup(at(u"PopupNoRegl_HT"), language);
}
// A legend with one symbol per line, for unchanged, modified and encoding problem. The symbols
// have to stay the same as those the interface displays, or the legend explains nothing.
QString StTxt_Modif_HT(const QString& language) {
    return lookup(at(u"StTxt_Modif_HT"), language);
}
QString ChBoxFileType_HT(const QString& language) {
    return lookup(at(u"ChBoxFileType_HT"), language);
}
// Another text with a curly apostrophe, in "d’alerte"; compare the note on ChBoxNomEncod.
QString ChBoxAlertBatch_HT(const QString& language) {
    return lookup(at(u"ChBoxAlertBatch_HT"), language);
}
QString Txt_YaPasImbric(const QString& language) {
    return lookup(at(u"Txt_YaPasImbric"), language);
}
QString CanvDD_HT(const QString& language) {
    return lookup(at(u"CanvDD_HT"), language);
}
QString Txt_Aucun(const QString& language) {
    return lookup(at(u"Txt_Aucun"), language);
}
// The stored text is two characters, the marker and "…", so the result has length 1 and is not
// empty.
QString Txt_Attente(const QString& language) {
    return lookup(at(u"Txt_Attente"), language);
}
QString Txt_Encodage(const QString& language) {
    return lookup(at(u"Txt_Encodage"), language);
}
QString Txt_FinLigne(const QString& language) {
    return lookup(at(u"Txt_FinLigne"), language);
}
// The leading space is part of the text and separates it from what it is appended to. Trimming it
// would glue the bracket to the preceding word.
QString Txt_PremLignIgnor(const QString& language) {
    return lookup(at(u"Txt_PremLignIgnor"), language);
}

// Lists the table in its own order, so moving entries changes this result even though the
// accessors do not notice.
QList<Entry> entries() {
    QList<Entry> out;
    out.reserve(qsizetype(std::size(kTable)));
    // Unlike the accessors, this keeps the marker and puts a prefix before the name: the entry for
    // Btn_Ok becomes "Localisation.Btn_Ok" with "‡Ok". A caller that wants the displayed text has
    // to drop the first character itself.
    for (const Stored& s : kTable)
        out.append({QStringLiteral("Localisation.") + fromView(s.name), fromView(s.stored)});
    return out;
}

}  // namespace Localisation
