#pragma once
// A timer with the two properties the windows are laid out with: Mode (0 off, 1 fires once,
// 2 fires repeatedly) and Period in milliseconds. Changing either restarts the count.

#include <QObject>
#include <QTimer>

namespace platform {

class Timer : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Mode READ mode WRITE setMode)
    Q_PROPERTY(int Period READ period WRITE setPeriod)

public:
    enum : int { ModeOff = 0, ModeSingle = 1, ModeMultiple = 2 };

    explicit Timer(QObject* parent = nullptr);

    int mode() const { return m_mode; }
    void setMode(int mode);
    int period() const { return m_period; }
    void setPeriod(int milliseconds);
    bool isRunning() const { return m_timer.isActive(); }

signals:
    void action();

private:
    void restart();

    QTimer m_timer;
    int m_mode = ModeOff;
    int m_period = 1000;
};

} // namespace platform
