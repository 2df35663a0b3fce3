/*
 * Checks the table of French texts behind Localisation and the routine FracTexte that cuts
 * templates into pieces. One macro list names the accessors; it is walked beside the stored
 * entries to compare names, order and values, and again to check typography. Further tests compare
 * chosen texts word for word. The last ones split texts at the two-character marker and read the
 * dialog records of Plat, where a request for a part that does not exist must leave a report.
 */
#include <QApplication>
#include <utility>

#include "app/fncts_text.h"
#include "app/localisation.h"
#include "testmain.h"

using namespace Qt::StringLiterals;

namespace {

// Every accessor of the table, in its order: other parts of the program are written against
// these names, so a lost or renamed accessor must not go unnoticed.
#define ORV_ALL_TEXTS(X) \
    X(Menu_Fichier) X(Menu_FichOuvr) X(Menu_FichOuvrListRR) X(Menu_FichOuvr2ListRR) \
    X(Menu_FichEnregListRR) X(Menu_FichVrifListRR) X(Menu_Edit) X(Menu_EditCut) \
    X(Menu_EditCopy) X(Menu_EditPaste) X(Menu_EditClear) X(Menu_EditSelectAll) \
    X(Menu_Preferences) X(Menu_Aide) X(Menu_AideAide) X(Menu_AppleApropos) X(Menu_AppleVMaJ) \
    X(Btn_Ok) X(Btn_Annuler) X(Btn_Oui) X(Btn_Non) X(Btn_Fermer) X(Btn_Cont) X(Btn_Arreter) \
    X(Btn_Quit) X(Btn_EnregSs) X(Btn_Enreg) X(Btn_NePasEnreg) X(Btn_Traiter) X(Btn_TrierListRR) \
    X(Btn_NePasTrier) X(Btn_GardDeux) X(Btn_GarderA) X(Btn_GarderB) X(Btn_JumDeux) \
    X(Btn_SuppDeux) X(Btn_Supp) X(Btn_LireAbout) X(Btn_FAQ) X(Btn_SiteWeb) X(Btn_Historic) \
    X(Btn_FaireDon) X(Btn_DejDon) X(ChBoxRechRempl) X(ChBoxCasseSbl) X(ChBoxConservDates) \
    X(ChBoxConservTypCre) X(ChBoxFileType) X(Pref_ChBoxAutoUpdt) X(ChBoxAlertBatch) \
    X(ChBoxVrifListeRR) X(ChBoxAffHlpTg) X(ChBoxNomEncod) X(GrBoxFichier) X(StTxt_ConvFinLigne) \
    X(StTxt_TxtEoF) X(StTxt_TxtTab) X(StTxt_TxtRegl) X(StText_VolSfx) X(StaticTextPref1) \
    X(Infos_StTextCopRight) X(WinPref_Title) X(NomDef_ListeRR) X(Infos_Texte) X(Infos_Text_Don) \
    X(Txt_ErreurLectFich) X(Txt_ErreurEcritFich) X(Txt_ErreurEncodFich) X(Txt_Rempl_Imposs) \
    X(Txt_FichPasModif) X(Txt_EncodEnCours) X(Txt_DropQueFichTxt) X(Txt_CertainsDropPasTraites) \
    X(Txt_SurDeProceder) X(Txt_Process_annule) X(Txt_AlerteListeRR) X(Txt_ErreurListeRR) \
    X(Txt_TrierListeRR) X(Txt_YaImbric) X(Txt_TextRpIdent) X(Txt_TextChDeuxF) X(Txt_ChoixA) \
    X(Txt_ChoixB) X(Txt_TextRpDeuxF) X(Txt_PasAlertVrifDoubl) X(Txt_AlerteRReof) \
    X(Txt_TypeFinLigne) X(Txt_RemplReglPar) X(Txt_Ver_a_jour) X(Txt_Ver_Nouv) \
    X(Txt_Ver_MaJ_impo) X(Txt_AideNonDispo) X(Txt_SelectFichAreEncod) X(Txt_SelectDossSauv) \
    X(Txt_SelectFichDeMotsRR) X(Txt_SelectFichDeMotsRech) X(Txt_SelectFichDeMotsRepl) \
    X(GrBoxFich_HT) X(PopupTtEdF_HT) X(PopupTtList_HT) X(PopupEoF_HT) X(ChBoxConservTypCre_HT) \
    X(ChBoxConservDates_HT) X(Btn_Check_HT) X(Btn_InvCol_HT) X(PtitRond_HT) \
    X(StTxt_TxtEoFTab_HT) X(PopupNoRegl_HT) X(StTxt_Modif_HT) X(ChBoxFileType_HT) \
    X(ChBoxAlertBatch_HT) X(Txt_YaPasImbric) X(CanvDD_HT) X(Txt_Aucun) X(Txt_Attente) \
    X(Txt_Encodage) X(Txt_FinLigne) X(Txt_PremLignIgnor)

using Accessor = QString (*)(const QString&);
// A single word in the list supplies both the name and the address of the function, so the two
// cannot drift apart, and an accessor that no longer exists stops the build. The order of the list
// is kept, and the comparison with the table relies on it.
QList<std::pair<QString, Accessor>> allAccessors() {
#define ORV_ACCESSOR(name) {QStringLiteral(#name), &Localisation::name},
    return {ORV_ALL_TEXTS(ORV_ACCESSOR)};
#undef ORV_ACCESSOR
}

// Both characters are needed, in this order, to mark a place to fill in; one alone is ordinary
// text.
const QString kMarker = u"\u00BF%"_s;

// Builds the message expected when a part does not exist: the number asked for, a line holding one
// space, then the whole text unsplit. Two rows of fracTexte_data spell the message out in full, so
// an error in this helper cannot hide.
QString report(int part, const QString& text) {
    return u"Error ! Please contact the authors.\r\nFracTexte. Partie = "_s + QString::number(part) +
           u"\r\n \r\n"_s + text;
}

}  // namespace

// No language is chosen anywhere here: the accessors are called with an empty argument or none,
// and the built-in French text is expected back.
class TestLocalisation : public QObject {
    Q_OBJECT
private slots:
    // Runs before each data row too, which lets the tests count dialog records from zero.
    void init() { Plat::resetFakes(); }

    void everyAccessorReadsItsOwnEntry() {
        const auto accessors = allAccessors();
        const auto table = Localisation::entries();
        // Both sizes are checked before the loop, since one index is used for the two lists. A new
        // text needs an entry in the table, a word in the macro at the same place, and a higher
        // number in these checks.
        QCOMPARE(accessors.size(), 118);
        QCOMPARE(table.size(), 118);
        QSet<QString> keys;
        for (qsizetype i = 0; i < table.size(); ++i) {
            const auto& [name, fn] = accessors[i];
            const auto& entry = table[i];
            QCOMPARE(entry.key, u"Localisation."_s + name);
            keys.insert(entry.key);
            // A stored text begins with one U+2021 sign, which the accessor takes off: "‡Ok" in
            // the table is read as "Ok". A second sign further on would be shown to the user.
            QVERIFY2(entry.storedDefault.startsWith(u'\u2021'), qPrintable(name));
            QCOMPARE(entry.storedDefault.count(u'\u2021'), 1);
            // A function pointer carries no default argument, so the empty string is passed
            // explicitly.
            QCOMPARE(fn(QString()), entry.storedDefault.mid(1));
        }
        // A key entered twice would count once in the set and leave it smaller than 118.
        QCOMPARE(keys.size(), 118);
    }

    // Typography shared by the whole table; a retyped text breaks one of these.
    void textsKeepTheirTypography() {
        // How many places to fill in a text has; names that are not listed must have none.
        // FracTexte gives one part more than this number, for example 5 parts for the 4 markers of
        // Txt_AideNonDispo.
        const QHash<QString, int> markers = {
            {u"Txt_TextRpIdent"_s, 1}, {u"Txt_TextChDeuxF"_s, 1}, {u"Txt_ChoixA"_s, 1},
            {u"Txt_ChoixB"_s, 1},      {u"Txt_TextRpDeuxF"_s, 3}, {u"Txt_RemplReglPar"_s, 2},
            {u"Txt_AideNonDispo"_s, 4}};
        const QSet<QString> curlyApostrophe = {u"ChBoxNomEncod"_s, u"ChBoxAlertBatch_HT"_s};
        for (const auto& [name, fn] : allAccessors()) {
            const QString text = fn(QString());
            // The bytes are kept in a variable because the pointer taken from them is used until
            // the end of the loop body.
            const QByteArray utf8 = name.toUtf8();
            const char* what = utf8.constData();
            QVERIFY2(!text.isEmpty(), what);
            // An accented letter must be one composed character. A letter followed by a combining
            // accent looks the same on screen but fails this comparison.
            QCOMPARE(text.normalized(QString::NormalizationForm_C), text);
            // Qt menus and buttons read an ampersand as the mark of a shortcut letter, so it would
            // vanish from a caption that is not escaped.
            QVERIFY2(!text.contains(u'&'), what);
            QVERIFY2(!text.contains(u"..."_s), what);
            // The space before "!" or ":" is an ordinary one, not a no-break space, which looks
            // alike in an editor.
            QVERIFY2(!text.contains(u'\u00A0') && !text.contains(u'\u202F'), what);
            QVERIFY2(!text.contains(u"\r\n"_s), what);
            // Works both ways: Infos_Text_Don must contain a carriage return and the other texts
            // must not. The apostrophe check on the next line is built alike, with two names
            // allowed.
            QCOMPARE(text.contains(u'\r'), name == u"Infos_Text_Don"_s);
            QCOMPARE(text.contains(u'\u2019'), curlyApostrophe.contains(name));
            QCOMPARE(int(text.count(kMarker)), markers.value(name, 0));
        }
        QCOMPARE(Localisation::GrBoxFichier(), Localisation::Menu_Fichier());
        // Six letters and the single ellipsis character make 7; three separate dots would make 9.
        QCOMPARE(Localisation::Menu_FichOuvr().size(), 7);
        QVERIFY(Localisation::NomDef_ListeRR().endsWith(u".txt"_s));
    }

    void quotedTexts_data() {
        // The accessor is called while the rows are built, so a row already carries the text and
        // the test itself only compares.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Btn_Ok") << Localisation::Btn_Ok() << u"Ok"_s;
        QTest::newRow("Menu_Fichier") << Localisation::Menu_Fichier() << u"Fichier"_s;
        QTest::newRow("GrBoxFichier") << Localisation::GrBoxFichier() << u"Fichier"_s;
        QTest::newRow("Menu_AppleApropos") << Localisation::Menu_AppleApropos() << u"À propos de Orvandel"_s;
        QTest::newRow("Menu_FichOuvr") << Localisation::Menu_FichOuvr() << u"Ouvrir…"_s;
        QTest::newRow("Btn_DejDon") << Localisation::Btn_DejDon() << u"J'ai déjà donné !"_s;
        // This one has the curly apostrophe, while the row above has the straight one. Swapping
        // either fails here and in the typography test.
        QTest::newRow("ChBoxNomEncod") << Localisation::ChBoxNomEncod() << u"Utiliser le nom d’encodage internet dans la liste R/R"_s;
        QTest::newRow("Infos_StTextCopRight") << Localisation::Infos_StTextCopRight() << u". Tous droits réservés."_s;
        QTest::newRow("StaticTextPref1") << Localisation::StaticTextPref1() << u"Les changements ne prendront effet qu'au prochain démarrage de l'application (suivant la version du système)"_s;
        QTest::newRow("NomDef_ListeRR") << Localisation::NomDef_ListeRR() << u"Orvandel Liste R/R.txt"_s;
        QTest::newRow("Txt_Attente") << Localisation::Txt_Attente() << u"…"_s;
        // The leading space is part of the text, so trimming the entry would fail this row.
        QTest::newRow("Txt_PremLignIgnor") << Localisation::Txt_PremLignIgnor() << u" (la première ligne est ignorée)"_s;
        QTest::newRow("PtitRond_HT") << Localisation::PtitRond_HT() << u"Indique si la liste a besoin d'être triée (imbrication) quand “Rechercher/Remplacer” est cochée"_s;
        // The final line feed belongs to the text as well.
        QTest::newRow("Txt_TypeFinLigne") << Localisation::Txt_TypeFinLigne() << u"Type de fin de Ligne :\n"_s;
        QTest::newRow("PopupNoRegl_HT") << Localisation::PopupNoRegl_HT() << u"Changer de réglages\n(Maintenir pressée la touche ⌥ tout en sélectionnant un autre n° de réglages pour recopier les réglages actuels)"_s;
        QTest::newRow("StTxt_Modif_HT") << Localisation::StTxt_Modif_HT() << u"= : Fichier original inchangé\n≠ : Fichier original modifié\n# : Problème d'encodage"_s;
        // An empty-looking line inside a text holds one space, so the break reads line feed,
        // space, line feed.
        QTest::newRow("Txt_DropQueFichTxt") << Localisation::Txt_DropQueFichTxt() << u"Vous ne pouvez glisser déposer qu'un seul fichier texte ici (.txt;.csv;.html;.htm;.xml), vous pouvez modifier ce réglage dans les préférences (ou maintenez pressée la touche ⌃ lors d'un glissé/déposé d'un fichier).\n \nLe traitement par lot s'effectue via l'image ci-contre."_s;
        QTest::newRow("Btn_Check_HT") << Localisation::Btn_Check_HT() << u"Cocher toutes les lignes sélectionnées (⌥ clic pour les décocher), s'applique à toute la liste si aucune ligne n'est sélectionnée (ou presser ⇧), ⌘ pour ne pas ignorer la première ligne"_s;
        QTest::newRow("ChBoxFileType_HT") << Localisation::ChBoxFileType_HT() << u"Maintenir pressée la touche ⌃ lors de l'ouverture ou d'un glissé/déposé d'un fichier pour activer momentanément"_s;
        QTest::newRow("ChBoxAlertBatch_HT") << Localisation::ChBoxAlertBatch_HT() << u"Presser la touche ⌥ pendant le glissé déposé des fichiers pour ne pas avoir d’alerte"_s;
        QTest::newRow("Txt_Rempl_Imposs") << Localisation::Txt_Rempl_Imposs() << u"Remplacement impossible !"_s;
    }
    void quotedTexts() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    void aboutTexts() {
        const QStringList lines = Localisation::Infos_Texte().split(u'\n');
        QCOMPARE(lines.size(), 22);
        for (int blank : {3, 5, 7, 8, 10, 13, 16, 19, 20})
            QCOMPARE(lines[blank - 1], u" "_s);
        // The accents are written as codes because the difference matters: "e" followed by the
        // separate sign U+00B4 is two characters, and U+00E9 is one.
        QVERIFY(lines[1].contains(u"e\u00B4 par \u00E9"_s));
        QCOMPARE(lines[10], u"Cordialement,"_s);
        QVERIFY(lines[14].endsWith(u"savoir. "_s));
        QVERIFY(lines[16].contains(u"\u201Cfr.Mervasse.Orvandel Datas\u201D"_s));
        QVERIFY(lines[21].startsWith(u"Localisation Anglaise : "_s));
        // The label checked just before is 24 characters long, so this demands that something
        // follows it.
        QVERIFY(lines[21].size() > 24);

        const QString don = Localisation::Infos_Text_Don();
        QVERIFY(!don.contains(u'\n'));
        // Paragraphs in this text are parted by a carriage return, a space and a carriage return.
        // Two such separators give the three paragraphs, and a line feed appears nowhere.
        const QStringList paragraphs = don.split(u"\r \r"_s);
        QCOMPARE(paragraphs.size(), 3);
        QCOMPARE(paragraphs.last(), u"Merci beaucoup."_s);
    }

    // The pieces each template gives to the routine that fills it, and nothing past the last.
    void templatesSplit_data() {
        // The parts are what stands around the markers, in order, with spaces and line feeds next
        // to a marker kept. They always number one more than the markers.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("Txt_TextRpIdent") << Localisation::Txt_TextRpIdent()
            << QStringList{u"Le texte “"_s,
               u"” est recherché et remplacé à l'identique."_s};
        QTest::newRow("Txt_TextChDeuxF") << Localisation::Txt_TextChDeuxF()
            << QStringList{u"Le texte “"_s,
               u"” est recherché deux fois. Choisissez par quel texte le remplacer :"_s};
        QTest::newRow("Txt_ChoixA") << Localisation::Txt_ChoixA()
            << QStringList{u"A : “"_s,
               u"”"_s};
        QTest::newRow("Txt_ChoixB") << Localisation::Txt_ChoixB()
            << QStringList{u"B : “"_s,
               u"”"_s};
        QTest::newRow("Txt_TextRpDeuxF") << Localisation::Txt_TextRpDeuxF()
            << QStringList{u"Le texte “"_s,
               u"” est recherché pour être remplacé par “"_s,
               u"” qui lui même est recherché pour être remplacé par “"_s,
               u"”."_s};
        QTest::newRow("Txt_RemplReglPar") << Localisation::Txt_RemplReglPar()
            << QStringList{u"Êtes-vous sûr de vouloir recopier le réglage n° "_s,
               u" sur le  le réglage n° "_s,
               u" ?\nCe dernier sera écrasé."_s};
        QTest::newRow("Txt_AideNonDispo") << Localisation::Txt_AideNonDispo()
            << QStringList{u"L'aide n'est pas disponible pour "_s,
               u".\nVeuillez lire “"_s,
               u"”.\n \nCette version a été compilée pour "_s,
               u" le "_s,
               u"."_s};
    }
    void templatesSplit() {
        QFETCH(QString, text);
        QFETCH(QStringList, parts);
        // FracTexte counts parts from 1 and the list from 0, hence n - 1.
        for (int n = 1; n <= parts.size(); ++n)
            QCOMPARE(Fncts::FracTexte(text, n), parts[n - 1]);
        // Checked before the next call, so the single report found afterwards can only come from
        // the part past the end.
        QVERIFY(Plat::dialogRecords().isEmpty());
        // For a text with one marker there are 2 parts, so part 3 is asked for: the answer is an
        // empty string and one report that quotes the number and the whole text.
        const int beyond = int(parts.size()) + 1;
        QCOMPARE(Fncts::FracTexte(text, beyond), QString());
        QCOMPARE(Plat::dialogRecords().size(), 1);
        QCOMPARE(Plat::dialogRecords().first().message, report(beyond, text));
    }

    void fracTexte_data() {
        // An empty result has two meanings: a part that exists and is empty, or a part that does
        // not exist. Only the report tells them apart, so rows expecting an empty string differ in
        // their last column.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("reported");  // the whole report, or empty when none
        const QString choixA = u"A : \u201C\u00BF%\u201D"_s;
        QTest::newRow("first part") << choixA << 1 << u"A : \u201C"_s << QString();
        QTest::newRow("last part") << choixA << 2 << u"\u201D"_s << QString();
        QTest::newRow("past the last part")
            << choixA << 3 << QString()
            << u"Error ! Please contact the authors.\r\nFracTexte. Partie = 3\r\n \r\nA : \u201C\u00BF%\u201D"_s;
        // Numbers below 1 are handled like those past the end, with an empty result and a report,
        // not taken as the first part.
        QTest::newRow("part 0") << choixA << 0 << QString() << report(0, choixA);
        QTest::newRow("negative part")
            << choixA << -1 << QString()
            << u"Error ! Please contact the authors.\r\nFracTexte. Partie = -1\r\n \r\nA : \u201C\u00BF%\u201D"_s;
        QTest::newRow("no marker: whole text") << u"Fichier"_s << 1 << u"Fichier"_s << QString();
        QTest::newRow("no marker: no part 2") << u"Fichier"_s << 2 << QString() << report(2, u"Fichier"_s);
        // An empty text still has one part, itself, so asking for part 1 is valid and not
        // reported.
        QTest::newRow("empty text: one empty part") << QString() << 1 << QString() << QString();
        // Splitting "a¿%¿%b" gives "a", an empty string and "b". The empty part keeps its number,
        // otherwise "b" would move from 3 to 2.
        QTest::newRow("adjacent markers: empty middle")
            << u"a\u00BF%\u00BF%b"_s << 2 << QString() << QString();
        QTest::newRow("adjacent markers: after them") << u"a\u00BF%\u00BF%b"_s << 3 << u"b"_s << QString();
        QTest::newRow("marker first") << u"\u00BF%b"_s << 1 << QString() << QString();
        QTest::newRow("marker last") << u"a\u00BF%"_s << 2 << QString() << QString();
        // None of these signs forms a marker: one is followed by a space, and at the end the two
        // stand in reverse order. The text stays whole as part 1.
        QTest::newRow("half markers are text")
            << u"a\u00BF b%c%\u00BF"_s << 1 << u"a\u00BF b%c%\u00BF"_s << QString();
    }
    void fracTexte() {
        QFETCH(QString, text);
        QFETCH(int, part);
        QFETCH(QString, expected);
        QFETCH(QString, reported);
        const QString got = Fncts::FracTexte(text, part);
        QCOMPARE(got, expected);
        const auto records = Plat::dialogRecords();
        if (reported.isEmpty()) {
            QVERIFY(records.isEmpty());
        } else {
            QCOMPARE(records.size(), 1);
            // The report has kind Box, not the Message kind that MyDialogBox produces, and it must
            // come without a beep.
            QCOMPARE(records.first().kind, Plat::DialogKind::Box);
            QCOMPARE(records.first().message, reported);
            QCOMPARE(Plat::beepCount(), 0);
        }
    }
};

ORV_TEST_MAIN(TestLocalisation)
#include "test_localisation.moc"
