/*
 * Grants prune's exemption only when code and both names match; code 1280 under another name is
 * pruned normally.
 */
#include "engine/encodtable.h"

namespace EncodTable {

bool keepsDuplicates(quint32 code, const QString& internetName, const QString& displayName) {
    return code == 1280 && internetName.compare(u"windows-1252", Qt::CaseInsensitive) == 0 &&
           displayName.compare(u"WindowsANSI", Qt::CaseInsensitive) == 0;
}

}  // namespace EncodTable
