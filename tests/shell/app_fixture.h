#pragma once
// Shared set-up for the shell's tests: a private home (configuration and Pictures folders), the
// build tree's application bundle, and a clean module state between cases.

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace shelltest {

// Points HOME, XDG_CONFIG_HOME and the Pictures folder into a fresh temporary folder and the
// application bundle at the build tree's. Call once, first thing in initTestCase.
QTemporaryDir& useTemporaryHome();
// Drops the windows, the menu bar and the module state.
void resetShell();
// The build tree's bundle folder ("<build>/Kelvara").
QString buildBundle();

} // namespace shelltest
