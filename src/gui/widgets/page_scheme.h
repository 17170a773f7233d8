#pragma once

#include <QObject>

class QWebEngineProfile;

namespace tunevale {

// Makes the engine know the pages' command scheme "xmd", so that its links reach the
// navigation check. Called once before the QApplication is made.
void RegisterPageCommandScheme();

// The profile of the three page browsers: nothing kept on disk, and "xmd" addresses that get
// past the navigation check answered with nothing.
QWebEngineProfile* CreatePageProfile(QObject* parent);

}  // namespace tunevale
