#pragma once

#include "share/DisplayCapture.h"

#include <QPointer>
#include <memory>
#include <optional>
#include <vector>

namespace zarimok::test {

// A scripted display capture: the picker stays open until the test answers it, and the
// test ends the capture itself. What the capture was asked and told is kept in its record,
// which outlives the capture.
class FakeDisplayCapture : public DisplayCapture
{
    Q_OBJECT

public:
    struct Record
    {
        std::optional<DisplayCaptureRequest> request;
        int stops = 0;
        bool destroyed = false;
    };

    explicit FakeDisplayCapture(std::shared_ptr<Record> record)
        : m_record(std::move(record))
    {
    }
    ~FakeDisplayCapture() override { m_record->destroyed = true; }

    void setConsumer(DisplayCaptureConsumer *) override {}
    void start(const DisplayCaptureRequest &request) override { m_record->request = request; }
    void stop() override { ++m_record->stops; }
    bool hasVideo() const override { return m_video; }
    bool hasAudio() const override { return m_audio; }
    DisplaySurface surface() const override { return m_surface; }

    // The user picked something to share.
    void pick(bool video, bool audio, DisplaySurface surface = DisplaySurface::Monitor);
    // The user closed the picker, or the platform refused.
    void cancel() { Q_EMIT cancelled(); }
    void fail() { Q_EMIT failed(QStringLiteral("refused")); }
    // The user stopped the capture from the platform's own controls.
    void end() { Q_EMIT ended(); }

private:
    std::shared_ptr<Record> m_record;
    bool m_video = false;
    bool m_audio = false;
    DisplaySurface m_surface = DisplaySurface::Monitor;
};

class FakeDisplayCaptureFactory : public DisplayCaptureFactory
{
public:
    std::unique_ptr<DisplayCapture> createCapture() override;

    // The newest capture, null once it is gone.
    FakeDisplayCapture *last() const { return captures.empty() ? nullptr : captures.back().data(); }
    const FakeDisplayCapture::Record &lastRecord() const { return *records.back(); }

    std::vector<QPointer<FakeDisplayCapture>> captures;
    std::vector<std::shared_ptr<FakeDisplayCapture::Record>> records;
};

} // namespace zarimok::test
