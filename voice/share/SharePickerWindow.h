#pragma once

#include <memory>

class QQuickView;

namespace zarimok {

class SharePicker;

// The share picker's own top-level window: the capture runs without the program's window,
// so its dialog is a window of its own, modal over the program.
class SharePickerWindow
{
public:
    explicit SharePickerWindow(SharePicker *picker);
    ~SharePickerWindow();

    // False when the dialog cannot be loaded.
    bool show();
    QQuickView *view() const { return m_view.get(); }

private:
    SharePicker *m_picker;
    std::unique_ptr<QQuickView> m_view;
};

} // namespace zarimok
