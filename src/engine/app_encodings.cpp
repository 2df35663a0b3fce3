// The application's opening: the working encoding and the table of offered encodings.
#include "app/app.h"
#include "app/fncts.h"

void App::Event_Opening() {
    Fncts::DefAppEncod = TextEncoding::utf8();
    Fncts::AlocaleProg.clear();
    CreerEncodTab();
}

void App::CreerEncodTab() {
    for (int i = 0; i < TextEncoding::memberCount(); ++i) EncodFich.append(TextEncoding::member(i));
}
