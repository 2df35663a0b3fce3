#pragma once
// The maker's web addresses. One host serves them all, so moving the site is one change here;
// every address is https, the only scheme the program opens on the web.

#include <QString>

inline const QString URLSiteAuteurs = QStringLiteral("https://www.mervasse.fr");

// The help page of the Help command.
inline const QString URLAideFAQ = URLSiteAuteurs + QStringLiteral("/Kalvo/PgAide/Orvandel_FAQ.html");
// The version file that the update check fetches.
inline const QString URLVerMaJ = URLSiteAuteurs + QStringLiteral("/Kalvo/NtVers/Orvandel_V.txt");
// The version history page, beside the version file: its "_V.txt" becomes "_AffV.html".
inline const QString URLHistoVerMaJ = URLSiteAuteurs + QStringLiteral("/Kalvo/NtVers/Orvandel_AffV.html");
// The donation page.
inline const QString URLPageDon = URLSiteAuteurs + QStringLiteral("/site/PayPage.html?Orvandel");
