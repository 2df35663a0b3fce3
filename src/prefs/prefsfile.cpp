/*
 * Turns preferences into lines of text and back. format writes key, separator and value for each
 * setting; parse fills a Read whose optional members stay empty when no line supplied them. Both
 * rest on one order: keys(), the enumerators of Cle and the values format appends must agree
 * position by position. Numbers and dates go through leadingNumber and readDateTime, which bound
 * or refuse bad text, so parse reports no error. splitLines works on bytes, so its lines must be
 * decoded before parse can take them.
 */
#include "prefs/prefsfile.h"

#include <QHash>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace Prefs {

namespace {

// Each enumerator is the index of its key in keys(), so a setting added or moved here must move
// there and in format too. PremierReglage is 18; the 8 presets then take three indices each, 18 to
// 41, which makes the 42 of kKeyCount.
enum Cle {
    DateLaunch, DejaDonne, AutoCheck, AffHelpTag, Volume, Fenetre, TailleEd, TailleListe, AlertBatch,
    VrifListe, NomEncod, FichType, DerElt, FichListe, ConservDates, ConservTypCre, RechRempl, NoListe,
    PremierReglage  // then drap, rech, repl for each preset
};

QString booleen(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }
// Any other text counts as false, even the word with blanks around it: a damaged value reads as
// off, not as absent.
bool estVrai(QStringView v) { return v.compare(u"True", Qt::CaseInsensitive) == 0; }

bool aUneFinDeLigne(const QString& s) { return s.contains(u'\r') || s.contains(u'\n'); }

QString sansFinDeLigne(QString s) {
    s.replace(u'\r', u' ');
    s.replace(u'\n', u' ');
    return s;
}

// Built once, on the first lookup. The keys are case-folded here, so a lookup must fold its key as
// well, as parse does.
const QHash<QString, int>& indexDesCles() {
    static const QHash<QString, int> h = [] {
        QHash<QString, int> out;
        const QStringList& k = keys();
        for (int i = 0; i < k.size(); ++i) out.insert(k.at(i).toCaseFolded(), i);
        return out;
    }();
    return h;
}

constexpr int kMin16 = std::numeric_limits<qint16>::min();
constexpr int kMax16 = std::numeric_limits<qint16>::max();

}  // namespace

// These texts are the file's format: change one, and parse skips the lines that existing files
// hold under it.
const QStringList& keys() {
    static const QStringList k = [] {
        QStringList out{
            QStringLiteral("Date Launch"),
            QStringLiteral("Deja Envoye Don 03"),
            QStringLiteral("Auto Check Update"),
            QStringLiteral("Afficher HelpTag"),
            QStringLiteral("Volume Sonore"),
            QStringLiteral("Fenetre WinMain"),
            QStringLiteral("Taille Texte EdField"),
            QStringLiteral("Taille Texte Liste"),
            QStringLiteral("Alerte av tt par lot"),
            QStringLiteral("Verif Liste RR en live"),
            QStringLiteral("Nom Encodage Kalvo/InternetName"),
            QStringLiteral("Accept tt type fichier"),
            QStringLiteral("Dernier Elt Ouvert"),
            QStringLiteral("Fichier ListeRR"),
            QStringLiteral("Conserv Dates"),
            QStringLiteral("Conserv TypeCreat"),
            QStringLiteral("Rechercher Remplacer"),
            QStringLiteral("No Liste RR"),
        };
        for (int n = 1; n <= kPresets; ++n) {
            out << QStringLiteral("Drapx RhRp No") + QString::number(n) << QStringLiteral("Texte Rech No") + QString::number(n)
                << QStringLiteral("Texte Repl No") + QString::number(n);
        }
        return out;
    }();
    return k;
}

// Gathers the values in the order of keys(), then pairs the two lists by index; a value left out
// or added would put each later one under the wrong key.
QString format(const Values& v) {
    QStringList valeurs;
    valeurs << sqlDateTime(v.dateLaunch) << booleen(v.dejaDonne) << booleen(v.autoCheckUpdt) << booleen(v.affHelpTag)
            << QString::number(v.volume)
            << QStringLiteral("%1,%2,%3,%4").arg(v.fenetre[0]).arg(v.fenetre[1]).arg(v.fenetre[2]).arg(v.fenetre[3])
            << QString::number(v.tailleEdField) << QString::number(v.tailleListe) << booleen(v.alertBatch)
            << booleen(v.vrifListRR) << booleen(v.nomEncod) << booleen(v.fichTypeAccept)
            // A path cut at a line break would name another item: better none at all.
            << (aUneFinDeLigne(v.derElt) ? QString() : v.derElt)
            << (aUneFinDeLigne(v.fichListRR) ? QString() : v.fichListRR) << booleen(v.conservDates)
            << booleen(v.conservTypCre) << booleen(v.rechRempl) << QString::number(v.noListeRR);
    for (int k = 0; k < kPresets; ++k)
        valeurs << sansFinDeLigne(v.drap[k]) << sansFinDeLigne(v.rech[k]) << sansFinDeLigne(v.repl[k]);

    QString out;
    const QStringList& k = keys();
    for (int i = 0; i < kKeyCount; ++i) out += k.at(i) + kSeparator + valeurs.at(i) + QStringLiteral("\r\n");
    return out;
}

Read parse(const QStringList& lines) {
    Read r;
    // The help tags are decided by the first line that starts with their key and separator.
    static const QString tete = keys().at(AffHelpTag) + kSeparator;
    // Kept apart from the main loop, where a later line replaces an earlier one; here the search
    // stops at the first. Without such a line the default of Read, true, stands.
    for (const QString& line : lines) {
        if (QStringView(line).left(tete.size()).compare(tete, Qt::CaseInsensitive) == 0) {
            r.affHelpTag = estVrai(QStringView(line).mid(tete.size()));
            break;
        }
    }

    for (const QString& line : lines) {
        // The first separator ends the key, so a value may contain the separator: "Texte Rech No1
        // :@: a :@: b" gives "a :@: b". Lines with no separator or an unknown key are passed over.
        const qsizetype sep = line.indexOf(kSeparator);
        if (sep < 0) continue;
        const auto it = indexDesCles().constFind(line.left(sep).toCaseFolded());
        if (it == indexDesCles().constEnd()) continue;
        const QString value = line.mid(sep + kSeparator.size());
        const int cle = it.value();
        switch (cle) {
        case DateLaunch:
            if (const auto d = readDateTime(value)) r.dateLaunch = d;
            break;
        case DejaDonne: r.dejaDonne = estVrai(value); break;
        case AutoCheck: r.autoCheckUpdt = estVrai(value); break;
        case AffHelpTag: break;  // read by the scan above only
        case Volume: r.volume = leadingNumber(value, kMin16, kMax16); break;
        case Fenetre: {
            const QStringList champs = value.split(u',');
            std::array<int, 4> f{};
            // Missing fields become 0 and those after the fourth are dropped: "20,60,700" gives
            // 20, 60, 700, 0. Whether the rectangle fits a display is left to rectangleOk.
            for (int i = 0; i < 4; ++i) f[i] = i < champs.size() ? leadingNumber(champs.at(i), kMin16, kMax16) : 0;
            r.fenetre = f;
            break;
        }
        case TailleEd: r.tailleEdField = leadingNumber(value, INT_MIN, INT_MAX); break;
        case TailleListe: r.tailleListe = leadingNumber(value, INT_MIN, INT_MAX); break;
        case AlertBatch: r.alertBatch = estVrai(value); break;
        case VrifListe: r.vrifListRR = estVrai(value); break;
        case NomEncod: r.nomEncod = estVrai(value); break;
        case FichType: r.fichTypeAccept = estVrai(value); break;
        case DerElt: r.derElt = value; break;
        case FichListe: r.fichListRR = value; break;
        case ConservDates: r.conservDates = estVrai(value); break;
        case ConservTypCre: break;  // recognised, and without effect
        case RechRempl: r.rechRempl = estVrai(value); break;
        case NoListe: r.noListeRR = leadingNumber(value, INT_MIN, INT_MAX); break;
        default: {
            // "Texte Rech No2" has index 22: (22 - 18) / 3 = 1 with remainder 1, thus rech[1]. The
            // last index, 41, gives n = 7, the end of the arrays.
            const int n = (cle - PremierReglage) / 3;
            switch ((cle - PremierReglage) % 3) {
            case 0: r.drap[n] = value; break;
            case 1: r.rech[n] = value; break;
            default: r.repl[n] = value; break;
            }
        }
        }
    }
    return r;
}

QList<QByteArray> splitLines(const QByteArray& bytes, bool complete) {
    QList<QByteArray> out;
    qsizetype debut = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n') continue;
        out.append(bytes.mid(debut, i - debut));
        // Steps over the LF of a CR LF pair, which would otherwise add an empty line. In "a\r\nb"
        // the line "a" is stored and debut becomes 3, the position of b.
        if (c == '\r' && i + 1 < n && bytes.at(i + 1) == '\n') ++i;
        debut = i + 1;
    }
    if (complete && debut < n) out.append(bytes.mid(debut));
    return out;
}

// Copies the number's ASCII characters into chiffres, converts them with std::from_chars, then
// cuts and clamps the double: "12.7abc" gives 12, "-3.9" gives -3, and "1e5" held to 16 bits gives
// 32767.
int leadingNumber(QStringView text, int lo, int hi) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t')) ++i;
    std::string chiffres;
    bool negatif = false;
    // The sign is kept apart because std::from_chars accepts no leading plus.
    if (i < n && (text[i] == u'+' || text[i] == u'-')) negatif = text[i++] == u'-';
    // Set by a digit on either side of the point: ".5" and "5." are numbers, "." alone is not. The
    // limit of 128 below shuts out digits of other scripts, which isDigit accepts.
    bool mantisse = false;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) chiffres += char(text[i++].unicode()), mantisse = true;
    if (i < n && text[i] == u'.') {
        chiffres += '.';
        ++i;
        while (i < n && text[i].unicode() >= '0' && text[i].unicode() <= '9') chiffres += char(text[i++].unicode()), mantisse = true;
    }
    if (!mantisse) return qBound(lo, 0, hi);
    bool exposantNegatif = false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        std::string exposant = "e";
        if (j < n && (text[j] == u'+' || text[j] == u'-')) {
            exposantNegatif = text[j] == u'-';
            exposant += char(text[j++].unicode());
        }
        bool chiffreExp = false;
        while (j < n && text[j].unicode() >= '0' && text[j].unicode() <= '9') exposant += char(text[j++].unicode()), chiffreExp = true;
        // An exponent without digits is dropped whole: "2em" reads as 2.
        if (chiffreExp) chiffres += exposant;
    }
    double d = 0;
    const auto [fin, err] = std::from_chars(chiffres.data(), chiffres.data() + chiffres.size(), d);
    (void)fin;
    // from_chars leaves d unchanged on this error, so the exponent's sign picks the result:
    // "1e999" becomes infinity and ends at hi, "1e-999" becomes 0.
    if (err == std::errc::result_out_of_range) d = exposantNegatif ? 0.0 : std::numeric_limits<double>::infinity();
    else if (err != std::errc()) d = 0;
    if (negatif) d = -d;
    d = std::trunc(d);
    if (!(d >= lo)) return lo;  // also a NaN, which the digits cannot spell anyway
    if (d > hi) return hi;
    // The clamps must come first: casting a double outside the range of int is undefined.
    return int(d);
}

QString sqlDateTime(const QDateTime& t) {
    return t.isValid() ? t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

// Tries date and time, then a date alone, taken as midnight. The empty text that sqlDateTime gives
// for an invalid time comes back as nullopt.
std::optional<QDateTime> readDateTime(QStringView text) {
    const QString s = text.trimmed().toString();
    QDateTime d = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!d.isValid()) d = QDateTime(QDate::fromString(s, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    if (!d.isValid()) return std::nullopt;
    return d;
}

bool rectangleOk(const std::array<int, 4>& r, int minWidth, int minHeight, int displayWidth, int displayHeight) {
    if (r[0] < 0 || r[1] < 20 || r[2] < minWidth || r[3] < minHeight) return false;
    // Summed in 64 bits, as two large ints could overflow. The default rectangle 20, 60, 700, 640
    // needs a display of at least 720 by 700.
    if (qint64(displayWidth) < qint64(r[0]) + r[2]) return false;
    if (qint64(displayHeight) < qint64(r[1]) + r[3]) return false;
    return true;
}

// Field n of drap, rech and repl belong together, so the three lists must keep the same length,
// eight here, and the same order.
Example examplePreset() {
    const QString tab(u'\t');
    Example e;
    e.drap = QStringList{QStringLiteral("-1"), QStringLiteral("False"), QStringLiteral("False"), QStringLiteral("False"),
                         QStringLiteral("False"), QStringLiteral("False"), QStringLiteral("False"), QStringLiteral("False")}
                 .join(tab);
    e.rech = QStringList{QString(), QStringLiteral("Encod Src"), QStringLiteral(".jpg</td>"), QStringLiteral(".jpg<br>"),
                         QStringLiteral("MBook HD2:"), QStringLiteral("IMac HD2:"), QStringLiteral(".htm"),
                         QStringLiteral("\u00AC14")}
                 .join(tab);
    e.repl = QStringList{QString(), QStringLiteral("Encod Dest"), QStringLiteral("</td>"), QStringLiteral("<br>"),
                         QStringLiteral("IMac HD2:"), QStringLiteral("MBook HD2:"), QStringLiteral(".html"),
                         QStringLiteral("\u00ACch14")}
                 .join(tab);
    return e;
}

}  // namespace Prefs
