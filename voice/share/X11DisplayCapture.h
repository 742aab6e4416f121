#pragma once

#include "DisplayCaptureBase.h"
#include "X11ShareSources.h"

#include <memory>

namespace zarimok {

class SharePicker;
class SharePickerWindow;
class X11FrameGrabber;

// Screen or window capture on an X11 desktop without the platform's picker: our own
// picker dialog, then shared-memory images of the chosen screen or window, with the
// system's sound when the user leaves it on and the sound server offers it.
class X11DisplayCapture : public DisplayCaptureBase
{
    Q_OBJECT

public:
    explicit X11DisplayCapture(QObject *parent = nullptr);
    ~X11DisplayCapture() override;

    void start(const DisplayCaptureRequest &request) override;
    void stop() override;

    // The open picker, for the tests; null while none is shown.
    SharePicker *picker() const { return m_picker; }

protected:
    void finish() override;
    void soundAvailabilityChanged(bool available) override;

private:
    void showPicker(const QList<ShareSource> &screens, const QList<ShareSource> &windows);
    void pickerAccepted();
    void closePicker();

    DisplayCaptureRequest m_request;
    bool m_busy = false;
    SharePicker *m_picker = nullptr;
    std::unique_ptr<SharePickerWindow> m_window;
    std::unique_ptr<X11FrameGrabber> m_grabber;
};

} // namespace zarimok
