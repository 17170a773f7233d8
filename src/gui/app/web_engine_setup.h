#pragma once

namespace tunevale {

// What the page browsers need before the QApplication is made: the "xmd" scheme registered,
// the shared OpenGL contexts the engine asks for, pages drawn in software (no OpenGL unless the
// environment says otherwise), one renderer process, and the pages' content open to screen
// readers.
void PrepareWebEngine();

}  // namespace tunevale
