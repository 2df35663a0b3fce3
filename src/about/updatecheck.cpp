#include "about/updatecheck.h"

namespace UpdateCheck {
void SendRequest() {}
}  // namespace UpdateCheck
