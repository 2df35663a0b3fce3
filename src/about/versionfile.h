#pragma once
// The version file of the update check and what it says about the running version. Pure:
// no dialog, no flag, no network; the caller reports the outcome.

#include <QString>

namespace VersionFile {

enum class Issue {
    Echec,         // no line end: a transport failure (or an empty text)
    PasVersion,    // an answer that is not a version file
    AutreVersion,  // a version file that names another version
    MemeVersion,   // a version file that names the running version
};

struct Evaluation {
    Issue issue = Issue::Echec;
    QString texte;         // the whole text, line ends made LF
    QString urlLigne;      // line 0: the URL of the request
    QString ligneWeb;      // line 2: the download page
    QString ligneVersion;  // "v." and the announced version
    QString notes;         // release notes, one item per line after a bullet
    QString urlHisto;      // the version history page beside the version file
};

// Evaluates the stored answer ("URL", line end, body) or failure text (one line) against
// the running version (as "1.5.7").
Evaluation Evaluer(const QString& texte, const QString& versionCourante);

// The history page of a version-file URL: its last 6 characters ("_V.txt") become
// "_AffV.html"; empty when the URL is shorter than that.
QString UrlHistorique(const QString& urlFichier);

// The text without the characters that change the direction of the text around them
// (embeddings, overrides, isolates, marks): a downloaded text must not reorder what the
// dialog shows around it.
QString SansBidi(QString texte);

// The URL when it may be opened in the browser: https with a host, nothing else.
bool UrlWebSure(const QString& url);

}  // namespace VersionFile
