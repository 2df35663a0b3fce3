#pragma once
// The UI string table: every named French text of the interface.
#include <QString>
namespace Localisation {
}  // namespace Localisation
