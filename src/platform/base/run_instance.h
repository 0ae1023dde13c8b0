#pragma once
// Where the one instance of an object kept for the whole run lives, behind its accessor (the
// main window, the About window, the menu bar, the desktop services with their sound players).
//
// Deliberately trivially destructible, unlike a function-static unique_ptr: when the X server
// goes away Qt ends the process with exit(), and a widget destroyed by the exit handlers outlives
// Qt's thread data and crashes. The application object releases every instance before
// QApplication goes; a process ended by exit() leaves them to the system.

#include <memory>
#include <type_traits>
#include <utility>

namespace platform {

template <class T> class RunInstance {
public:
    constexpr RunInstance() = default;
    RunInstance(const RunInstance&) = delete;
    RunInstance& operator=(const RunInstance&) = delete;

    T* get() const { return m_object; }

    // Takes the instance over (a previous one goes first).
    T& set(std::unique_ptr<T> object)
    {
        release();
        m_object = object.release();
        return *m_object;
    }

    // Gives the instance up to the caller.
    std::unique_ptr<T> take() { return std::unique_ptr<T>(std::exchange(m_object, nullptr)); }

    void release() { delete std::exchange(m_object, nullptr); }

private:
    T* m_object = nullptr;
};

static_assert(std::is_trivially_destructible_v<RunInstance<int>>);

} // namespace platform
