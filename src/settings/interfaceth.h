#pragma once
// The settings snapshot that a conversion reads: a plain value, so the worker thread can
// own a copy of it while the window goes on.

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/textencoding.h"

struct InterfaceTh {
    TextEncoding ThEncodSrc;          // source encoding
    TextEncoding ThEncodDest;         // destination encoding
    bool ThDrapMemeEncod = false;     // both popups on the same row
    QString ThPopEoF;                 // line ending to convert to; empty: none
    QString ThTxtEoF;                 // placeholder for a line ending in rule texts
    QString ThTxtTab;                 // placeholder for a TAB in rule texts
    bool ThDrapRechRemp = false;      // apply the rule list
    bool ThDrapCasseSbl = false;      // rules match letter case exactly
    bool ThDrapConsvDates = false;    // give a rewritten file back its dates
    bool ThDrapConsvTypCrea = false;  // hidden option, always False
    bool ThDrapSpecial = false;       // hidden mode, always False
    QList<bool> ThLBoxDrap;           // rule rows 0..n: enabled
    QStringList ThLBoxRech;           // rule rows 0..n: search texts (row 0: source name)
    QStringList ThLBoxRepl;           // rule rows 0..n: replacements (row 0: destination name)
};
