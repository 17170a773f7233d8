#pragma once

namespace tunevale {

// What the page browsers need before the QApplication is made: the "xmd" scheme registered
// and OpenGL contexts shared between windows.
void PrepareWebEngine();

}  // namespace tunevale
