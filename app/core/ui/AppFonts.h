#pragma once

#include <QString>

#include <functional>

namespace quorvane {

// Registers the application's fonts (Inter, Noto Sans, the Material icons) from `directory`, once
// per process; later calls do nothing. Returns how many font files were registered.
int loadAppFonts(const QString& directory);

// Starts fontconfig on a thread of its own: it reads its configuration and the system's list of
// fonts once per process, and that is the longest step of the fonts' loading. Called at the very
// start, before the application object (which it does not need); the worker of
// `startLoadingAppFonts` goes on from there instead of doing it itself. With a folder, the thread
// then adds the application's fonts of that folder to fontconfig (from its cache of the folder
// after the first start), and `startLoadingAppFonts` for the same folder finds them registered
// once the font database lists them, instead of registering every file itself. Later calls do
// nothing.
void startFontConfiguration(const QString& appFontDirectory = {});

// The fonts of `directory` registered on a worker thread (the ones `startFontConfiguration` took
// from that folder, else by `loadAppFonts`), which also sets the font database up, while the start
// goes on; the worker then sorts the fallbacks of the application's text typeface.
// `waitForAppFonts` returns once the fonts are registered; the first text measured must wait for
// it, or a font resolved without the application's fonts keeps the family it fell back to.
// `finishLoadingAppFonts` returns once the worker has ended, and is called before the application
// object goes: the worker uses its font database. `afterwards`, when given, runs last on the worker
// (pictures drawn with the fonts).
void startLoadingAppFonts(const QString& directory, std::function<void()> afterwards = {});
void waitForAppFonts();
void finishLoadingAppFonts();

// Where the fonts lie: $QUORVANE_ASSETS_DIR/fonts, else assets/fonts beside the build or
// installation folder of the executable in `executableFolder` (known before the application
// object exists).
QString defaultFontDirectory(const QString& executableFolder);

} // namespace quorvane
