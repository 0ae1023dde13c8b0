#pragma once
// The print engine: prepares one print on a worker thread. It decodes the photo (or takes the
// clipboard picture), turns it upright, enlarges a small one, picks the tilt and the tint, makes
// the shared pieces of the development frames and the window's shape, then shows its window and
// starts the window's playback. Everything the user sees or the program shares (messages, beeps,
// the flash, the counters, the random draws, the settings, the window) happens on the GUI thread,
// in order: the worker hands each such step over and waits for it.
//
// The worker builds the print in a result of its own; the last step, on the GUI thread, moves it
// to where the window and the composition read it. So what they read is never written by another
// thread, whether or not the window is shown yet. Debug builds check that the GUI-only members are
// used on the GUI thread.

#include "engine/frames.h"
#include "engine/gui_handoff.h"
#include "platform/desktop/folder_item.h"
#include "platform/picture/picture.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>

class WindowVexa;

class vexaEngine {
public:
    static constexpr int kStateRunning = 0;
    static constexpr int kStateNotRunning = 4;

    vexaEngine(const platform::FolderItem& f, WindowVexa* wind, const platform::Picture& pic);
    ~vexaEngine();
    vexaEngine(const vexaEngine&) = delete;
    vexaEngine& operator=(const vexaEngine&) = delete;

    // Given at construction and never changed: any thread may read them.
    const platform::FolderItem f; // the source file; null for a clipboard picture
    WindowVexa* const wind;       // the print window that owns this engine
    const int steps = 400;

    // What a prepared print is made of.
    struct Prepared {
        platform::Picture gOriginal;          // the working photo: upright, enlarged; null once developed
        QImage windowPhoto;                   // what the composition reads of it, made at the full level
        QByteArray packedWindowPhoto;         // once developed: the window photo packed, in its place
        QString gFichier;                     // the source's name, or "Clipboard"
        frames::FrameSet VignetteZorvik;      // the development frames, 0 to steps
        platform::Picture VignetteZorvikMask; // the window's shape
        int degree = 0;                       // the tilt
        double colorR = 0.0;                  // the tint
        double colorG = 0.0;
        double colorB = 0.0;
        int windWidth = 0; // the window's size when the engine began: every frame's size
        int windHeight = 0;
    };
    // The print as the last step left it; empty (no frames) before that and for an engine that
    // ended without a print. GUI thread only.
    const Prepared& prepared() const;
    // After the final save: frames 0 to steps - 1 become unavailable, the working photo and what
    // only those frames were made of are freed, and the freed memory the process keeps goes back
    // to the system. The last frame, the shape and the window photo stay for what a developed
    // print still does: show itself, and print at the full level again. The window photo is then
    // packed on the worker thread, and the packed copy takes its place when done. GUI thread only.
    void releaseDevelopment();

    // Starts the worker; an engine runs at most once. GUI thread only.
    void Run();
    // 4 before Run and once the last step has run; 0 while running. Any thread.
    int State() const { return m_running.load(std::memory_order_acquire) ? kStateRunning : kStateNotRunning; }
    // Asks a running engine to stop at its next step and waits for it. Safe while the worker
    // waits for a step on the GUI thread: that step is then dropped. GUI thread only.
    void stop();

    // Composes and saves the full-size print at a development level (GUI thread only). From the
    // full level on it composes from the window photo.
    void createVexa(const platform::FolderItem& file, double level);

    struct Tint {
        double r, g, b;
    };
    // Picks the tint from the shared random source (GUI thread only); the thumbnail plays no part.
    static Tint analyseColor(const platform::Picture& thumbnail);

    // The tilt for a rotation setting T and a draw k of InRange(0, T).
    static int tiltFor(int T, int k);

protected:
    // Worker thread, after the development: packs the window photo and hands it to the GUI thread.
    void packWindowPhoto(QImage photo);
    // The thread body and its two stages (worker thread).
    void Event_Run();
    void init();
    void createAnimation(const platform::FolderItem& file);

private:
    // Runs step on the GUI thread and waits for it. False when the engine is stopping (the step
    // then does not run, or its end is not awaited).
    bool onGui(std::function<void()> step) { return m_gui.run(std::move(step)); }
    bool stopping() const { return m_gui.isClosed(); }
    void showMessage(bool beepFirst, const QString& text);
    // Gives back this engine's count in gTotalProcess if it still holds it (GUI thread).
    void releaseProcessCount();

    Prepared m_prepared; // the GUI thread's
    // The worker's: it starts with the clipboard picture, and the worker alone writes it until the
    // last step takes it.
    Prepared m_work;

    std::atomic<bool> m_running{false};
    // Set where the engine raises gTotalProcess, cleared where that is undone: an engine that
    // ends without a print leaves the count as it found it. Written on the GUI thread only.
    std::atomic<bool> m_countedInProcess{false};
    bool m_started = false;
    bool m_packing = false; // the GUI thread's: the worker was given the window photo to pack
    // The worker's, from the first step on: the setting as read when the orientation stage began,
    // and its own shares of the print pictures as they were when the engine began.
    bool m_autoRotation = false;
    platform::PngPicture m_frameArt;
    platform::PngPicture m_vignettingArt;
    GuiHandoff m_gui;     // closed by stop()
    std::thread m_worker; // prepares the print, then packs its window photo
};
