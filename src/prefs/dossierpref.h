#pragma once
// Fncts: the program's data folder, which holds the preferences file.

#include <QString>

namespace Fncts {

inline const QString kNomDossData = QStringLiteral("fr.Mervasse.Orvandel Datas");
inline const QString kNomDossAncien = QStringLiteral("Orvandel");

// Finds, renames from the older folder or creates the data folder in the user's
// application-data folder and leaves it in DossierPref (empty on failure). Catches
// everything it raises.
bool DefDossAppDataPref();

// The user's application-data folder (the preferences folder is the same one here).
QString DossierAppData();
// Test side: use this folder in place of the platform's; an empty text goes back to it.
void setDossierAppDataTest(const QString& folder);

}  // namespace Fncts
