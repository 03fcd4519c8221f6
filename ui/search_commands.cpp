// Search commands: "search" and "new search", filled in by the search work.

#include "tform1.h"

namespace quarrow::ui {

// Filled in by the search work: finds the next row holding Edit1's text.
void TForm1::Button5Click() {}

// Filled in by the search work: starts the search over from row 0.
void TForm1::Button6Click() {}

}  // namespace quarrow::ui
