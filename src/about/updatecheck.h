#pragma once
// The update check's request: a GET of the version file, answered later on the main window.
namespace UpdateCheck {
void SendRequest();
}
