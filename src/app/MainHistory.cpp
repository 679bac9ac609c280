// The history views: outgoing calls, incoming calls, incoming messages.
#include "app/Main.h"

void TfmMain::QueryAll() {}
