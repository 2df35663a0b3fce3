/*
 * Turns the stored text of an update request into an outcome plus the pieces a dialog can show.
 * Evaluer first brings line ends to LF, because champ and the offset arithmetic count on one
 * character per break. It then peels off the URL line, cuts the body at the older-versions marker,
 * picks fields by position and takes what follows them as notes. The helpers for direction marks
 * and web addresses are separate: Evaluer returns its strings unfiltered, so callers apply them
 * before display or opening.
 */
#include "about/versionfile.h"

#include <QUrl>

namespace VersionFile {

namespace {

const QChar kLF = QLatin1Char('\n');

// Field n (from 1) of the LF-separated text; empty when missing.
QString champ(const QString& texte, int n) {
    qsizetype debut = 0;
    for (int i = 1; i < n; ++i) {
        const qsizetype lf = texte.indexOf(kLF, debut);
        if (lf < 0) return QString();
        debut = lf + 1;
    }
    const qsizetype fin = texte.indexOf(kLF, debut);
    // A last field without LF runs to the end, since mid takes -1 as "the rest": field 2 of "a\nb"
    // is "b".
    return texte.mid(debut, fin < 0 ? -1 : fin - debut);
}

bool commencePar(const QString& texte, const QString& debut) {
    return texte.startsWith(debut, Qt::CaseInsensitive);
}

}  // namespace

QString UrlHistorique(const QString& urlFichier) {
    if (urlFichier.size() < 6) return QString();
    return urlFichier.chopped(6) + QStringLiteral("_AffV.html");
}

QString SansBidi(QString texte) {
    texte.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E || u == 0x200F ||
               u == 0x061C;
    });
    return texte;
}

bool UrlWebSure(const QString& url) {
    // Strict parsing makes a malformed address invalid instead of repairing it.
    const QUrl u(url, QUrl::StrictMode);
    return u.isValid() && u.scheme() == QLatin1String("https") && !u.host().isEmpty();
}

Evaluation Evaluer(const QString& texte, const QString& versionCourante) {
    Evaluation e;
    e.texte = texte;
    // CRLF goes first; otherwise each would become two LFs and shift every field.
    e.texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    e.texte.replace(QLatin1Char('\r'), kLF);

    const qsizetype lf = e.texte.indexOf(kLF);
    if (lf < 0) {
        e.issue = Issue::Echec;
        return e;
    }
    e.urlLigne = e.texte.left(lf);
    e.urlHisto = UrlHistorique(e.urlLigne);
    QString corps = e.texte.mid(lf + 1);

    // The marker is matched as written: a note that merely speaks of older versions in
    // lower case must not lose the text after it.
    const qsizetype marque = corps.indexOf(QStringLiteral("Older versions"));
    if (marque >= 0) corps.truncate(marque);

    const QString ligne1 = champ(corps, 1);
    e.ligneWeb = champ(corps, 2);
    const QString ligne3 = champ(corps, 3);
    QString sautee;
    if (commencePar(ligne3, QStringLiteral("NextVers:"))) {
        // Keeps both LFs so that its size counts fully in the offset of the notes.
        sautee = ligne3 + kLF + champ(corps, 4) + kLF;
        e.ligneVersion = champ(corps, 5);
    } else {
        e.ligneVersion = ligne3;
    }

    // Each +1 is a field's LF: "A\nB\nv.2\nnotes" gives 2 + 2 + 4 = 8, where the notes start. A
    // shorter body leaves them empty.
    const qsizetype p = ligne1.size() + 1 + e.ligneWeb.size() + 1 + e.ligneVersion.size() + 1 + sautee.size();
    if (p < corps.size()) e.notes = corps.mid(p);
    while (e.notes.endsWith(kLF)) e.notes.chop(1);
    e.notes.replace(QStringLiteral(" -- "), QStringLiteral("\n\u2022 "));
    // An opening "-- " has no space before it, so the previous replacement missed it: "-- a\n• b"
    // becomes "• a\n• b".
    const qsizetype tiret = e.notes.indexOf(QStringLiteral("-- "));
    if (tiret >= 0) e.notes.replace(tiret, 3, QStringLiteral("\u2022 "));

    // The fields stay filled even when this test fails. Versions are compared for equality, not
    // order, so an older number also counts as another version.
    const bool format = commencePar(ligne1, QStringLiteral("Release Notes")) &&
                        commencePar(e.ligneWeb, QStringLiteral("https://")) &&
                        commencePar(e.ligneVersion, QStringLiteral("v."));
    if (!format) e.issue = Issue::PasVersion;
    else if (e.ligneVersion.compare(QStringLiteral("v.") + versionCourante, Qt::CaseInsensitive) == 0)
        e.issue = Issue::MemeVersion;
    else
        e.issue = Issue::AutreVersion;
    return e;
}

}  // namespace VersionFile
