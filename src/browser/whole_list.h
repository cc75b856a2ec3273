// The rows of the window's list the read-ahead has not brought yet, read before work that needs
// the whole list (the report, the export).
#pragma once

namespace browser {

class TFormPrincipal;
struct TFormPrincipalPrivate;

// Reads them, with the window's bar and "Parar" once it takes long; false when the clerk stopped.
// A failing read throws, so that nothing goes on with part of the list.
bool readWholeList(TFormPrincipal& window, TFormPrincipalPrivate& controls);

}  // namespace browser
