#pragma once
// Fncts::VrfVerMaJ: the evaluation of the update check's stored answer, with its dialogs.

#include <QString>

namespace Fncts {

// Evaluates Fncts::TexteVerMaJ and reports it: every outcome when Fncts::AlertVerAjour is
// true, only another version when it is false. True when the interface was busy and nothing
// was done (try again later); false once the text has been evaluated and consumed.
bool VrfVerMaJ(const QString& version, const QString& txtAJour, const QString& txtNouv,
               const QString& txtImpo, const QString& btnOk, const QString& btnHisto,
               const QString& btnSiteWeb, const QString& btnFermer);

}  // namespace Fncts
