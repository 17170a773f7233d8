#pragma once

namespace tunevale {

// What the page browsers need before the QApplication is made: the "xmd" scheme registered,
// OpenGL contexts shared between windows, one renderer process, and the pages' content open to
// screen readers.
void PrepareWebEngine();

}  // namespace tunevale
