#pragma once

#include "GlobalKeySource.h"

#include <QList>
#include <QSet>
#include <memory>

class QSocketNotifier;
typedef struct _XDisplay Display;

namespace zarimok {

// Bound keys heard on X11 through XInput2's raw key events on the root window: the server
// copies every key press to us whatever window has the focus, and the key still reaches
// that window (nothing is grabbed). Runs on its own display connection, read on the UI
// thread as its socket becomes readable.
class X11KeyWatcher : public GlobalKeySource
{
    Q_OBJECT
public:
    // Null when there is no X display or it lacks XInput 2.
    static std::unique_ptr<X11KeyWatcher> open(QObject *parent = nullptr);
    ~X11KeyWatcher() override;

    void bind(const QHash<QString, QString> &keys) override;
    bool isActive() const override { return true; }

private:
    struct Binding
    {
        QString id;
        int keycode = 0;
        // For each modifier the key needs, the keycodes that make it (left and right).
        QList<QList<int>> modifiers;
        bool down = false;
    };

    X11KeyWatcher(Display *display, int opcode, QObject *parent);
    void readEvents();
    void keyDown(int keycode);
    void keyUp(int keycode);
    QList<int> keycodesOf(std::initializer_list<unsigned long> keysyms) const;

    Display *m_display;
    int m_opcode;
    QSocketNotifier *m_notifier;
    QList<Binding> m_bindings;
    QSet<int> m_held; // keycodes down now, as the raw events said
};

} // namespace zarimok
